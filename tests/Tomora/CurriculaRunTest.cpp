// Runs of a curriculum on the engine's reading level: marking answers, the
// achievements it reports, the answers handed to the leveling and the usage
// log's records.
#include "DataBase/Curriculum/CurriculaBase.h"

#include "ConfigSystem/ConfigTestFiles.h"
#include "DataBase/CurriculumTestSupport.h"
#include "GEBase/Rflx.h"
#include "GEBase/TestFiles.h"
#include "IStage/ISCore.h"
#include "Selk/SystemData.h"
#include "UserProfile/ArchiveAchievement.h"
#include "UserProfile/ArchiveLevel.h"
#include "UserProfile/PlayerProfile.h"

#include "TomoraTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using curriculumtest::FrameCurriculum;
using Quorvel::Selk::CSystemData;
using Tomora::EAS_Correct;
using Tomora::EAS_None;
using Tomora::EAS_Wrong;
using tomoratest::engine;
using tomoratest::tracesOf;

// The path starts at the SB_SOURCE_DIR macro, so finding the file does not hang on the directory
// the tests are started from.
const std::string kFrame = std::string(SB_SOURCE_DIR) + "/tests/DataBase/Data/Curriculum/Frame.xml";

// The book "RunBook" with level names and one achievement of each type a run
// reports (7, 8, 5, 9 as numbers 1 to 4), never earned, so that every report
// is counted.
std::string config()
{
    std::string achievements;
    // The position in this array fixes the number the tests ask for: types[1] is 8 and becomes
    // node "2", which reported(2) reads. Reordering the array changes what each expectation below
    // means.
    const int types[] = {7, 8, 5, 9};
    for (int i = 0; i < 4; ++i)
        achievements += "<node name=\"" + std::to_string(i + 1) +
                        "\" nodeType=\"childNode\"><group nodeType=\"nodeProperty\">"
                        "<p name=\"goal\" type=\"int\" value=\"1000\"/><p name=\"type\" type=\"int\" value=\"" +
                        std::to_string(types[i]) + "\"/></group></node>";
    // AchievementCount repeats the number of nodes built by the loop above, so a type added there
    // needs this count raised too.
    return R"(<?xml version="1.0"?>
<config>
  <node name="Root" nodeType="childNode">
    <group nodeType="nodeProperty"><p name="StartBook" type="string" value="RunBook"/></group>
  </node>
  <node name="Book" nodeType="childNode">
    <node name="RunBook" nodeType="childNode">
      <group nodeType="nodeProperty">
        <p name="BookLvString" type="string" value="Easy,Middle,Hard"/>
      </group>
      <node name="Achievements" nodeType="childNode">
        <group nodeType="nodeProperty"><p name="AchievementCount" type="int" value="4"/></group>)" +
           achievements + R"(
      </node>
    </node>
  </node>
</config>
)";
}

