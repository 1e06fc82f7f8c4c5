// Read modes, reading levels and the automatic leveling with the title-wide
// level file, on a book "LvBook" of assessment size 4, up at 0.75, down at 0.5
// and global levels 1 to 5.
#include "Tomora/QzEngine.h"

#include "ConfigSystem/ConfigTestFiles.h"
#include "DataBase/Curriculum/CurriculaBase.h"
#include "GEBase/File.h"
#include "GEBase/Rflx.h"
#include "GEBase/TestFiles.h"
#include "GEBase/sys.h"
#include "IStage/ISAchievement.h"
#include "IStage/ISMessageBox.h"
#include "PKM/PlayerProfile.h"
#include "Selk/SystemData.h"
#include "UserProfile/ArchiveLevel.h"
#include "UserProfile/PlayerProfile.h"

#include "TomoraTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Quorvel::Selk::CSystemData;
using Tomora::AnswerPool;
using Tomora::QzEngine;
using tomoratest::engine;
using tomoratest::tracesOf;

// With achievements, the book is the start book and has three: 1 for
// reaching level 3, 2 and 3 for falling to level 1 and 2.
std::string levelingConfig(const std::string& levelSet, bool cross, bool achievements = false)
{
    // The fragment is placed inside the LvBook node, after its property group, so the achievements
    // belong to the book. StartBook in the Root group is switched by the same flag, and the two
    // have to appear together.
    const std::string achievementNode = R"(
      <node name="Achievements" nodeType="childNode">
        <group nodeType="nodeProperty"><p name="AchievementCount" type="int" value="3"/></group>
        <node name="1" nodeType="childNode"><group nodeType="nodeProperty">
          <p name="goal" type="int" value="1"/><p name="type" type="int" value="6"/>
          <p name="targetLevel" type="string" value="3"/></group></node>
        <node name="2" nodeType="childNode"><group nodeType="nodeProperty">
          <p name="goal" type="int" value="1"/><p name="type" type="int" value="14"/>
          <p name="targetLevel" type="string" value="1"/></group></node>
        <node name="3" nodeType="childNode"><group nodeType="nodeProperty">
          <p name="goal" type="int" value="1"/><p name="type" type="int" value="14"/>
          <p name="targetLevel" type="string" value="2"/></group></node>
      </node>)";
    return std::string(R"(<?xml version="1.0"?>
<config>
  <node name="Root" nodeType="childNode">
    <group nodeType="nodeProperty">)") +
           (achievements ? R"(<p name="StartBook" type="string" value="LvBook"/>)" : "") + R"(
      <p name="LvRangeLow" type="int" value="1"/>
      <p name="LvRangeHigh" type="int" value="5"/>
      <p name="BookVerHigh" type="unsigned short" value="1"/>
      <p name="BookVerLow" type="unsigned short" value="0"/>
    </group>
  </node>
  <node name="Book" nodeType="childNode">
    <node name="LvBook" nodeType="childNode">
      <group nodeType="nodeProperty">
        <p name="BookLevelSet" type="string" value=")" +
           levelSet + R"("/>
        <p name="BookLvString" type="string" value="Easy,Middle, Hard"/>
        <p name="CrossLeveling" type="bool" value=")" +
           (cross ? "true" : "false") + R"("/>
        <p name="LvAssessment" type="int" value="4"/>
        <p name="LvUpThreshold" type="float" value="0.75"/>
        <p name="LvDownThreshold" type="float" value="0.5"/>
      </group>)" + (achievements ? achievementNode : std::string()) + R"(
    </node>
  </node>
</config>
)";
}

