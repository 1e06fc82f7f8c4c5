/*
 * Checks how achievements are configured, counted, earned, stored and read back, together with the
 * parser for their number lists. The configuration sits in the global gConfigFile and is read by
 * the archive's constructor, so each test sets that file up before it creates an archive. Events
 * then go in as an achievement number and an item string, and the tests look at the returned
 * result and at the state kept under that number. Record tests feed prepared bytes to the archive,
 * some of them cut short or with absurd counts.
 */
#include "ProfileTestSupport.h"

#include "UserProfile/ArchiveAchievement.h"

#include <algorithm>
#include <fstream>
#include <string>

namespace {

class ArchiveAchievementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The configuration is global and may still hold what an earlier test loaded.
        gConfigFile.unload();
        // The path carries no extension; load finds the ".xml" file itself.
        ASSERT_TRUE(gConfigFile.load((std::string(SB_TEST_DIR) + "/Data/achievements").c_str()));
    }
};

TEST(ParseNumbersFromString, RangesListsAndNothing)
{
    // Numbers keep the order of the text, empty entries are skipped, a falling range gives nothing
    // and a word reads as -1. The last two lists both come to 4097 numbers, one too many: 4000 +
    // 97, and 4000 + 96 + 1.
    struct Case {
        const char* text;
        std::vector<int> numbers;
    } cases[] = {
        {"1-3, 7", {1, 2, 3, 7}},
        {"5", {5}},
        {"3-1", {}},
        {"", {}},
        {" ,, 4 ,2", {4, 2}},
        {"x", {-1}},
        // Ranges longer than the bound are left out; the others stay.
        {"0-2000000000, 4", {4}},
        {"-2147483648-2147483647", {}},
        {"1-1001", {}},
        {"2-3, 5-2000000000", {2, 3}},
        // More than the bound in all is refused whole, however it is made up.
        {"0-999, 1000-1999, 2000-2999, 3000-3999, 4000-4096", {}},
        {"0-999, 1000-1999, 2000-2999, 3000-3999, 4000-4095, 7", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseNumbersFromString(c.text), c.numbers) << c.text;
    // The exact limits still pass: 1000 numbers in one range, and 4 * 1000 + 96 = 4096 in a whole
    // list.
    EXPECT_EQ(1000u, ParseNumbersFromString("1-1000").size());
    EXPECT_EQ(4096u, ParseNumbersFromString("0-999, 1000-1999, 2000-2999, 3000-3999, 4000-4095").size());
    std::string many;
    // Each range is within its own bound, but together they would be 100 million numbers.
    for (int i = 0; i < 100000; ++i)
        many += "0-999,";
    // Starts with an entry to show that a refusal empties the output instead of leaving old
    // numbers in it.
    std::vector<int> numbers{1};
    EXPECT_FALSE(ReadNumberList(many, numbers));
    EXPECT_TRUE(numbers.empty());
}

// Ranges too long to keep are traced once for their list, and count against
// the list's bound: a value of 100,000 of them (1.3 MB) is refused after the
// bound's worth, with no trace of its own (its reader names the list).
TEST(ParseNumbersFromString, LongRangesAreTracedOncePerList)
{
    // A dropped range counts as one number. With a bound of 4096, 4095 ranges and "4" just fit,
    // while 4096 ranges and "4", or 4094 ranges and "1-3", come to 4097 and are refused.
    struct Case {
        int ranges;
        const char* tail;
        bool read;
        size_t lines;
    } cases[] = {
        {1, "4", true, 1},
        {3, "4, 5-6", true, 1},
        {kMaxListNumbers - 1, "4", true, 1},
        {kMaxListNumbers, "4", false, 0},
        {kMaxListNumbers - 2, "1-3", false, 0},
        {100000, "4", false, 0},
    };
    for (const Case& c : cases) {
        std::string text;
        for (int i = 0; i < c.ranges; ++i)
            text += "0-2000000000, ";
        text += c.tail;
        std::vector<int> numbers;
        // Traces go to standard output, so the capture encloses the read and each newline in it
        // stands for one trace.
        testing::internal::CaptureStdout();
        EXPECT_EQ(c.read, ReadNumberList(text, numbers)) << c.ranges;
        const std::string traced = testing::internal::GetCapturedStdout();
        EXPECT_EQ(c.lines, static_cast<size_t>(std::count(traced.begin(), traced.end(), '\n'))) << c.ranges;
        // A refused list leaves no numbers behind, not even those read before the bound was
        // passed.
        EXPECT_EQ(c.read, !numbers.empty()) << c.ranges;
        if (c.lines) {
            EXPECT_NE(std::string::npos, traced.find(std::to_string(c.ranges) + " range(s) hold more than 1000"))
                << traced;
        }
    }
}

// A spread list of a configured achievement that expands past the bound is
// refused when the configuration is read, with a trace naming its key.
TEST(ArchiveAchievementLists, AListPastTheBoundIsRefusedByItsKey)
{
    // Six ranges of 1000 make 6000 numbers. Each range is allowed, so it is the total that gets
    // refused.
    std::string many;
    for (int i = 0; i < 6; ++i)
        many += "0-999, ";
    const std::string folder = freshTestFolder("UserProfile");
    const std::string path = folder + "/lists";
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is loaded.
    std::ofstream(path + ".xml") << R"(<?xml version="1.0"?>
<config>
  <node name="Root" nodeType="childNode"><properties nodeType="nodeProperty">
    <property name="StartBook" type="string" value="Owl"/></properties></node>
  <node name="Book" nodeType="childNode"><node name="Owl" nodeType="childNode">
    <node name="Achievements" nodeType="childNode">
      <properties nodeType="nodeProperty"><property name="AchievementCount" type="int" value="2"/></properties>
      <node name="1" nodeType="childNode"><properties nodeType="nodeProperty">
        <property name="type" type="int" value="1"/><property name="goal" type="int" value="1"/>
        <property name="spread" type="string" value=")" + many + R"("/></properties></node>
      <node name="2" nodeType="childNode"><properties nodeType="nodeProperty">
        <property name="type" type="int" value="3"/><property name="goal" type="int" value="1"/>
        <property name="story1Spread" type="string" value="1-5"/>
        <property name="story2Spread" type="string" value=")" + many + R"("/></properties></node>
    </node></node></node>
</config>
)";
    gConfigFile.unload();
    ASSERT_TRUE(gConfigFile.load(path.c_str()));
    // The capture has to start before the archive is created, because its constructor reads the
    // lists and writes the traces.
    testing::internal::CaptureStdout();
    ArchiveAchievement archive;
    const std::string traced = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, traced.find("Book.Owl.Achievements.1.spread holds more than 4096 numbers")) << traced;
    EXPECT_NE(std::string::npos, traced.find("Book.Owl.Achievements.2.story2Spread holds more than 4096 numbers"))
        << traced;
    // Spread 3 lies within 0-999, but the refused list counts as empty, so nothing matches.
    EXPECT_FALSE(archive.checkAchievement(1, "3-0"));
    // Only story2Spread was refused. Story 3 is still found in story1Spread's 1-5, and a goal of 1
    // is reached at once.
    EXPECT_TRUE(archive.checkAchievement(2, "3"));
    gConfigFile.unload();
}