// The fixture works on an engine, an archive and a configuration that outlive a single test. SetUp
// therefore puts them into a known state, and TearDown undoes it so that the next test does not
// start from this one's level, counts or paths.
class CurriculaRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(rflx::ec_ok, rflx::initialize());
        mFolder = freshTestFolder("CurriculaRun");
        CSystemData::Instance().SetTitlePath(std::string(SB_SOURCE_DIR) + "/sample/");
        CSystemData::Instance().SetPlayerRoot(mFolder + "/players/");
        // Player 1 under this root is where the usage log test later finds its file, at
        // players/1/UsageLog.txt.
        CSystemData::Instance().SetPlayer(1);
        loadConfigText("CurriculaRunConfig", config());
        *achievements() = ArchiveAchievement();
        // The book is chosen only after the configuration holding it has been loaded. Level 1 set
        // here is the level that later shows up in the achievement key "7-1-0-".
        tracesOf([] {
            engine().setBookName("RunBook");
            engine().initLeveling();
            engine().internal_ChangeReadLevel(Tomora::ELI_Level1);
        });
        mHeld = std::make_unique<FrameCurriculum>();
        // The archive gets a plain pointer while the fixture keeps ownership; the returned slot is
        // the index for looking up this curriculum's progress block.
        mSlot = archive()->AttachActivityCurriculum(mHeld.get());
        // A fixed seed before loading makes draws from rand() repeat in each test, which the
        // comparison with a stored log needs.
        srand(7);
        // A failed ASSERT leaves only the lambda, not SetUp. As this is the last step, nothing
        // runs on after it, and GoogleTest skips the test body after a fatal failure in SetUp.
        tracesOf([&] { ASSERT_TRUE(mHeld->Load(kFrame)); });
    }

    void TearDown() override
    {
        mHeld.reset();
        archive()->ResetAll();
        // The answer counters are cleared by hand besides ResetAll, so that no test inherits
        // counts from the one before.
        archive()->mAnswerCount = archive()->mCorrectCount = archive()->mWrongCount = 0;
        tracesOf([] {
            engine().internal_ChangeReadLevel(Tomora::ELI_Invalid);
            engine().setBookName("");
        });
        gConfigFile.unload();
        *achievements() = ArchiveAchievement();
        CSystemData::Instance().SetTitlePath("./");
    }

    static ArchiveLevel* archive() { return GetTitleArchiver()->data_of<ArchiveLevel>(); }
    static ArchiveAchievement* achievements() { return GetTitleArchiver()->data_of<ArchiveAchievement>(); }
    // How often achievement number n (1: type 7, 2: 8, 3: 5, 4: 9) was reported.
    static int reported(int n) { return achievements()->mStates[n].count; }

    // Marks the current question, then steps to the next one.
    void answer(Tomora::EAnswerState state, bool step = true)
    {
        // Marking acts on the current question, so it has to come before the step. With step false
        // the question stays current, and the next call answers the same one again.
        tracesOf([&] { mHeld->MarkCurrentQuestionComplete(state); });
        if (step)
            mHeld->StepToNextQuestion();
    }

    std::string mFolder;
    // Made after the reflection registry is set up.
    std::unique_ptr<FrameCurriculum> mHeld;
    int mSlot = -1;
};

TEST_F(CurriculaRunTest, ThreeCorrectAnswersReportEachAchievementOfTheRound)
{
    tracesOf([&] { mHeld->BeginCurricula(); });
    EXPECT_TRUE(archive()->GetActivityProgressBlock(mSlot)->checked);
    answer(EAS_Correct);
    answer(EAS_Correct);
    // Two correct answers in a row are not enough for type 8; it is reported when the streak
    // reaches three.
    EXPECT_EQ(reported(2), 0);
    EXPECT_FALSE(mHeld->mRoundFinished);
    answer(EAS_Correct);
    // Type 7 is reported once per correct answer, hence 3, while the streak, the finished round
    // and the all-correct round give one report each.
    EXPECT_EQ(reported(1), 3);
    EXPECT_EQ(reported(2), 1);
    EXPECT_EQ(achievements()->mStates[3].ids, std::vector<std::string>({"activity7"}));
    EXPECT_EQ(reported(4), 1);
    EXPECT_TRUE(mHeld->mRoundFinished);
    EXPECT_EQ(mHeld->mCorrectStreak, 3);
    // Type 7's key: type, level, round and the question's place.
    EXPECT_EQ(achievements()->mStates[1].ids.front().rfind("7-1-0-", 0), 0u);

    // The answers go to the leveling when the run ends.
    tracesOf([&] { mHeld->EndCurricula(); });
    // 7 is 1 + 2 + 4, three bits set for the three questions answered.
    EXPECT_EQ(archive()->mAssessedQuestions[0], 7u);
    EXPECT_EQ(mHeld->mLastLevel, Tomora::ELI_Level1);

    // The next run at the same level starts the next round.
    tracesOf([&] { mHeld->BeginCurricula(); });
    // Round 0 was finished, so beginning again moves on to round 1 with an empty answer list. An
    // unfinished round would be resumed instead.
    EXPECT_EQ(mHeld->GetCurrentRound(), 1);
    EXPECT_TRUE(mHeld->mAnswers.empty());
    EXPECT_FALSE(mHeld->IsRoundFinished());
}