// Builds the expected 16-byte image of the level file: a leading word, the book version, then the
// level-up and the level-down word. Tests use it both to plant a file before the engine starts and
// to compare what the engine wrote.
std::string levelFile(uint32_t version, uint32_t up, uint32_t down)
{
    const uint32_t words[] = {0x324B4F42u, version, up, down};
    std::string bytes(16, '\0');
    // Byte i comes from word i / 4, lowest byte first, whatever the byte order of the host. For i
    // = 6 that is the version shifted right by 16, so 0x10000 gives 1; bytes 0 to 3 spell "BOK2".
    for (int i = 0; i < 16; ++i)
        bytes[i] = static_cast<char>(words[i / 4] >> (8 * (i % 4)));
    return bytes;
}

// Stands in a level word that holds no level. It lies far outside the global levels 1 to 5, so it
// cannot be mistaken for one.
const uint32_t kNone = 0xEFFFFFFFu;
// Matches the configured book version, with BookVerHigh 1 in the upper 16 bits and BookVerLow 0 in
// the lower. A file with another version word is ignored, so a change to those keys needs a change
// here.
const uint32_t kVersion = 0x10000u;

// Drives the process-wide engine, title archive, system data and configuration, which outlive a
// single test. What a test changes in them has to be undone in TearDown or set anew in start(), or
// it leaks into the next test.
class LevelingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Curricula are reflected objects.
        ASSERT_EQ(rflx::ec_ok, rflx::initialize());
        mFolder = freshTestFolder("TomoraLeveling");
        CSystemData::Instance().SetPlayerRoot(mFolder + "/");
        CSystemData::Instance().SetPlayer(1);
        // mkdir fails on an existing folder, so this also proves that the test folder was empty.
        // The ZuziDor folder below it is left out on purpose of the set-up: writeGlobal() or the
        // engine makes it when a level file is written.
        ASSERT_EQ(0, mkdir((mFolder + "/1").c_str(), 0755));
        mGlobalPath = mFolder + "/1/ZuziDor/GlobalBook.dat";
    }
    void TearDown() override
    {
        // FailedWriteKeepsTheOldFileAndReportsFalse takes the write permission away and may stop
        // before giving it back; files in a read-only folder could not be removed later. The
        // result is ignored because many tests never have this folder.
        chmod((mFolder + "/1/ZuziDor").c_str(), 0755);
        // Frees the curriculum that AssessmentTable attaches with new. Deleting a null pointer
        // does nothing, so unused slots need no check, and clearing the pointer before ResetAll()
        // keeps a second TearDown from deleting it twice.
        for (int slot = 0; slot < ArchiveLevel::kActivitySlots; ++slot) {
            delete archive()->mActivityBlocks[slot].curricula;
            archive()->mActivityBlocks[slot].curricula = nullptr;
        }
        archive()->ResetAll();
        archive()->mAnswerCount = archive()->mCorrectCount = archive()->mWrongCount = 0;
        archive()->mAccessEachActivity = false;
        // Parks the engine in the dummy state and drops its read level and book, so the next test
        // does not begin with this one's. After shutDown() the engine must not be called, hence
        // the flag.
        if (!mEngineShutDown) {
            engine().switchTo(Tomora::ESS_Dummy);
            engine().step(0);
            engine().internal_ChangeReadLevel(Tomora::ELI_Invalid);
            tracesOf([] { engine().setBookName(""); });
        }
        // The guest case switches to player 3, while the paths and profiles of the other tests are
        // those of player 1.
        CSystemData::Instance().SetPlayer(1);
        gConfigFile.unload();
        *GetTitleArchiver()->data_of<ArchiveAchievement>() = ArchiveAchievement();
        IStage::GRewardPageStack.clear();
    }

    static ArchiveLevel* archive() { return GetTitleArchiver()->data_of<ArchiveLevel>(); }

    // A fresh level archive, the player's grade and the book's keys; then
    // the engine's leveling start.
    void start(int grade, const std::string& levelSet = "L0", bool cross = true, bool achievements = false)
    {
        // The order matters: initLeveling() at the end works from the emptied archive, the grade
        // saved on disk and the loaded keys of the named book. A failed ASSERT here leaves only
        // this helper, not the calling test, which then runs on with a half-made state.
        archive()->ResetAll();
        archive()->mAnswerCount = archive()->mCorrectCount = archive()->mWrongCount = 0;
        // The grade goes to player 1 even while another player is current; the guest case relies
        // on that.
        PKM::CPlayerProfile profile(1);
        profile.SetGrade(grade);
        ASSERT_TRUE(profile.Save());
        loadConfigText("TomoraLevelingConfig", levelingConfig(levelSet, cross, achievements));
        // The title's achievements are read from the configuration once per
        // process: read them again.
        *GetTitleArchiver()->data_of<ArchiveAchievement>() = ArchiveAchievement();
        engine().setBookName("LvBook");
        engine().initLeveling();
    }

    void writeGlobal(const std::string& bytes)
    {
        // With -p an existing folder is no error, so a test can call this once per table row. The
        // quotes let the path contain blanks.
        ASSERT_EQ(0, system(("mkdir -p '" + mFolder + "/1/ZuziDor'").c_str()));
        // The temporary stream is closed at the end of the statement, so the bytes are on disk
        // before the engine looks for them. Opening it truncates the old file, which is what makes
        // the six-byte case really six bytes long.
        std::ofstream(mGlobalPath, std::ios::binary) << bytes;
    }

    // Answers with fresh question ids from next on.
    bool answer(const std::vector<Tomora::EAnswerState>& states, int& next)
    {
        std::vector<AnswerPool> answers;
        for (Tomora::EAnswerState state : states) {
            AnswerPool a;
            a.mState = state;
            // A question id counts once per assessment, so next is passed by reference and carried
            // from call to call: two calls of four answers use ids 0 to 3 and 4 to 7. Restarting
            // at 0 could make later answers count as repeats.
            a.mId = next++;
            answers.push_back(a);
        }
        return engine().assessAnswers(answers);
    }

    std::string mFolder;
    std::string mGlobalPath;
    // The engine cannot be used again after it was shut down.
    bool mEngineShutDown = false;
};

