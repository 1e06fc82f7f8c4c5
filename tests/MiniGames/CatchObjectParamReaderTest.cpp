// The catch game's parameter reader on small parameter files: the "Ex"
// fall-backs, counts truncated from floats, the lists and their missing
// entries, what a second load keeps and resets, a file that cannot be
// loaded, and the sample's sea-catch file.
#include "MiniGames/CatchObject/FrameWork/CatchObjectParamReader.h"

#include <gtest/gtest.h>

#include <string>

#include "../ScratchDir.h"
#include "CatchObjectTestSupport.h"

namespace {

using catchtest::Param;

// Each test writes small parameter files into its scratch directory, loads them through a
// CatchObjectParamReader and checks the fields they fill. Write pairs with Load: it stores
// name.xml but hands back the path without the extension, the form Load is given in most tests
// here. The first test loads twice into one reader, because what a missing key does depends on its
// kind: a float may keep its old value, while the counts, strings and lists checked here start
// over.
class CatchObjectParamReaderTest : public ::testing::Test {
protected:
    // The returned string is a temporary in the callers, so the pointer from c_str() is good only
    // during the Load call it is passed to.
    std::string Write(const char* name, const std::vector<Param>& params)
    {
        catchtest::WriteConfig(mDir.path(std::string(name) + ".xml"), params);
        return mDir.path(name);
    }