TEST_F(CurriculaRunTest, OnlyTheFirstAnswerToAQuestionCounts)
{
    tracesOf([&] { mHeld->BeginCurricula(); });
    answer(EAS_Correct);
    answer(EAS_Wrong, false);
    // The question already holds the wrong answer, so this correct one is dropped: the list stays
    // at two entries and the streak at 0. The call still steps on to the third question.
    answer(EAS_Correct);
    ASSERT_EQ(mHeld->mAnswers.size(), 2u);
    EXPECT_EQ(mHeld->mAnswers[1].mState, EAS_Wrong);
    EXPECT_EQ(mHeld->mCorrectStreak, 0);
    EXPECT_EQ(reported(1), 1);

    // The last question wrong: the round ends without the all-correct report.
    answer(EAS_Wrong);
    EXPECT_TRUE(mHeld->mRoundFinished);
    EXPECT_EQ(reported(3), 1);
    EXPECT_EQ(reported(4), 0);

    // Marking without an answer completes and records it, nothing else.
    tracesOf([&] { mHeld->BeginCurricula(); });
    answer(EAS_Correct);
    answer(EAS_Correct);
    // The streak stands at 2 here; marking without an answer sets it back to 0, so type 8 goes
    // unreported.
    answer(EAS_None, false);
    EXPECT_EQ(mHeld->mAnswers.back().mState, EAS_None);
    EXPECT_EQ(mHeld->mCorrectStreak, 0);
    EXPECT_EQ(reported(2), 0);
}

TEST_F(CurriculaRunTest, ShakeAndDragNeverReportsThreeInARow)
{
    // A second curriculum with its own loop below, because answer() works on mHeld, which is
    // loaded but not begun in this test.
    FrameCurriculum shake(Tomora::EACTS_SHAKEANDDRAG);
    tracesOf([&] { ASSERT_TRUE(shake.Load(kFrame)); });
    tracesOf([&] { shake.BeginCurricula(); });
    for (int i = 0; i < 3; ++i) {
        tracesOf([&] { shake.MarkCurrentQuestionComplete(EAS_Correct); });
        shake.StepToNextQuestion();
    }
    EXPECT_EQ(reported(1), 3);
    // The same three correct answers gave one report in the first test; here the activity passed
    // to the constructor suppresses it. That activity also changes the reported id from
    // "activity7" to "activity3".
    EXPECT_EQ(reported(2), 0);
    EXPECT_EQ(achievements()->mStates[3].ids, std::vector<std::string>({"activity3"}));
    EXPECT_EQ(reported(4), 1);
}

TEST_F(CurriculaRunTest, ComingBackKeepsTheRoundOrStartsAnotherLevelAfresh)
{
    tracesOf([&] { mHeld->BeginCurricula(); });
    // The id is read before answering, because answer() steps on to another question.
    const int first = (*mHeld->mCurQuestionList)[mHeld->mCurQuestion]->mId;
    answer(EAS_Correct);
    tracesOf([&] { mHeld->EndCurricula(); });

    // The same level: the round goes on with its completed question.
    tracesOf([&] { mHeld->BeginCurricula(); });
    EXPECT_EQ(mHeld->GetCurrentRound(), 0);
    EXPECT_NE((*mHeld->mCurQuestionList)[mHeld->mCurQuestion]->mId, first);
    // Progress keeps one bit per question id: a first question with id 2 would give 1 << 2 = 4.
    EXPECT_EQ(mHeld->GetCurrentRoundProgress()[0], 1u << first);
    tracesOf([&] { mHeld->EndCurricula(); });

    // Another level: its round 0, nothing completed.
    tracesOf([] { engine().internal_ChangeReadLevel(Tomora::ELI_Level2); });
    tracesOf([&] { mHeld->BeginCurricula(); });
    EXPECT_EQ(mHeld->mCurLevel, Tomora::ELI_Level2);
    EXPECT_EQ(mHeld->GetCurrentRoundProgress(), CurriculaProgressBits{});
}

TEST_F(CurriculaRunTest, TheUsageLogHoldsTheRunsRecords)
{
    tracesOf([&] {
        ISCore_CreateLogging();
        ISCore_LogTitleStart();
        mHeld->BeginCurricula();
    });
    answer(EAS_Wrong);
    answer(EAS_Correct);
    answer(EAS_Correct);
    tracesOf([&] {
        mHeld->EndCurricula();
        ISCore_LogTitleExit();
        // Logging is shut down before the file is read, so the comparison does not depend on when
        // records are written out.
        ISCore_DestroyLogging();
    });
    const std::string log = readFileBytes(mFolder + "/players/1/UsageLog.txt");
    std::string expected = readFileBytes((std::string(SB_TEST_DIR) + "/Data/CurriculaUsageLog.txt").c_str());
    // The whole text is compared, so the seed, the order wrong, correct, correct and the calls
    // around the run are all part of the expectation; changing one of them can call for a new
    // stored log.
    EXPECT_EQ(log, expected);
}

} // namespace
