/*
 * Checks the usage logger through its two outputs: tab-separated records in the log file and an
 * indented trace on standard output. Title, game, area and activity are nested periods, and the
 * tests look at how opening or closing one closes those inside it and which calls are refused
 * outside their period. The title folder, the player folder and the player number are set in a
 * process-wide object, so they have to be in place before anything is logged.
 */
#include "BaseFramework/ZuLogging.h"
#include "PKM/PlayerProfile.h"
#include "Selk/LogFile.h"
#include "Selk/SystemData.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

namespace {

using Quorvel::Selk::CSystemData;
using Lines = std::vector<std::string>;

Lines readLines(std::istream& in)
{
    Lines lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A file that cannot be opened reads as no lines, just like an empty one. Tests that need the
// difference check for emptiness first.
Lines readLines(const std::string& path)
{
    std::ifstream in(path);
    return readLines(in);
}

Lines splitLines(const std::string& text)
{
    std::istringstream in(text);
    return readLines(in);
}

// A title folder with the test's meta file and a fresh player folder.
class ZuLoggingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A folder of its own for each test, emptied below, so that neither another test nor an
        // earlier run leaves records that would be read here.
        mRoot = std::string(SB_BINARY_DIR) + "/test-files/ZuLogging/" +
                testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        ASSERT_EQ(system(("rm -rf '" + mRoot + "' && mkdir -p '" + mRoot + "title'").c_str()), 0);
        CSystemData::Instance().SetTitlePath(std::string(SB_TEST_DIR) + "/Data/Title/");
        CSystemData::Instance().SetPlayerRoot(mRoot + "players/");
        // The badge checks open the profile of this same number.
        CSystemData::Instance().SetPlayer(2);
    }

    // The system data outlives the fixture, and a test may have pointed it at its scratch folder.
    void TearDown() override { CSystemData::Instance().SetTitlePath("./"); }

    std::string logPath() const { return Quorvel::Selk::CLogFile::Instance().GetFilePath(); }

    // Runs the steps and returns what they printed.
    std::string run(const std::function<void(ZuLogging&)>& steps)
    {
        // Google Test allows one capture of standard output at a time, so steps given to run()
        // must not start another.
        testing::internal::CaptureStdout();
        steps(mLog);
        return testing::internal::GetCapturedStdout();
    }

    std::string mRoot;
    ZuLogging mLog;
};