TEST_F(ArchiveAchievementTest, ConfigurationIsReadForEveryNumber)
{
    ArchiveAchievement archive;
    ASSERT_EQ(archive.mAchievementCount, 8);
    ASSERT_EQ(archive.mConfigs.size(), 8u);
    AchievementConfig* climber = archive.GetAchievementConfig(6);
    ASSERT_NE(climber, nullptr);
    EXPECT_EQ(climber->id, 6);
    EXPECT_EQ(climber->title, "Climber");
    EXPECT_EQ(climber->description, "Reach level 3");
    EXPECT_EQ(climber->slot, 2);
    EXPECT_EQ(climber->params, (std::map<std::string, std::string>{{"targetLevel", "3"}}));
    // Always-stored keys are there even when empty; "target" only when set.
    EXPECT_EQ(archive.GetAchievementConfig(4)->params, (std::map<std::string, std::string>{{"interactable", "Bell"}}));
    EXPECT_EQ(archive.GetAchievementConfig(1)->slot, -1);
    // Numbers run from 1 to the count, so 0 and 9 are the nearest ones without a configuration.
    EXPECT_EQ(archive.GetAchievementConfig(0), nullptr);
    EXPECT_EQ(archive.GetAchievementConfig(9), nullptr);
    // The goal is copied into the state when the configuration is read, before any event arrives.
    EXPECT_EQ(archive.mStates.at(2).goal, 2);

    std::map<int, AchievementData*> byType = archive.GetAchievementDataByType(EAT_MiniGameScore);
    // The result is keyed by achievement number, not by position: the single entry has key 3.
    ASSERT_EQ(byType.size(), 1u);
    EXPECT_EQ(byType.begin()->first, 3);
    EXPECT_TRUE(archive.GetAchievementDataByType(EAT_TitleResumed).empty());
}

