/*
 * Checks the usage log by making ISCore_Log calls and reading the file back as tab-separated
 * lines. The fixture first points the system data at a title folder and a new player folder, then
 * each test creates the logger itself, since calls made without one leave no line. Exit reasons
 * and the activity score are set ahead of time and are written only with the matching exit record.
 */
#include "GEBase/TestFiles.h"
#include "IStage/ISCore.h"
#include "Selk/LogFile.h"
#include "Selk/SystemData.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <vector>

namespace {

using Quorvel::Selk::CSystemData;

// The path is asked for on each call, so it follows the current log file. A file that cannot be
// opened gives an empty list, not an error.
std::vector<std::string> records()
{
    std::vector<std::string> lines;
    std::ifstream in(Quorvel::Selk::CLogFile::Instance().GetFilePath());
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The usage log of a fresh player folder under a title with meta
// information, so that periods are logged.
class ISCoreLogging : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The capture lasts for the whole test and is ended in TearDown; googletest allows only
        // one stdout capture at a time.
        testing::internal::CaptureStdout();
        // A folder of each test's own: the tests may run at the same time.
        const std::string root = freshTestFolder("ISCoreLogging") + "/";
        CSystemData::Instance().SetTitlePath(std::string(SB_SOURCE_DIR) + "/tests/BaseFramework/Data/Title/");
        CSystemData::Instance().SetPlayerRoot(root);
        CSystemData::Instance().SetPlayer(4);
    }

    void TearDown() override
    {
        // Also runs after a test that has already destroyed its logger, so a second destroy has to
        // be harmless.
        ISCore_DestroyLogging();
        testing::internal::GetCapturedStdout();
        CSystemData::Instance().SetTitlePath("./");
    }
};

TEST_F(ISCoreLogging, OneLoggerAndTheStoredExitReason)
{
    ISCore_LogTitleStart();   // no logger yet: nothing
    ISCore_LogSetTitleExitReason(TER_Normal);
    ISCore_CreateLogging();
    // The TER_Normal set before the logger existed was not kept: a new logger starts with
    // TER_User.
    EXPECT_EQ(TER_User, ISCore_LogGetTitleExitReason());
    ISCore_LogTitleStart();
    ISCore_LogSetTitleExitReason(TER_System);
    ISCore_CreateLogging();   // keeps the logger, its open title and the reason
    EXPECT_EQ(TER_System, ISCore_LogGetTitleExitReason());
    ISCore_LogTitleExit();
    ISCore_DestroyLogging();
    // The logger is gone, so this second exit must not add a line to the expected two.
    ISCore_LogTitleExit();

    // The single TitleStart shows that the second create did not open the title again. TER_System
    // is written as 3.
    EXPECT_EQ(records(), std::vector<std::string>({"TitleStart\t31337\tPN-0042-A\t1.4.2\t1", "TitleExit\t3"}));
}

TEST_F(ISCoreLogging, EveryRecordPassesThroughAndTheActivityExitValuesReset)
{
    // Without a logger every call does nothing.
    ISCore_LogGameStart("none");
    // The text "none" appears in no expected line, so a call that got through here would show up
    // in the comparison.
    ISCore_LogLevelUp("none");
    ISCore_LogAchievementEarned(9, false);
    ISCore_LogQuestion(AT_Correct, 1, "none", "none", 0);

    ISCore_CreateLogging();
    ISCore_LogTitleStart();
    ISCore_LogGameStart("Book");
    ISCore_LogGameAreaStart("Spread1");
    ISCore_LogActivityStart("Quiz", "RWM", "2");
    ISCore_LogCyoStart("Path", "A");
    ISCore_LogCyoExit("Path", "A");
    // The answer type picks the record's name. AT_SemiCorrect is written as WrongAnswer and its
    // time is left out, while the timed types add the time as a last field, such as 1500.
    ISCore_LogQuestion(AT_SemiCorrect, 7, "q7", "cat", 0);
    ISCore_LogQuestion(AT_SemiCorrectTimed, 8, "q8", "dog", 1500);
    ISCore_LogQuestion(AT_CorrectTimed, 9, "q9", "sun", 900);
    ISCore_LogHintRequest(7, "h");
    // Reason and score are only stored here; the next exit writes them as "ActivityExit 42 3",
    // score first.
    ISCore_LogSetActivityExitReason(AER_Terminated);
    ISCore_LogSetActivityExitScore(42);
    ISCore_LogActivityExit();
    // The second exit carries the defaults again.
    ISCore_LogActivityStart("Quiz", "RWM", "2");
    // Nothing was set since the last exit, so this one writes score 0 and reason 1.
    ISCore_LogActivityExit();
    ISCore_LogLevelUp("Level3");
    ISCore_LogLevelDown("Level2");
    ISCore_LogTutorialStart("Tap");
    ISCore_LogTutorialExit();
    ISCore_LogAchievementEarned(5, false);
    ISCore_LogGameAreaExit();
    ISCore_LogGameExit();
    ISCore_LogTitleExit();

    // The whole list is compared, so a missing, extra or misplaced record fails. No title exit
    // reason was set in this test, hence the final 1.
    EXPECT_EQ(records(), std::vector<std::string>({
                             "TitleStart\t31337\tPN-0042-A\t1.4.2\t1",
                             "GameStart\tBook",
                             "GameAreaStart\tSpread1",
                             "ActivityStart\tQuiz\tRWM\t2",
                             "CyoStart\tPath\tA",
                             "CyoExit\tPath\tA",
                             "WrongAnswer\t7\tq7\tcat",
                             "SemiCorrectAnswerTimed\t8\tq8\tdog\t1500",
                             "CorrectAnswerTimed\t9\tq9\tsun\t900",
                             "HintRequest\t7\th",
                             "ActivityExit\t42\t3",
                             "ActivityStart\tQuiz\tRWM\t2",
                             "ActivityExit\t0\t1",
                             "LevelUp\tLevel3",
                             "LevelDown\tLevel2",
                             "TutorialStart\tTap",
                             "TutorialExit",
                             "AchievementEarned\t5",
                             "GameAreaExit",
                             "GameExit",
                             "TitleExit\t1",
                         }));
}

} // namespace