const Tomora::EAnswerState R = Tomora::EAS_Correct;
const Tomora::EAnswerState W = Tomora::EAS_Wrong;

TEST_F(LevelingTest, GradeDecidesTheFirstLevelAndTheGuestReadsAtOne)
{
    // Cross leveling is off in these cases, so the grade alone decides and no title-wide file can
    // interfere. Grades 254 and 255 give level 1, grade 0 gives 2, and both 1 and -4 give 3.
    const struct {
        int grade;
        int level;
    } cases[] = {{0, 2}, {254, 1}, {255, 1}, {1, 3}, {-4, 3}};
    for (const auto& c : cases) {
        start(c.grade, "L0", false);
        EXPECT_EQ(engine().getPlayerLevel(), c.level) << "grade " << c.grade;
        EXPECT_EQ(engine().getReadLevel(), c.level) << "grade " << c.grade;
        EXPECT_EQ(archive()->mTitleLevel, c.level);
        // The archive keeps the grade as it was set, -4 included, rather than the level derived
        // from it.
        EXPECT_EQ(archive()->mUserGrade, c.grade);
    }
    // Player 3 is the guest. start() saves grade 1 for player 1, which would mean level 3, so the
    // expected 1 shows that this grade is not applied to the guest.
    CSystemData::Instance().SetPlayer(3);
    start(1, "L0", false);
    EXPECT_EQ(engine().getPlayerLevel(), 1);
    EXPECT_EQ(engine().getReadLevel(), 1);
}