TEST_F(ArchiveAchievementTest, EventsCountByTheRuleOfTheirType)
{
    ArchiveAchievement archive;
    // The steps share one archive and build on each other, so their order matters. For achievement
    // 1, "3-0" counts one, "5-0" is outside 2-4, the repeated "3-0" is known already, and "4-1"
    // brings the count to the goal of 2.
    struct Step {
        int number;
        const char* item;
        bool earned;
    } steps[] = {
        // Type 1, spreads 2-4, goal 2.
        {1, "3-0", false},
        {1, "5-0", false},
        {1, "3-0", false},  // already counted
        {1, "4-1", true},
        // Type 3, stories 1-5 and 6-9, goal 2.
        {2, "2", false},
        {2, "4", false},  // the same story
        {2, "11", false},
        {2, "7", true},
        // Type 10, game 1, ranks 100, 200, 300, goal 1.
        {3, "1-50.0", false},
        {3, "1-150.0", true},   // low, rank 0
        {3, "1-250.0", true},   // middle: earned again at rank 1
        {3, "1-160.0", false},  // not a better rank
        {3, "2-350.0", false},  // another game
        {3, "1-350.0", true},   // high, rank 2
        // Type 12, interactable Bell without target: the name is compared as
        // given, before lowering.
        {4, "Bell:Anything", false},
        {4, "bell:x", false},
        {4, "Bell", false},
        // Type 6 with target level 3.
        {6, "2", false},
        {6, "3", true},
        // Type 11: the first letter must be the story's.
        {7, "Quail", false},
        {7, "quiet", false},
        {7, "", false},
        {7, "Queen", true},
        // Any other type passes; letters are compared lower-cased.
        {8, "Tree", false},
        {8, "TREE", false},
        {8, "", false},
        {8, "", true},  // an empty item counts every time
    };
    for (const Step& s : steps)
        EXPECT_EQ(archive.checkAchievement(s.number, s.item), s.earned) << s.number << " " << s.item;

    EXPECT_EQ(archive.mStates[1].ids, (std::vector<std::string>{"3-0", "4-1"}));
    // What is stored is the lower-cased name of the matching list, not the story number. That is
    // why "4" after "2" adds nothing: both lie in 1-5.
    EXPECT_EQ(archive.mStates[2].ids, (std::vector<std::string>{"story1spread", "story2spread"}));
    // A score is stored under the name of its rank. The 160 falls into "low" again and adds no
    // entry.
    EXPECT_EQ(archive.mStates[3].ids, (std::vector<std::string>{"low", "middle", "high"}));
    EXPECT_EQ(archive.getAchievementRank(3), 2);
    // "bell:x" is missing because its name differs in case from the configured one; accepted items
    // are lowered only when stored.
    EXPECT_EQ(archive.mStates[4].ids, (std::vector<std::string>{"bell:anything", "bell"}));
    EXPECT_EQ(archive.mStates[7].ids, (std::vector<std::string>{"quail", "queen"}));
    EXPECT_EQ(archive.mStates[8].ids, (std::vector<std::string>{"tree"}));
    // "Tree" and the two empty items make 3. The empty ones raise the count but leave no id, so
    // they can never be duplicates.
    EXPECT_EQ(archive.mStates[8].count, 3);
    EXPECT_TRUE(archive.getAchievementState(6));
    // Earning does not mark an achievement as notified; that flag is set separately.
    EXPECT_FALSE(archive.isAchievementNotified(6));
    archive.setAchievementNotified(6, true);
    EXPECT_TRUE(archive.isAchievementNotified(6));
    // Unknown numbers answer nothing and change nothing.
    EXPECT_FALSE(archive.checkAchievement(42, "x"));
    EXPECT_FALSE(archive.getAchievementState(42));
    archive.setAchievementNotified(42, true);
    // Looked up with count because indexing the map would itself create the entry.
    EXPECT_EQ(archive.mStates.count(42), 0u);
}

