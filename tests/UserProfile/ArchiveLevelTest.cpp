/*
 * Checks that an ArchiveLevel takes its activity settings from the global configuration on
 * construction, tracks the curricula attached to its blocks, and saves their live state instead of
 * the blocks' own values. Each test therefore sets up the configuration before it constructs an
 * archive. Attaching hands out the block index that the checked flags and the saved record then go
 * by. Records are compared in four-byte slots.
 */
#include "ProfileTestSupport.h"

#include "DataBase/Curriculum/CurriculaBase.h"
#include "GEBase/Rflx.h"
#include "UserProfile/ArchiveLevel.h"

namespace {

// Curricula are reflected objects: their classes are registered first.
class ReflectionEnvironment : public ::testing::Environment {
public:
    // A fatal failure here keeps googletest from running any test, so none of them meets an
    // unregistered class. googletest also owns the environment object and deletes it.
    void SetUp() override { ASSERT_EQ(rflx::ec_ok, rflx::initialize()); }
};
::testing::Environment* const kReflection = ::testing::AddGlobalTestEnvironment(new ReflectionEnvironment);

TEST(ArchiveLevel, NewArchiveAndResetAll)
{
    loadFixtureConfig();
    ArchiveLevel archive;
    EXPECT_EQ(archive.mNumActivity, 4u);
    EXPECT_TRUE(archive.mAccessEachActivity);
    EXPECT_EQ(archive.mTitleLevel, -1);
    EXPECT_EQ(archive.mUserGrade, 255);
    EXPECT_EQ(archive.mActivityBlocks[7].level, 0);
    // The configuration's current path is restored.
    EXPECT_EQ(gConfigFile.getCurrentPath(), "Root");

    CurriculaBase curricula;
    archive.AttachActivityCurriculum(&curricula);
    archive.mAnswerCount = 3;
    archive.mCorrectCount = 2;
    archive.mWrongCount = 1;
    archive.mTitleLevel = 2;
    archive.mAssessedQuestions[3] = 8;
    archive.mActivityBlocks[0].checked = true;
    archive.MarkLevelingOccured(true);
    // ResetAll splits the state: the answer totals 3, 2 and 1 survive, while the title level
    // returns to -1 and the assessed questions, the block and the leveling flag are cleared. The
    // block also loses its curriculum pointer, so a curriculum has to be attached again
    // afterwards.
    archive.ResetAll();
    EXPECT_EQ(archive.mAnswerCount, 3u);
    EXPECT_EQ(archive.mCorrectCount, 2u);
    EXPECT_EQ(archive.mWrongCount, 1u);
    EXPECT_EQ(archive.mTitleLevel, -1);
    EXPECT_EQ(archive.mAssessedQuestions[3], 0u);
    EXPECT_FALSE(archive.mActivityBlocks[0].checked);
    EXPECT_EQ(archive.mActivityBlocks[0].curricula, nullptr);
    EXPECT_FALSE(archive.IsLevelingOccured());
}

TEST(ArchiveLevel, AllActivitiesChecked)
{
    loadNoConfig();
    ArchiveLevel missing;
    EXPECT_FALSE(missing.mAccessEachActivity);
    EXPECT_EQ(missing.mNumActivity, 0u);
    EXPECT_TRUE(missing.IsAllActivityChecked());

    loadFixtureConfig();
    ArchiveLevel archive;
    EXPECT_TRUE(archive.IsAllActivityChecked());  // nothing attached
    CurriculaBase first;
    CurriculaBase second;
    EXPECT_EQ(archive.AttachActivityCurriculum(&first), 0);
    EXPECT_EQ(archive.AttachActivityCurriculum(&second), 1);
    EXPECT_EQ(second.GetArchiveIndex(), 1);
    // Only blocks with a curriculum count. Checking 0 leaves 1 open, and the calls for 3 and 99
    // change nothing, so the answer stays false until 1 is checked too.
    archive.SetActivityChecked(0);
    archive.SetActivityChecked(3);  // no curriculum there
    archive.SetActivityChecked(99);
    EXPECT_FALSE(archive.mActivityBlocks[3].checked);
    EXPECT_FALSE(archive.IsAllActivityChecked());
    archive.SetActivityChecked(1);
    EXPECT_TRUE(archive.IsAllActivityChecked());
    archive.ClearActivityChecked();
    EXPECT_FALSE(archive.IsAllActivityChecked());

    EXPECT_EQ(archive.GetActivityProgressBlock(-1), nullptr);
    EXPECT_EQ(archive.GetActivityProgressBlock(16), nullptr);
    EXPECT_EQ(archive.GetActivityProgressBlock(15), &archive.mActivityBlocks[15]);
}

TEST(ArchiveLevel, SeventeenthAttachmentGetsNoSlot)
{
    loadFixtureConfig();
    ArchiveLevel archive;
    CurriculaBase curricula[17];
    // The fixture's activity count is 4, yet 16 curricula fit: the number of blocks is the limit,
    // not mNumActivity.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(archive.AttachActivityCurriculum(&curricula[i]), i);
    EXPECT_EQ(archive.AttachActivityCurriculum(&curricula[16]), -1);
    EXPECT_EQ(curricula[16].GetArchiveIndex(), -1);
}

TEST(ArchiveLevel, AttachedCurriculaSaveTheirLiveProgress)
{
    loadFixtureConfig();
    ArchiveLevel archive;
    CurriculaBase none;
    CurriculaBase other;
    CurriculaBase live;
    archive.AttachActivityCurriculum(&none);
    archive.AttachActivityCurriculum(&other);
    ASSERT_EQ(archive.AttachActivityCurriculum(&live), 2);

    CurriculaBase::_QuestionItem q0, q33, open, noId, outside;
    q0.mId = 0;
    q33.mId = 33;
    open.mId = 5;
    outside.mId = 1024;
    // A completed id sets bit id % 32 of word id / 32: id 0 makes word 0 equal 1, and id 33 makes
    // word 1 equal 2. Question 5 is not completed, noId keeps its default id, and 1024 would need
    // word 32 of words 0 to 31, so these three leave no bit.
    q0.mCompleted = q33.mCompleted = noId.mCompleted = outside.mCompleted = true;
    CurriculaBase::QuestionList questions{&q0, &open, &q33, &noId, &outside};
    live.mCurLevel = Tomora::ELI_Level2;
    live.mCurRound = 1;
    live.mCurQuestionList = &questions;

    // Whatever the block held, the curriculum's values are written.
    archive.mActivityBlocks[2].checked = true;
    archive.mActivityBlocks[2].level = 3;
    archive.mActivityBlocks[2].round = 7;
    archive.mActivityBlocks[2].progress[5] = 99;

    std::string record = recordOf(archive);
    ASSERT_EQ(record.size(), 2400u);
    // 39 slots come before the blocks, and a block takes 35: checked, level, round and 32 progress
    // words. Block 2 thus starts at slot 109, byte 436.
    const size_t block2 = 4 * (7 + 32 + 2 * 35);
    EXPECT_EQ(record.substr(block2, 4 * 6), slots({1, 2, 1, 1, 2, 0}));
    for (int word = 2; word < 32; ++word)
        EXPECT_EQ(wordAt(record, block2 + 4 * (3 + word)), 0u) << word;
    EXPECT_EQ(archive.mActivityBlocks[2].level, 3);

    // Reading fills the blocks and leaves the curricula and configuration.
    std::string folder = freshTestFolder("UserProfile");
    ArchiveLevel loaded;
    CurriculaBase attached;
    loaded.AttachActivityCurriculum(&attached);
    // Differs from the fixture's 4, so a read that touched the configured count would show.
    loaded.mNumActivity = 9;
    ProfileReader reader = readerOver(folder, record);
    EXPECT_TRUE(loaded.deserialize(reader));
    EXPECT_EQ(loaded.mActivityBlocks[0].curricula, &attached);
    EXPECT_EQ(loaded.mNumActivity, 9u);
    EXPECT_TRUE(loaded.mActivityBlocks[2].checked);
    EXPECT_EQ(loaded.mActivityBlocks[2].level, 2);
    EXPECT_EQ(loaded.mActivityBlocks[2].round, 1);
    EXPECT_EQ(loaded.mActivityBlocks[2].progress[1], 2u);
    EXPECT_EQ(reader.remaining(), 0u);
}

} // namespace