TEST_F(LevelingTest, GradeChangeBeforeAnyLevelingResetsTheLevel)
{
    start(0);
    ASSERT_EQ(engine().getPlayerLevel(), 2);
    // Stored from an earlier run at level 3 for grade 0.
    archive()->mTitleLevel = archive()->mReadLevel = 3;
    PKM::CPlayerProfile profile(1);
    profile.SetGrade(254);
    ASSERT_TRUE(profile.Save());
    // Calls initLeveling() directly because start() would reset the archive and wipe the stored
    // level. The grade went from 0 to 254 with no leveling recorded, so the stored 3 is dropped
    // and the level comes from the grade again.
    engine().initLeveling();
    EXPECT_EQ(engine().getPlayerLevel(), 1);

    archive()->mTitleLevel = 3;
    // Once leveling has occurred, the level is the player's own result. The grade now changes from
    // 254 to 0, which alone would give level 2, yet the stored 3 stays.
    archive()->MarkLevelingOccured(true);
    profile.SetGrade(0);
    ASSERT_TRUE(profile.Save());
    engine().initLeveling();
    EXPECT_EQ(engine().getPlayerLevel(), 3);
}

TEST_F(LevelingTest, LevelSetChoosesTheKeyLetterAndOffset)
{
    // The digit shifts the book's levels 1 to 3 on the global scale: with B1 the range is 2 to 4
    // and book level 3 becomes 4. clampToBookLv() stays on the book's own scale, so 9 becomes 3,
    // not 4.
    start(0, "B1");
    EXPECT_EQ(engine().getBookLvRangeLow(), 2);
    EXPECT_EQ(engine().getBookLvRangeHigh(), 4);
    EXPECT_EQ(engine().transToLevelRange(Tomora::ELevelId(3)), 4);
    EXPECT_EQ(engine().clampToBookLv(9), 3);
    std::string traces = tracesOf([this] { start(0, "Q2"); });
    EXPECT_EQ(engine().getBookLvRangeLow(), 3);
    // A value without a digit is traced and leaves the earlier offset in force, so the low bound
    // is still the 3 set by Q2.
    traces = tracesOf([this] { start(0, "Lx"); });
    EXPECT_NE(traces.find("BookLevelSet"), std::string::npos);
    EXPECT_EQ(engine().getBookLvRangeLow(), 3);
    // The engine keeps its offset beyond this test, so the plain L0 set is put back.
    start(0, "L0");
}

TEST_F(LevelingTest, AssessmentTable)
{
    // Both thresholds are inclusive: 3 of 4 right is exactly 0.75 and goes up, 2 of 4 wrong is
    // exactly 0.5 and goes down. At level 3 a full score still counts as an assessment and empties
    // the counters, though the level cannot rise.
    const struct {
        const char* label;
        int startGrade;
        bool activityUnchecked;
        std::vector<Tomora::EAnswerState> answers;
        int level;
        int answered;
        bool assessed;
    } cases[] = {
        {"up at 3 of 4 right", 0, false, {R, R, R, W}, 3, 0, true},
        {"up blocked by an unchecked activity", 0, true, {R, R, R, W}, 2, 4, false},
        {"down at 2 of 4 wrong", 0, false, {W, R, W, R}, 1, 0, true},
        {"at the top bound the level stays", 1, false, {R, R, R, R}, 3, 0, true},
        {"an answer of no result is not counted", 0, false, {R, R, Tomora::EAS_None, W}, 2, 3, false},
    };
    for (const auto& c : cases) {
        start(c.startGrade);
        if (c.activityUnchecked) {
            // With this flag set, an attached curriculum that is not yet checked holds back the
            // level-up. TearDown deletes the curriculum.
            archive()->mAccessEachActivity = true;
            archive()->AttachActivityCurriculum(new CurriculaBase());
        }
        int next = 0;
        // The answer that completes an assessment empties the counters; the
        // call still reports that the level was assessed.
        EXPECT_EQ(answer(c.answers, next), c.assessed) << c.label;
        EXPECT_EQ(engine().getPlayerLevel(), c.level) << c.label;
        EXPECT_EQ(engine().getReadLevel(), c.level) << c.label;
        // The counts are compared in the archive, so the engine has to store its own there first.
        engine().updateLevelingToArchive();
        EXPECT_EQ(static_cast<int>(archive()->mAnswerCount), c.answered) << c.label;
        if (c.activityUnchecked) {
            // The blocked assessment keeps its four answers instead of starting a new set. The
            // extra answer below has the fresh id 4, so it is the full set that keeps it out, not
            // a repeated id.
            EXPECT_EQ(archive()->mCorrectCount, 3u);
            EXPECT_EQ(archive()->mWrongCount, 1u);
            // The set is full: a further answer is not counted but assessed again.
            EXPECT_FALSE(answer({R}, next));
            engine().updateLevelingToArchive();
            EXPECT_EQ(archive()->mAnswerCount, 4u);
            EXPECT_EQ(archive()->mCorrectCount, 3u);
        }
        // Cross leveling is on, so a level change leaves a file that would decide the next row's
        // first level; each row therefore gets a new folder. The last SetUp() pairs with the
        // TearDown() that the test framework calls itself.
        TearDown();
        SetUp();
    }
}

