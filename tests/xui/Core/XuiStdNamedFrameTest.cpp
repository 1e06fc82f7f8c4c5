/*
 * Checks how a requested visual state resolves to one of a timeline's named frames, and how a
 * state name maps to its "End" name. Both lookups read global maps, which the fixture fills before
 * each test and empties afterwards. Frames builds a timeline in memory, and Find returns the name
 * of the frame chosen for a state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "xui/Core/XuiStdNamedFrame.h"
#include "xui/Core/XuiTimeline.h"

namespace {

class StdNamedFrame : public ::testing::Test {
protected:
    void SetUp() override { Xui::XuiInitStandardNamedframePrecedenceMap(); }
    void TearDown() override { Xui::XuiUninitStandardNamedframePrecedenceMap(); }

    // A timeline with one named frame per name, at frames 10, 20, ...
    void Frames(const std::vector<std::string>& names)
    {
        // The frames point into these strings, so the fixture keeps its own copy; the argument may
        // be a temporary that is gone before Find runs.
        mNames = names;
        mFrames.assign(names.size(), XUINamedFrame{});
        for (size_t i = 0; i < names.size(); ++i) {
            mFrames[i].szName = mNames[i].c_str();
            mFrames[i].nFrame = static_cast<int32_t>(10 * (i + 1));
            mFrames[i].nTargetFrame = -1;
        }
        mTimeline = XUITimeline{};
        mTimeline.pNamedFrames = mFrames.data();
        mTimeline.nNamedFrames = static_cast<uint32_t>(mFrames.size());
    }

    std::string Find(const char* state)
    {
        const XUINamedFrame* frame = Xui::XuiFindVisualNamedframe(&mTimeline, state);
        return frame ? frame->szName : "(none)";
    }

    std::vector<std::string> mNames;
    std::vector<XUINamedFrame> mFrames;
    XUITimeline mTimeline{};
};

TEST_F(StdNamedFrame, ANormalOnlyTimelineResolvesEveryTreeState)
{
    Frames({"Normal"});
    for (const auto& entry : Xui::g_FastNodeMap)
        EXPECT_EQ("Normal", Find(entry.first.c_str())) << entry.first;
    // Guards the loop above, which would pass without checking anything if the map were empty.
    EXPECT_EQ(26u, Xui::g_FastNodeMap.size());
    EXPECT_EQ("(none)", Find("NormalHover"));
    EXPECT_EQ("(none)", Find("press"));  // case-sensitive
}

TEST_F(StdNamedFrame, FallbackFollowsTheNearestAncestor)
{
    Frames({"Normal", "Focus", "NormalHover", "FocusCheck", "EndFocusCheck"});
    struct Case {
        const char* state;
        const char* expected;
    };
    // The nearest ancestor present wins: PressDisable takes Focus although Normal is there too.
    // Dropping a prefix or suffix is not the rule, as InitFocusCheckDisable ends at Normal
    // although FocusCheck exists.
    const Case cases[] = {
        {"PressDisable", "Focus"},
        {"NormalDisable", "Normal"},
        {"NormalHover", "NormalHover"},  // outside the tree but present
        {"InitFocusCheck", "FocusCheck"},
        {"InitFocusCheckDisable", "Normal"},  // through NormalCheckDisable, NormalCheck
        {"focus", "(none)"},
        {"Unknown", "(none)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Find(c.state)) << c.state;
}

TEST_F(StdNamedFrame, EndNames)
{
    EXPECT_STREQ("EndPress", Xui::XuiFindEndNameFrame("Press"));
    EXPECT_STREQ("EndNormal", Xui::XuiFindEndNameFrame("Normal"));
    EXPECT_STREQ("EndScrollMoreKillHover", Xui::XuiFindEndNameFrame("ScrollMoreKillHover"));
    EXPECT_EQ(nullptr, Xui::XuiFindEndNameFrame("Pressed"));
    // More entries than the 26 tree states, so some names have an end name without taking part in
    // the fallback.
    EXPECT_EQ(32u, Xui::g_EndNameMap.size());
}

TEST_F(StdNamedFrame, UninitEmptiesTheMaps)
{
    Xui::XuiUninitStandardNamedframePrecedenceMap();
    EXPECT_TRUE(Xui::g_FastNodeMap.empty());
    EXPECT_TRUE(Xui::g_Root.second.children.empty());
    EXPECT_EQ(nullptr, Xui::XuiFindEndNameFrame("Press"));
    // Fills the maps again so that TearDown has something to undo, and shows that init works a
    // second time.
    Xui::XuiInitStandardNamedframePrecedenceMap();
    EXPECT_EQ(6u, Xui::g_Root.second.children.size());
}

}  // namespace