TEST_F(ArchiveAchievementTest, AnswerItemsAreNumberedWithinARun)
{
    ArchiveAchievement archive;
    // A running number is appended to each answer item, so giving the same answer twice counts
    // twice.
    EXPECT_FALSE(archive.checkAchievement(5, "7-1-0-2"));
    ASSERT_EQ(archive.mStates[5].ids.size(), 1u);
    const std::string first = archive.mStates[5].ids[0];
    // Must stop the test on failure, since the next line reads the text after these eight
    // characters.
    ASSERT_EQ(first.compare(0, 8, "7-1-0-2-"), 0) << first;
    // The starting number depends on what ran earlier in the process, so it is read back here
    // instead of being assumed.
    int k = atoi(first.c_str() + 8);
    EXPECT_FALSE(archive.checkAchievement(5, "7-1-0-2"));
    EXPECT_EQ(archive.mStates[5].ids[1], "7-1-0-2-" + std::to_string(k + 1));

    // A later run's counter meets what an earlier run stored: a duplicate.
    ArchiveAchievement later;
    // The counter is not kept per archive: after k and k + 1 this new archive gets k + 2, which is
    // planted here as already stored.
    later.mStates[5].ids = {"7-1-0-2-" + std::to_string(k + 2)};
    EXPECT_FALSE(later.checkAchievement(5, "7-1-0-2"));
    EXPECT_EQ(later.mStates[5].count, 0);

    // Items are cut to 63 characters, the number included.
    EXPECT_FALSE(archive.checkAchievement(5, std::string(100, 'a')));
    // The hundred letters fill all 63 places, so the appended number is cut off entirely.
    EXPECT_EQ(archive.mStates[5].ids[2], std::string(63, 'a'));
}

TEST_F(ArchiveAchievementTest, ClearAllEarnsAgainFromZeroWithTheSameGoal)
{
    ArchiveAchievement archive;
    EXPECT_FALSE(archive.checkAchievement(2, "2"));
    EXPECT_TRUE(archive.checkAchievement(2, "7"));
    archive.clearAll();
    const AchievementData& data = archive.mStates[2];
    EXPECT_FALSE(data.achieved);
    EXPECT_EQ(data.count, 0);
    EXPECT_TRUE(data.ids.empty());
    EXPECT_EQ(data.goal, 2);
    // Story 2 counts again only because clearAll emptied the ids; a kept id would make it a
    // duplicate.
    EXPECT_FALSE(archive.checkAchievement(2, "2"));
    EXPECT_TRUE(archive.checkAchievement(2, "7"));

    archive.resetAchievementCount(2);
    EXPECT_EQ(archive.mStates[2].count, 0);
    // Resetting the count leaves the earned flag standing, unlike clearAll.
    EXPECT_TRUE(archive.getAchievementState(2));
}

TEST_F(ArchiveAchievementTest, MissingConfigurationCountsNothing)
{
    // Undoes the load from SetUp before the archive is created, which then finds no achievements
    // at all.
    gConfigFile.unload();
    ArchiveAchievement archive;
    EXPECT_EQ(archive.mAchievementCount, 0);
    EXPECT_TRUE(archive.GetAchievementDataByType(EAT_ReadOnMyOwn).empty());
    EXPECT_FALSE(archive.checkAchievement(1, "3-0"));
}