TEST_F(LevelingTest, LevelChangesReportTheLevelUpAndLevelDownAchievements)
{
    start(0, "L0", true, true);
    ASSERT_EQ(engine().getPlayerLevel(), 2);
    int next = 0;
    // Each group of four completes an assessment, taking the level from 2 to 3, back to 2 and then
    // to 1. An achievement is reached only at its exact target: falling to 2 earns number 3 while
    // number 2 waits for level 1.
    answer({R, R, R, W}, next);
    ASSERT_EQ(engine().getPlayerLevel(), 3);
    EXPECT_TRUE(ISCore_GetAchievementState(1));
    EXPECT_FALSE(ISCore_GetAchievementState(2));
    EXPECT_FALSE(ISCore_GetAchievementState(3));
    answer({W, W, W, W}, next);
    ASSERT_EQ(engine().getPlayerLevel(), 2);
    EXPECT_FALSE(ISCore_GetAchievementState(2));
    EXPECT_TRUE(ISCore_GetAchievementState(3));
    answer({W, W, R, W}, next);
    ASSERT_EQ(engine().getPlayerLevel(), 1);
    EXPECT_TRUE(ISCore_GetAchievementState(2));
}

TEST_F(LevelingTest, QuestionIdsCountOnceAndBadIdsAreSkipped)
{
    start(0);
    std::vector<AnswerPool> answers(6);
    // Of six right answers two count: 7 once and 8. The repeated 7 is dropped silently, while -1,
    // 1024 and 5000 are traced; 1024 is the first id past the accepted range. Two answers do not
    // fill a set of four, so nothing is assessed.
    const int ids[] = {7, 7, -1, 1024, 5000, 8};
    for (int i = 0; i < 6; ++i) {
        answers[i].mState = Tomora::EAS_Correct;
        answers[i].mId = ids[i];
    }
    const std::string traces = tracesOf([&] { EXPECT_FALSE(engine().assessAnswers(answers)); });
    EXPECT_NE(traces.find("Invalid quesiont id -1"), std::string::npos);
    EXPECT_NE(traces.find("Invalid quesiont id 1024"), std::string::npos);
    EXPECT_NE(traces.find("Invalid quesiont id 5000"), std::string::npos);
    engine().updateLevelingToArchive();
    EXPECT_EQ(archive()->mAnswerCount, 2u);
    // An assessed id sets the bit of its own number, here bits 7 and 8 of the first word, or
    // 0x180.
    EXPECT_EQ(archive()->mAssessedQuestions[0], (1u << 7) | (1u << 8));
}