    scratch::ScratchDir mDir{"catchparams"};
};

// The first file leaves gaps on purpose, such as no Radio1, Radio3 or frequency for type 2, so
// that the defaults and the repeated values show up next to keys that are present.
TEST_F(CatchObjectParamReaderTest, KeysReadByTheirRulesAndASecondLoadKeepsOnlyTheFloats)
{
    CatchObjectParamReader reader;
    ASSERT_TRUE(reader.Load(Write("first", {
                                                {"CatchObject.Game.CreateIntervalMin", "float", "1.5"},
                                                {"CatchObject.Game.CreateIntervalMax", "float", "2.5"},
                                                {"CatchObject.Game.CreateCountMaxEx", "float", "2.9"},
                                                {"CatchObject.Game.CreateCount2Rate", "float", "0.25"},
                                                {"CatchObject.Game.Goal", "float", "10.0"},
                                                {"CatchObject.Game.HighScoreMin", "int", "7"},
                                                {"CatchObject.Game.TotalTime", "float", "40"},
                                                {"CatchObject.Vehicle.CheckGetInBB", "vector2", "48,40"},
                                                {"CatchObject.Vehicle.EnableUp", "bool", "true"},
                                                {"CatchObject.Vehicle.RadioLineCount", "int", "4"},
                                                {"CatchObject.Vehicle.Radio2", "float", "140"},
                                                {"CatchObject.Vehicle.Radio4", "float", "200"},
                                                {"CatchObject.Sound.Sound7", "string", "Appear"},
                                                {"CatchObject.ItemType.Count", "int", "3"},
                                                {"CatchObject.ItemType.Type1.BaseType", "string", "Normal"},
                                                {"CatchObject.ItemType.Type1.Frequency", "float", "2.5"},
                                                {"CatchObject.ItemType.Type2.BaseType", "string", "Physical"},
                                                {"CatchObject.ItemType.Type3.BaseType", "string", "Clickable"},
                                                {"CatchObject.ItemType.Type3.Frequency", "float", "4"},
                                                {"CatchObject.ItemBaseType.Normal.SpeedEx", "float", "1.5"},
                                                {"CatchObject.ItemBaseType.Normal.AutoActionCount", "int", "2"},
                                                {"CatchObject.ItemBaseType.Normal.AutoAction1.Action", "string", "Jump"},
                                                {"CatchObject.ItemBaseType.Normal.AutoAction1.CheckAA", "vector2", "1,2"},
                                                {"CatchObject.ItemBaseType.Normal.AutoAction1.CheckBB", "vector2", "3,4"},
                                                {"CatchObject.ItemBaseType.Normal.AutoAction1.Rate", "float", "0.5"},
                                                {"CatchObject.ItemBaseType.Normal.AutoAction2.Action", "string", "Fall"},
                                                {"CatchObject.ItemType.Treasure.nRestoreCountTreasure", "int", "3"},
                                            })
                                .c_str()));
    // A reference into the reader, so the checks after the second load see the new values through
    // the same name.
    const CatchObjectParamGame& game = reader.mGame;
    // Without the "Ex" keys the second half keeps the first half's pace.
    EXPECT_EQ(1.5f, game.mCreateIntervalMinEx);
    EXPECT_EQ(2.5f, game.mCreateIntervalMaxEx);
    EXPECT_EQ(0, game.mCreateCountMinEx);
    // This count is given as a float and cut, not rounded: 2.9 becomes 2.
    EXPECT_EQ(2, game.mCreateCountMaxEx);
    EXPECT_EQ(0.25f, game.mCreateCount2Rate);
    // Unlike the count above, Goal must be typed "int" in the file. Typed "float", its 10.0 counts
    // as missing and the goal falls to 0.
    EXPECT_EQ(0, game.mGoal) << "an int key written as a float";
    EXPECT_EQ(7, game.mHighScoreMin);
    EXPECT_EQ(48.0f, game.mCheckGetInBB.x);
    EXPECT_EQ(40.0f, game.mCheckGetInBB.y);
    // A vector2 property fills only x and y; z stays 0.
    EXPECT_EQ(0.0f, game.mCheckGetInBB.z);
    EXPECT_TRUE(game.mEnableUp);
    EXPECT_FALSE(game.mEnableDown);
    // A missing radio line repeats the one before; the first defaults to 0.
    EXPECT_EQ((std::vector<float>{0.0f, 140.0f, 140.0f, 200.0f}), game.mRadioLines);
    // Keys count from 1 and the array from 0, so Sound7 lands in element 6.
    EXPECT_EQ("Appear", game.mSound[6]);
    // An ASSERT, since the lines below index the list and would read past its end if it were
    // shorter.
    ASSERT_EQ(3u, game.mItemTypes.size());
    EXPECT_EQ("Normal", game.mItemTypes[0].baseType);
    EXPECT_EQ(2.5f, game.mItemTypes[1].frequency) << "type 2 repeats type 1's frequency";
    EXPECT_EQ("Physical", game.mItemTypes[1].baseType);
    EXPECT_EQ(4.0f, game.mItemTypes[2].frequency);
    EXPECT_EQ(1.5f, reader.mSpeedEx);
    ASSERT_EQ(2u, reader.mAutoActions.size());
    EXPECT_EQ("Jump", reader.mAutoActions[0].action);
    // Member b comes from CheckBB, which the file gives as 3,4.
    EXPECT_EQ(3.0f, reader.mAutoActions[0].b.x);
    EXPECT_EQ(0.5f, reader.mAutoActions[0].rate);
    EXPECT_EQ("Fall", reader.mAutoActions[1].action);
    EXPECT_EQ(0.0f, reader.mAutoActions[1].rate) << "an absent rate";
    // The treasure's restore count is element 2 of the array.
    EXPECT_EQ(3, reader.mRestoreCount[2]);

    // The second file lacks most keys: floats keep the first file's values,
    // except the speed multiplier and the second-item chance.
    ASSERT_TRUE(reader.Load(Write("second", {
                                                 {"CatchObject.Game.CreateIntervalMin", "float", "3"},
                                                 {"CatchObject.ItemType.Count", "int", "0"},
                                                 {"CatchObject.Vehicle.RadioLineCount", "int", "-2"},
                                             })
                                .c_str()));
    EXPECT_EQ(40.0f, game.mTotalTime);
    // CreateIntervalMinEx follows the new CreateIntervalMin, 3, and not the 1.5 it held after the
    // first load.
    EXPECT_EQ(3.0f, game.mCreateIntervalMinEx);
    EXPECT_EQ(2.5f, game.mCreateIntervalMaxEx);
    // Counts are not kept as floats are: the 2 from the first file goes back to 0.
    EXPECT_EQ(0, game.mCreateCountMaxEx);
    EXPECT_EQ(0.0f, game.mCreateCount2Rate);
    // The speed multiplier returns to 1, its neutral value, and not to 0.
    EXPECT_EQ(1.0f, reader.mSpeedEx);
    EXPECT_EQ(0, game.mHighScoreMin);
    EXPECT_EQ("", game.mSound[6]);
    EXPECT_TRUE(game.mItemTypes.empty());
    // A negative count gives an empty list, just like a count of 0.
    EXPECT_TRUE(game.mRadioLines.empty());
    // The second file has no AutoActionCount, so the two actions of the first file are dropped.
    EXPECT_TRUE(reader.mAutoActions.empty());
    EXPECT_EQ(0, reader.mRestoreCount[2]);
}

// A failed load does not leave the earlier parameters in place. The reader ends up as if it had
// read a file without keys: the goal and the item types are reset, while the total time keeps its
// 40.
TEST_F(CatchObjectParamReaderTest, AFileThatCannotBeLoadedLeavesEveryKeyAbsent)
{
    CatchObjectParamReader reader;
    ASSERT_TRUE(reader.Load(Write("good", {
                                              {"CatchObject.Game.TotalTime", "float", "40"},
                                              {"CatchObject.Game.Goal", "int", "30"},
                                              {"CatchObject.ItemType.Count", "int", "1"},
                                          })
                                .c_str()));
    // The node and config tags are never closed, so this is not well-formed XML. The stream is a
    // temporary that closes at the end of the statement, which puts the text on disk before Load
    // opens it.
    std::ofstream(mDir.path("broken.xml")) << "<config><node name=\"CatchObject\">";
    testing::internal::CaptureStdout();
    EXPECT_FALSE(reader.Load(mDir.path("broken").c_str()));
    const std::string out = testing::internal::GetCapturedStdout();
    // The message names the path as it was passed, without the extension. What follows the colon
    // is not compared.
    EXPECT_NE(std::string::npos, out.find("Error: Invalid config file name, " + mDir.path("broken") + ": ")) << out;
    EXPECT_EQ(0, reader.mGame.mGoal);
    EXPECT_EQ(40.0f, reader.mGame.mTotalTime);
    EXPECT_TRUE(reader.mGame.mItemTypes.empty());
    // Starting from "x" shows that a failed lookup empties the output string instead of leaving it
    // alone.
    std::string text = "x";
    EXPECT_FALSE(reader.getProperty_String("CatchObject.Game.TotalTime", text));
    EXPECT_EQ("", text);

    // A wild count is read only up to the bound.
    ASSERT_TRUE(reader.Load(Write("wild", {{"CatchObject.ItemType.Count", "int", "2147483647"}}).c_str()));
    // The file describes no type at all, yet the list still gets one entry for each counted type
    // up to the bound. Without the bound, a count of 2147483647 would ask for that many entries.
    EXPECT_EQ(size_t(kCatchObjectMaxListCount), reader.mGame.mItemTypes.size());
}

TEST_F(CatchObjectParamReaderTest, TheSampleSeaCatchFileLoadsThroughTheReader)
{
    // This is the shared reader and not a local one, so the sample's values stay in it after the
    // test ends.
    CatchObjectParamReader& reader = CatchObjectParams::instance();
    testing::internal::CaptureStdout();
    // The result is kept in a variable so that the output capture is closed before ASSERT_TRUE can
    // leave the test.
    const bool loaded =
        reader.Load((std::string(SB_SOURCE_DIR) + "/sample/Data/Sample/MiniGames/SeaCatch/SeaCatch.xml").c_str());
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(std::string::npos, out.find("Invalid config file name")) << out;

    // The lane keys are read straight from the loaded file by their dotted names. For the
    // positions only their presence as ints is checked, not their values.
    int lanes = 0;
    EXPECT_TRUE(reader.getProperty_Int("CatchObject.Lines.Count", lanes));
    EXPECT_EQ(3, lanes);
    for (int i = 1; i <= 3; ++i) {
        int position = 0;
        EXPECT_TRUE(reader.getProperty_Int(("CatchObject.Lines.Line" + std::to_string(i) + ".Position").c_str(),
                                           position));
    }
    EXPECT_EQ(3u, reader.mGame.mRadioLines.size());
    // The expected base types in file order, from Type1 to Type5.
    const char* const bases[] = {"Normal", "Physical", "Clickable", "Clickable", "Clickable"};
    ASSERT_EQ(5u, reader.mGame.mItemTypes.size());
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(bases[i], reader.mGame.mItemTypes[i].baseType) << i;
        EXPECT_GT(reader.mGame.mItemTypes[i].frequency, 0.0f) << i;
    }
    EXPECT_EQ(40.0f, reader.mGame.mTotalTime);
    EXPECT_EQ(20.0f, reader.mGame.mFirstHalfTime);
    EXPECT_GT(reader.mGame.mGoal, 0);
    EXPECT_EQ(2u, reader.mAutoActions.size());
    // These sections are keyed by item name instead of by TypeN, so they are looked up separately
    // from the numbered list.
    for (const char* name : {"Fish", "Debris", "Treasure"}) {
        std::string visual;
        int score = 0;
        EXPECT_TRUE(reader.getProperty_Int((std::string("CatchObject.ItemType.") + name + ".Score").c_str(), score))
            << name;
    }
    std::string prename;
    EXPECT_TRUE(reader.getProperty_String("CatchObject.ItemType.Type3.PreNameInXUI", prename));
    EXPECT_EQ("Fish", prename);
    EXPECT_FALSE(reader.mGame.mSound[6].empty());
}

}  // namespace