TEST_F(ZuLoggingTest, PeriodsNestAndCloseInnerPeriodsFirst)
{
    struct Case {
        const char* name;
        std::function<void(ZuLogging&)> steps;
        Lines records; // after "TitleStart"
        Lines printed; // after "TitleStart"
    };
    // In the printed column the tabs in front show the depth: none for the title, one for a game,
    // two for an area, three for an activity, four for what happens inside. Records have no
    // indentation; their tabs separate fields. Empty strings keep their place, so an activity
    // without mode and level ends in two tabs.
    const Case cases[] = {
        {"second game closes the first",
         [](ZuLogging& l) {
             l.logGameStart("g1");
             // The game still open is exited first, without a call for it.
             l.logGameStart("g2");
         },
         {"GameStart\tg1", "GameExit", "GameStart\tg2"},
         {"\tGameStart id: g1", "\tGameExit", "\tGameStart id: g2"}},
        {"title exit closes activity, area and game in that order",
         [](ZuLogging& l) {
             l.logGameStart("g");
             l.logGameAreaStart("a");
             l.logActivityStart("act", "m", "L2");
             // Closes from the inside out. An activity closed this way is written with score 0 and
             // reason 5, since nobody gave it a result.
             l.logTitleExit(TER_User);
         },
         {"GameStart\tg", "GameAreaStart\ta", "ActivityStart\tact\tm\tL2", "ActivityExit\t0\t5", "GameAreaExit",
          "GameExit", "TitleExit\t1"},
         {"\tGameStart id: g", "\t\tGameAreaStart id: a", "\t\t\tActivityStart activity: act mode: m level: L2",
          "\t\t\tActivityExit score: 0 reason: 5", "\t\tGameAreaExit", "\tGameExit", "TitleExit reason: 1"}},
        {"a second title start closes the first with reason 3",
         [](ZuLogging& l) {
             l.logGameStart("g");
             // The open title is ended first, with the game inside it, and the new one writes its
             // start record again from the meta information.
             l.logTitleStart();
         },
         {"GameStart\tg", "GameExit", "TitleExit\t3", "TitleStart\t31337\tPN-0042-A\t1.4.2\t1"},
         {"\tGameStart id: g", "\tGameExit", "TitleExit reason: 3", "TitleStart"}},
        {"game exit closes the activity and the area",
         [](ZuLogging& l) {
             l.logGameStart("g");
             l.logGameAreaStart("a");
             l.logActivityStart("act", "", "");
             // Starting an activity closes the one before in the same way, with score 0 and reason
             // 5; the area stays open.
             l.logActivityStart("act2", "", "");
             l.logGameExit();
         },
         {"GameStart\tg", "GameAreaStart\ta", "ActivityStart\tact\t\t", "ActivityExit\t0\t5",
          "ActivityStart\tact2\t\t", "ActivityExit\t0\t5", "GameAreaExit", "GameExit"},
         {"\tGameStart id: g", "\t\tGameAreaStart id: a", "\t\t\tActivityStart activity: act mode:  level: ",
          "\t\t\tActivityExit score: 0 reason: 5", "\t\t\tActivityStart activity: act2 mode:  level: ",
          "\t\t\tActivityExit score: 0 reason: 5", "\t\tGameAreaExit", "\tGameExit"}},
        {"an area without a game writes nothing",
         [](ZuLogging& l) {
             l.logGameAreaStart("a");
             l.logGameAreaExit();
         },
         {},
         {}},
        {"choose-your-own needs an activity",
         [](ZuLogging& l) {
             l.logGameStart("g");
             l.logGameAreaStart("a");
             // A game and an area are open but no activity, so neither a record nor a trace line
             // comes out.
             l.logCyoStart("c", "s");
             l.logCyoExit("c", "s");
         },
         {"GameStart\tg", "GameAreaStart\ta"},
         {"\tGameStart id: g", "\t\tGameAreaStart id: a"}},
        {"choose-your-own inside all four periods",
         [](ZuLogging& l) {
             l.logGameStart("g");
             l.logGameAreaStart("a");
             l.logActivityStart("act", "m", "l");
             l.logCyoStart("c", "s");
             l.logCyoExit("c", "s");
             l.logActivityExit(7, AER_Terminated);
             // The activity has already been closed by the line before, so this exit has nothing
             // to end and its score of 8 appears nowhere.
             l.logActivityExit(8, AER_Normal);
         },
         {"GameStart\tg", "GameAreaStart\ta", "ActivityStart\tact\tm\tl", "CyoStart\tc\ts", "CyoExit\tc\ts",
          "ActivityExit\t7\t3"},
         {"\tGameStart id: g", "\t\tGameAreaStart id: a", "\t\t\tActivityStart activity: act mode: m level: l",
          "\t\t\t\tCyoStart id: c sublevel: s", "\t\t\t\tCyoExit id: c sublevel: s",
          "\t\t\tActivityExit score: 7 reason: 3"}},
        {"answers of every type; type 6 writes nothing",
         [](ZuLogging& l) {
             // The untimed kinds take a time argument too, but it is not written.
             l.logQuestion(AT_Correct, 1, "p", "a", 5);
             l.logQuestion(AT_CorrectTimed, 2, "p", "a", 70000);
             l.logQuestion(AT_Wrong, 3, "p", "a", 5);
             // The record of this kind keeps only 16 bits of the time: 70000 - 65536 = 4464. The
             // trace prints the full 70000, and the timed correct answer above keeps it in its
             // record as well.
             l.logQuestion(AT_WrongTimed, 4, "p", "a", 70000);
             l.logQuestion(AT_SemiCorrect, 5, "p", "a", 5);
             // A null answer becomes an empty field. The time is again cut to 16 bits in the
             // record: 65537 - 65536 = 1.
             l.logQuestion(AT_SemiCorrectTimed, 6, "p", nullptr, 65537);
             // A value outside the six kinds matches none of them and leaves no trace line either.
             l.logQuestion(static_cast<AnswerType>(6), 7, "p", "a", 1);
         },
         {"CorrectAnswer\t1\tp\ta", "CorrectAnswerTimed\t2\tp\ta\t70000", "WrongAnswer\t3\tp\ta",
          "WrongAnswerTimed\t4\tp\ta\t4464", "SemiCorrectAnswer\t5\tp\ta", "SemiCorrectAnswerTimed\t6\tp\t\t1"},
         {"\t\t\t\tCorrectAnswer questionID: 1 params: p answer: a",
          "\t\t\t\tCorrectAnswerTimed questionID: 2 params: p answer: a time: 70000",
          "\t\t\t\tWrongAnswer questionID: 3 params: p answer: a",
          "\t\t\t\tWrongAnswerTimed questionID: 4 params: p answer: a time: 70000",
          "\t\t\t\tSemiCorrectAnswer questionID: 5 params: p answer: a",
          "\t\t\t\tSemiCorrectAnswerTimed questionID: 6 params: p answer:  time: 65537"}},
        {"level, tutorial and hint records need no period",
         [](ZuLogging& l) {
             // Ends the title first, so the calls after it run with no period open at all.
             l.logTitleExit(TER_Normal);
             l.logLevelUp("L3");
             l.logLevelDown("L2");
             l.logTutorialStart("t");
             l.logTutorialExit();
             // A tab inside a parameter would split the record into one field too many, so the
             // record gets a space in its place; the trace keeps the tab.
             l.logHintRequest(9, "x\ty");
             // Unlike the calls before it, this one does need an open period: it appears in
             // neither list.
             l.logAchievementEarned(4, false);
         },
         {"TitleExit\t0", "LevelUp\tL3", "LevelDown\tL2", "TutorialStart\tt", "TutorialExit", "HintRequest\t9\tx y"},
         {"TitleExit reason: 0", "\t\t\t\tLevelUp newLevel: L3", "\t\t\t\tLevelDown newLevel: L2",
          "\t\t\t\tTutorialStart id: t", "\t\t\t\tTutorialExit", "\t\t\t\tHintRequest questionID: 9 params: x\ty"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases write to the same path, so the file goes before each one; records of the case
        // before would otherwise be read with the new ones.
        remove(logPath().c_str());
        // Most cases leave periods open. With a logger carried over, the title start below would
        // first write the exits of the case before.
        ZuLogging log;
        testing::internal::CaptureStdout();
        ASSERT_TRUE(log.logTitleStart());
        c.steps(log);
        Lines printed = splitLines(testing::internal::GetCapturedStdout());
        Lines records = readLines(logPath());
        // Has to stop the test here: front() and begin() + 1 are undefined on an empty list.
        ASSERT_FALSE(records.empty());
        // The first three fields are the product id, the part number and the package version of
        // the meta file.
        EXPECT_EQ(records.front(), "TitleStart\t31337\tPN-0042-A\t1.4.2\t1");
        EXPECT_EQ(Lines(records.begin() + 1, records.end()), c.records);
        ASSERT_FALSE(printed.empty());
        EXPECT_EQ(printed.front(), "TitleStart");
        EXPECT_EQ(Lines(printed.begin() + 1, printed.end()), c.printed);
    }
}

// The second argument decides where an achievement goes: true stores a badge in the player's
// profile and writes no record, false writes a record and leaves the profile alone.
TEST_F(ZuLoggingTest, BadgeGoesToTheProfileNotTheLog)
{
    std::string printed = run([](ZuLogging& l) {
        l.logTitleStart();
        // The refusal is printed ahead of the trace line for the achievement, which still appears,
        // so id 0 is found in the output but not in the log.
        EXPECT_FALSE(l.logAchievementEarned(0, true)); // no badge 0
        EXPECT_TRUE(l.logAchievementEarned(12, true));
        EXPECT_TRUE(l.logAchievementEarned(13, false));
    });
    EXPECT_EQ(readLines(logPath()), Lines({"TitleStart\t31337\tPN-0042-A\t1.4.2\t1", "AchievementEarned\t13"}));
    Lines lines = splitLines(printed);
    // Title start, the refusal and three achievements. The count is checked first because lines[1]
    // is read and erased next.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_NE(lines[1].find("badge id 0 is not a badge"), std::string::npos);
    // Only a part of the refusal's wording is checked, so it is taken out before the exact
    // comparison of the others.
    lines.erase(lines.begin() + 1);
    EXPECT_EQ(lines, Lines({"TitleStart", "\tAchievementEarned id: 0", "\tAchievementEarned id: 12",
                            "\tAchievementEarned id: 13"}));
    // A new profile object finds the badge, so it was stored for the player and not just kept by
    // the logger.
    PKM::CPlayerProfile profile(2);
    EXPECT_TRUE(profile.HasBadge(12));
    EXPECT_FALSE(profile.HasBadge(13));
    EXPECT_EQ(profile.GetBadges(), 1);
}

TEST_F(ZuLoggingTest, MissingOrInvalidMetaSuppressesEveryPeriod)
{
    struct Case {
        const char* name;
        const char* meta; // null: no meta file
    };
    const Case cases[] = {
        {"no meta file", nullptr},
        {"product id is not a number", "ProductId=x12\nPartNumber=P\nPackageVersion=1\n"},
        {"no package version", "ProductId=12\nPartNumber=P\n"},
        {"empty part number", "ProductId=12\nPartNumber=\nPackageVersion=1\n"},
    };
    std::string title = mRoot + "title/";
    // Leaves the test data for the empty title folder made by SetUp, where the loop puts a meta
    // file of its own.
    CSystemData::Instance().SetTitlePath(title);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the file of the case before would remain, and a case with a null meta
        // would not be one without a file.
        remove((title + "meta.inf").c_str());
        if (c.meta)
            std::ofstream(title + "meta.inf") << c.meta;
        ZuLogging log;
        // The calls after the failed title start are refused as well, because without a title
        // there is no period to put them in.
        std::string printed = run([](ZuLogging& l) {
            EXPECT_FALSE(l.logTitleStart());
            EXPECT_FALSE(l.logGameStart("g"));
            EXPECT_FALSE(l.logActivityStart("a", "m", "l"));
            EXPECT_FALSE(l.logAchievementEarned(3, true));
            EXPECT_FALSE(l.logTitleExit(TER_Normal));
        });
        // Only the one trace line about the meta information.
        Lines lines = splitLines(printed);
        ASSERT_EQ(lines.size(), 1u) << printed;
        EXPECT_NE(lines[0].find("meta information"), std::string::npos);
        EXPECT_TRUE(readLines(logPath()).empty());
    }
    // The badge asked for above did not reach the profile either, although badges are stored
    // outside the log.
    EXPECT_EQ(PKM::CPlayerProfile(2).GetBadges(), 0);
}

// A scripted session against the expected usage-log file.
TEST_F(ZuLoggingTest, ScriptedSessionMatchesTheExpectedLog)
{
    run([](ZuLogging& l) {
        l.logTitleStart();
        l.logGameStart("Book");
        l.logGameAreaStart("Page03");
        l.logActivityStart("DragAndDrop", "", "Level2");
        l.logCyoStart("Path1", "B");
        l.logQuestion(AT_WrongTimed, 17, "apple", "pear", 70000);
        l.logHintRequest(17, "apple");
        l.logQuestion(AT_CorrectTimed, 17, "apple", "apple", 70000);
        l.logCyoExit("Path1", "B");
        l.logActivityExit(80, AER_Normal);
        l.logLevelUp("Level3");
        l.logAchievementEarned(6, false);
        // Page03 has not been exited by hand; closing it is left to the logger.
        l.logGameAreaStart("Page04");
        l.logActivityStart("WordBuilding", "", "Level3");
        // Comes while an activity, an area and a game are open, so their exits have to appear
        // ahead of the title's.
        l.logTitleExit(TER_User);
        // Called after the title has ended; the comparison with the expected file covers this late
        // call too.
        l.logGameStart("Late");
    });
    Lines expected = readLines(std::string(SB_TEST_DIR) + "/Data/UsageLog.txt");
    // A missing expected file would read as no lines and match an empty log, so the test must not
    // go on without it.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(readLines(logPath()), expected);
}

} // namespace