TEST_F(LevelingTest, GlobalFileDecidesTheFirstLevel)
{
    // The grades are chosen so that a used file shows: 254 alone gives 1, but the word 3 lifts it
    // to 2. A valid file with no usable word gives 1 even for grade 1, whereas a rejected file
    // falls back to the grade. The foreign text has the right 16 bytes, so its content is what
    // rules it out.
    const struct {
        const char* label;
        std::string bytes;
        int grade;
        int level;
    } cases[] = {
        {"level-up word in range", levelFile(kVersion, 3, kNone), 254, 2},
        {"level-up word at the top", levelFile(kVersion, 5, kNone), 254, 3},
        {"level-down word in range", levelFile(kVersion, kNone, 2), 1, 2},
        {"no word in range", levelFile(kVersion, kNone, kNone), 1, 1},
        {"another version", levelFile(7, 3, kNone), 254, 1},
        {"foreign file", "FOREIGN FILE....", 0, 2},
        {"short file", levelFile(kVersion, 3, kNone).substr(0, 6), 0, 2},
    };
    for (const auto& c : cases) {
        // The file has to be in place before start(), because the first level is settled in
        // initLeveling().
        writeGlobal(c.bytes);
        start(c.grade);
        EXPECT_EQ(engine().getPlayerLevel(), c.level) << c.label;
    }
}

TEST_F(LevelingTest, FourWrongAnswersWriteTheLevelDownFile)
{
    start(1);
    ASSERT_EQ(engine().getPlayerLevel(), 3);
    int next = 0;
    answer({W, W, W, W}, next);
    EXPECT_EQ(engine().getPlayerLevel(), 2);
    // Falling from 3 to 2 stores 2 as the level-down word and leaves the level-up word empty. The
    // climb back to 3 turns this round, so the file carries one direction at a time.
    EXPECT_EQ(readFileBytes(mGlobalPath), levelFile(kVersion, kNone, 2));

    // Going up past a stored level-down word rewrites the file.
    answer({R, R, R, R}, next);
    EXPECT_EQ(engine().getPlayerLevel(), 3);
    EXPECT_EQ(readFileBytes(mGlobalPath), levelFile(kVersion, 3, kNone));
    // A lower level-up keeps the higher one stored.
    EXPECT_TRUE(engine().updateCrossLevel(Tomora::ELevelId(1), true));
    EXPECT_EQ(readFileBytes(mGlobalPath), levelFile(kVersion, 3, kNone));
}

// While a title runs, the level file is written in the player's own folder
// (the title names it with a doubled slash), but where the player's folder
// is a link to a folder elsewhere its folder is not made there, nor the
// file written.
TEST_F(LevelingTest, APlayersFolderLinkedElsewhereGetsNoLevelFile)
{
    start(1);
    ASSERT_EQ(0, mkdir((mFolder + "/title").c_str(), 0755));
    // Setting a root path makes the engine write as it does for a running title. The player's
    // folder lies beside that root, not in it, and the first write shows that this is allowed.
    File::setRootPath((mFolder + "/title").c_str());
    bool inPlace = false;
    tracesOf([&] { inPlace = engine().updateCrossLevel(Tomora::ELevelId(3), true); });
    EXPECT_TRUE(inPlace);
    EXPECT_EQ(readFileBytes(mGlobalPath).size(), 16u);

    const std::string player = mFolder + "/1", outside = mFolder + "/outside";
    ASSERT_EQ(0, rename(player.c_str(), outside.c_str()));
    // Removing the folder means the engine would have to make it again, so both the folder and the
    // file can be checked for.
    ASSERT_EQ(0, system(("rm -r '" + outside + "/ZuziDor'").c_str()));
    ASSERT_EQ(0, symlink(outside.c_str(), player.c_str()));
    // Starts as true so that the check below proves the call itself reported the failure.
    bool result = true;
    const std::string traces = tracesOf([&] { result = engine().updateCrossLevel(Tomora::ELevelId(4), true); });
    File::setRootPath("");
    EXPECT_FALSE(result);
    EXPECT_NE(traces.find("GlobalBook.dat lies outside the title and player folders"), std::string::npos) << traces;
    struct stat info;
    // lstat does not follow links, so a link left at this name would be noticed as well.
    EXPECT_NE(0, lstat((outside + "/ZuziDor").c_str(), &info)) << "a folder made outside";
    // Puts the real folder back in place of the link, so that the clean-up works on the player's
    // own folder again.
    ASSERT_EQ(0, unlink(player.c_str()));
    ASSERT_EQ(0, rename(outside.c_str(), player.c_str()));
}