TEST_F(ArchiveAchievementTest, RecordsReplaceTheStatesTheyNameAndKeepTheRest)
{
    std::string folder = freshTestFolder("UserProfile");
    ArchiveAchievement archive;
    // The first slot is the number of records. Each record holds its achievement number, notified
    // flag, rank, earned flag, goal, count and number of ids, followed by the ids themselves.
    std::string record = slots({2,  //
                                3, 1, 2, 1, 1, 4, 2})
                         + stringSlot("low") + stringSlot("high")  //
                         + slots({40, 0, 0, 1});                  // cut after its earned flag
    ProfileReader reader = readerOver(folder, record);
    // The result is false because the data ends early, yet what was read up to that point is kept,
    // as the checks below show.
    EXPECT_FALSE(archive.deserialize(reader)) << "the record is cut";
    const AchievementData& game = archive.mStates.at(3);
    EXPECT_TRUE(game.notified);
    EXPECT_EQ(game.rank, 2);
    EXPECT_TRUE(game.achieved);
    EXPECT_EQ(game.goal, 1);
    EXPECT_EQ(game.count, 4);
    EXPECT_EQ(game.ids, (std::vector<std::string>{"low", "high"}));
    // A number no configuration has keeps its record; fields past the end are
    // the defaults.
    const AchievementData& stray = archive.mStates.at(40);
    EXPECT_EQ(stray.goal, 1);
    EXPECT_EQ(stray.count, 0);
    // Achievement 2 is not in the record, so its configured goal stays.
    EXPECT_EQ(archive.mStates.at(2).goal, 2);
    // The eight configured achievements and the stray number 40.
    EXPECT_EQ(archive.mStates.size(), 9u);
    // Written back: 4 bytes for the number of records, 9 records of seven 4-byte slots, and 8
    // bytes for each of the two ids, 272 in all.
    EXPECT_EQ(recordOf(archive).size(), 4 + 9 * 28 + 2 * 8u);
}

TEST_F(ArchiveAchievementTest, DamagedCountsStopAtTheEndOfTheData)
{
    std::string folder = freshTestFolder("UserProfile");
    ArchiveAchievement archive;
    // Both the number of records and the number of ids claim 4294967295, but only one record with
    // one id follows.
    std::string record = slots({0xFFFFFFFF, 1, 0, 0, 0, 1, 0, 0xFFFFFFFF}) + stringSlot("a");
    readDamaged(archive, folder, record);
    EXPECT_EQ(archive.mStates.at(1).ids, std::vector<std::string>{"a"});
    // Reading past the end must not add entries, so only the configured eight remain.
    EXPECT_EQ(archive.mStates.size(), 8u);
}

// A count far past the bound is clipped: the archive reads only the first
// achievements instead of allocating without bound.
TEST(ArchiveAchievementCount, AHugeCountIsClipped)
{
    const std::string path = freshTestFolder("ArchiveAchievement") + "/config";
    // The file claims two billion achievements but describes none of them.
    std::ofstream(path + ".xml") << "<?xml version=\"1.0\"?>\n<config><node name=\"Root\" nodeType=\"childNode\">"
                                    "<g nodeType=\"nodeProperty\"><p name=\"StartBook\" type=\"string\" "
                                    "value=\"Owl\"/></g></node><node name=\"Book\" nodeType=\"childNode\">"
                                    "<node name=\"Owl\" nodeType=\"childNode\"><node name=\"Achievements\" "
                                    "nodeType=\"childNode\"><g nodeType=\"nodeProperty\"><p "
                                    "name=\"AchievementCount\" type=\"int\" value=\"2000000000\"/></g></node>"
                                    "</node></node></config>\n";
    gConfigFile.unload();
    ASSERT_TRUE(gConfigFile.load(path.c_str()));
    testing::internal::CaptureStdout();
    ArchiveAchievement archive;
    const std::string traced = testing::internal::GetCapturedStdout();
    EXPECT_EQ(kMaxAchievements, archive.mAchievementCount);
    // An entry is made for each number up to the bound even though none has a node in the file.
    EXPECT_EQ(size_t(kMaxAchievements), archive.mConfigs.size());
    EXPECT_NE(std::string::npos, traced.find("only the first 1000 achievements are read")) << traced;
    gConfigFile.unload();
}

} // namespace