TEST_F(LevelingTest, FailedWriteKeepsTheOldFileAndReportsFalse)
{
    const std::string old = levelFile(kVersion, kNone, 2);
    writeGlobal(old);
    start(1);
    bool result = true;
    std::string traces;
    // Permission bits do not stop root, for whom the write would succeed, so this half is skipped
    // there. The second half works for any user.
    if (getuid() != 0) {
        // A read-only folder: the replacement cannot be created.
        ASSERT_EQ(0, chmod((mFolder + "/1/ZuziDor").c_str(), 0555));
        traces = tracesOf([&] { result = engine().updateCrossLevel(Tomora::ELevelId(3), true); });
        EXPECT_FALSE(result);
        EXPECT_NE(traces.find("GlobalBook.dat"), std::string::npos);
        EXPECT_EQ(readFileBytes(mGlobalPath), old);
        ASSERT_EQ(0, chmod((mFolder + "/1/ZuziDor").c_str(), 0755));
    }
    // A folder in the file's place: the replacement cannot be committed and
    // what is there stays.
    ASSERT_EQ(0, system(("rm -f '" + mGlobalPath + "' && mkdir -p '" + mGlobalPath + "'").c_str()));
    // The file makes the folder non-empty, so it cannot be replaced or removed as an empty one
    // could, and its content shows afterwards that nothing was touched.
    std::ofstream(mGlobalPath + "/keep") << "kept";
    result = true;
    traces = tracesOf([&] { result = engine().updateCrossLevel(Tomora::ELevelId(3), true); });
    EXPECT_FALSE(result);
    EXPECT_NE(traces.find("GlobalBook.dat"), std::string::npos);
    EXPECT_EQ(readFileBytes(mGlobalPath + "/keep"), "kept");
}

} // namespace

namespace {

// The sample title's keys: a player of grade 1 starts at level 3, four wrong
// answers take the level down and write the title-wide level file.
TEST_F(LevelingTest, SampleTitleLevelsDownAndWritesTheLevelFile)
{
    // Does without start(), since the book and its keys come from the sample's configuration.
    // Grade and emptied archive must be ready before startUp(), which already settles the first
    // level.
    PKM::CPlayerProfile profile(1);
    profile.SetGrade(1);
    ASSERT_TRUE(profile.Save());
    archive()->ResetAll();
    ASSERT_EQ(rflx::initialize(), rflx::ec_ok);
    // The relative name Data/config is looked up in the sample folder until popPath() at the end.
    // The level file still goes to the test folder, as the player root is unchanged.
    ASSERT_TRUE(sys::pushPath((std::string(SB_SOURCE_DIR) + "/sample").c_str()));
    ASSERT_TRUE(gConfigFile.load("Data/config"));
    tracesOf([] { QzEngine::startUp(); });
    QzEngine& e = engine();
    EXPECT_EQ(e.getPlayerLevel(), 3);
    int next = 0;
    answer({W, W, W, W}, next);
    EXPECT_EQ(e.getPlayerLevel(), 2);
    EXPECT_EQ(e.getReadLevel(), Tomora::ELI_Level2);
    const std::string written = readFileBytes(mGlobalPath);
    EXPECT_EQ(written.size(), 16u);
    // Spells the leading bytes out, so they are checked independently of levelFile().
    EXPECT_EQ(written.substr(0, 4), "BOK2");
    EXPECT_EQ(written, levelFile(kVersion, kNone, 2));
    tracesOf([] { QzEngine::shutDown(); });
    // Tells TearDown to leave the engine alone. Leveling tests that need the engine belong before
    // this one.
    mEngineShutDown = true;
    sys::popPath();
}

} // namespace
