/*
 * These tests switch the tabs of a tab scene by function and by key, then check the current tab
 * and the frame range its timeline plays. A switch sets the tab number at once and starts the
 * range for that pair of tabs, if there is one. While a range plays, further switches are ignored
 * unless m_UserInterrupt is set, so tests that make several switches let the timeline settle in
 * between. The fixture loads Tabs.xui, a scene with three tabs.
 */
#include <gtest/gtest.h>

#include <string>

#include "XuiNavigationTestSupport.h"
#include "xui/Class/XuiTabSceneClass.h"
#include "xui/Core/XuiTimeline.h"

using namespace xuitest;

namespace {

class XuiTabSceneTest : public XuiNavigationTest {
protected:
    void SetUp() override
    {
        XuiNavigationTest::SetUp();
        _XUIOBJ* host = Load("Tabs.xui");
        ASSERT_NE(nullptr, host);
        mRoots.push_back(host);
        mTabs = Child(host, "Tabs");
        ASSERT_NE(nullptr, mTabs);
    }

    static Xui::XuiTabScene* T(_XUIOBJ* hObj) { return Xui::XuiTabSceneFromHandle(hObj); }

    XUITimeline* Timeline()
    {
        XUITimeline* timeline = nullptr;
        XuiElementGetTimeline(mTabs, &timeline);
        return timeline;
    }

    bool Playing() { return !XUITimeline_IsStopped(Timeline()); }

    // Runs the animation until the timeline stops. The limit of 100 steps keeps a timeline that
    // never stops from hanging the test.
    void Settle()
    {
        for (int n = 0; n < 100 && Playing(); ++n)
            XuiAnimRun(16);
    }

    // Where the strip's range last started and ends.
    std::pair<int32_t, int32_t> Range() { return {Timeline()->ctl.nStartFrame, Timeline()->ctl.nEndFrame}; }

    XUIRESULT Key(uint32_t code, int32_t* handled)
    {
        XUIMessageInput input = {code, code & 0xFF, 0, 0};
        XUIMessage message;
        // The message is initialised first and given its data afterwards. The input lives on this
        // stack frame, which is enough because the send returns only after the message was
        // handled.
        XuiMessage(&message, XM_KEY_DOWN);
        message.cbData = sizeof(input);
        message.pvData = &input;
        XUIRESULT hr = XuiSendMessage(mTabs, &message);
        *handled = message.bHandled;
        return hr;
    }

    _XUIOBJ* mTabs = nullptr;
};

TEST_F(XuiTabSceneTest, StartsAtTheDefaultTabWithTabbingOn)
{
    _XUIOBJ* plain = Create("XuiTabScene", "plain");
    EXPECT_EQ(1u, XuiTabSceneGetCurrentTab(plain));
    // Two tabs is the count of a scene with no data of its own; the loaded one below has three.
    EXPECT_EQ(2u, XuiTabSceneGetCount(plain));
    EXPECT_EQ(1, XuiTabSceneCanUserTab(plain));
    EXPECT_EQ(3u, XuiTabSceneGetCount(mTabs));

    // Other objects are refused.
    _XUIOBJ* scene = Create("XuiScene", "scene");
    EXPECT_EQ(XUI_E_INVALID_OBJECT, XuiSwitchTab(scene, 1, 2));
    EXPECT_EQ(XUI_E_INVALID_OBJECT, XuiTabSceneGotoNext(scene));
    // Tabs count from 1, so 0 cannot be mistaken for a real tab.
    EXPECT_EQ(0u, XuiTabSceneGetCurrentTab(scene));
}

TEST_F(XuiTabSceneTest, NeighbouringTabsStopAtBothEnds)
{
    // Each move has a range of its own: going back from 3 to 2 plays 40..50, not 20..30 in
    // reverse.
    struct Step {
        XUIRESULT (*go)(_XUIOBJ*);
        uint32_t tab;                  // the current tab afterwards
        std::pair<int32_t, int32_t> range;  // the range played, {-1, -1} for none
    };
    const Step steps[] = {
        {&XuiTabSceneGotoPrev, 1, {-1, -1}},
        {&XuiTabSceneGotoNext, 2, {0, 10}},
        {&XuiTabSceneGotoNext, 3, {20, 30}},
        // The last tab: next does nothing, whatever Wrap says.
        {&XuiTabSceneGotoNext, 3, {-1, -1}},
        {&XuiTabSceneGotoPrev, 2, {40, 50}},
        {&XuiTabSceneGotoPrev, 1, {60, 70}},
        {&XuiTabSceneGotoPrev, 1, {-1, -1}},
    };
    // Wrap is switched on to show that it has no effect at either end.
    T(mTabs)->m_Wrap = 1;
    int n = 0;
    for (const Step& s : steps) {
        // The timeline keeps its last range after stopping. Overwriting it with -1 tells a call
        // that started nothing from one that played the same range.
        Timeline()->ctl.nStartFrame = Timeline()->ctl.nEndFrame = -1;
        EXPECT_EQ(XUI_S_OK, s.go(mTabs)) << n;
        EXPECT_EQ(s.tab, XuiTabSceneGetCurrentTab(mTabs)) << n;
        EXPECT_EQ(s.range, Range()) << n;
        // Without this the next switch would meet a running one and be ignored.
        Settle();
        ++n;
    }
}

TEST_F(XuiTabSceneTest, SwitchDuringASwitchWaitsUnlessUserInterrupt)
{
    ASSERT_EQ(XUI_S_OK, XuiTabSceneGotoNext(mTabs));
    XuiAnimRun(16);
    ASSERT_TRUE(Playing());
    // The call still returns XUI_S_OK, so only the unchanged tab and range show that it did
    // nothing.
    EXPECT_EQ(XUI_S_OK, XuiTabSceneGotoNext(mTabs));
    EXPECT_EQ(2u, XuiTabSceneGetCurrentTab(mTabs));
    EXPECT_EQ(std::make_pair(0, 10), Range());

    T(mTabs)->m_UserInterrupt = 1;
    // Now the running range is cut short, and 20..30 starts at once.
    EXPECT_EQ(XUI_S_OK, XuiTabSceneGotoNext(mTabs));
    EXPECT_EQ(3u, XuiTabSceneGetCurrentTab(mTabs));
    EXPECT_EQ(std::make_pair(20, 30), Range());
    Settle();
    // The strip ends where the range ends.
    XUIVector at = {};
    XuiElementGetPosition(Child(mTabs, "strip"), &at);
    EXPECT_FLOAT_EQ(-960.0f, at.x);
}

TEST_F(XuiTabSceneTest, TabsWithoutARangeBetweenThemOnlyChangeTheCurrentTab)
{
    // From 1 straight to 3 there is no range, so the number changes and nothing moves.
    EXPECT_EQ(XUI_S_OK, XuiTabSceneGoto(mTabs, 3));
    EXPECT_EQ(3u, XuiTabSceneGetCurrentTab(mTabs));
    EXPECT_FALSE(Playing());
    // Nor is the number checked.
    EXPECT_EQ(XUI_S_OK, XuiSwitchTab(mTabs, 3, 7));
    EXPECT_EQ(7u, XuiTabSceneGetCurrentTab(mTabs));
    EXPECT_FALSE(Playing());
}

TEST_F(XuiTabSceneTest, DisabledTabbingIgnoresEverySwitch)
{
    EXPECT_EQ(XUI_S_OK, XuiTabSceneEnableTabbing(mTabs, 0));
    EXPECT_EQ(0, XuiTabSceneCanUserTab(mTabs));
    int32_t handled = 0;
    XuiTabSceneGotoNext(mTabs);
    XuiTabSceneGoto(mTabs, 3);
    XuiSwitchTab(mTabs, 1, 2);
    Key(4, &handled);
    EXPECT_EQ(1u, XuiTabSceneGetCurrentTab(mTabs));
    EXPECT_FALSE(Playing());
    // One step after tabbing is back leads to tab 2, so the earlier calls were dropped and not
    // kept for later.
    XuiTabSceneEnableTabbing(mTabs, 1);
    XuiTabSceneGotoNext(mTabs);
    EXPECT_EQ(2u, XuiTabSceneGetCurrentTab(mTabs));
}

TEST_F(XuiTabSceneTest, RightAndLeftKeysSwitchAndEveryKeyStopsThere)
{
    struct Case {
        uint32_t code;
        uint32_t tab;
    };
    // Right, right (the last tab), left, then keys that do nothing.
    const Case cases[] = {{4, 2}, {4, 3}, {4, 3}, {3, 2}, {2, 2}, {1, 2}, {16, 2}};
    // Code 4 goes to the next tab and 3 to the previous one. The third press of 4 finds the last
    // tab and stays at 3.
    for (const Case& c : cases) {
        Settle();
        int32_t handled = 0;
        EXPECT_EQ(XUI_S_OK, Key(c.code, &handled)) << c.code;
        // Handled is set even for keys that switch nothing, so no key press travels on from the
        // tab scene.
        EXPECT_EQ(1, handled) << c.code;
        EXPECT_EQ(c.tab, XuiTabSceneGetCurrentTab(mTabs)) << c.code;
    }
}

TEST_F(XuiTabSceneTest, HiddenOrClearTabSceneDrawsNothing)
{
    struct Case {
        int32_t show;
        int32_t showState;
        float opacity;
        int32_t handled;
    };
    // Either show flag at 0, or an opacity of 0, marks the render message as handled, which ends
    // the drawing there. Half opacity still lets it through.
    const Case cases[] = {{1, 1, 1.0f, 0}, {0, 1, 1.0f, 1}, {1, 0, 1.0f, 1}, {1, 1, 0.0f, 1}, {1, 1, 0.5f, 0}};
    Xui::XuiElement* element = Xui::XuiElementFromHandle(mTabs);
    for (const Case& c : cases) {
        element->m_Show = c.show;
        element->m_bShowState = c.showState;
        element->m_Opacity = c.opacity;
        XUIMessageRender data;
        XUIMessage message;
        XuiMessageRender(&message, &data, nullptr, 0xFFFFFFFFu, 0);
        int32_t handled = 0;
        // Called directly and not through a message send, so handled holds only what OnRender
        // itself set.
        EXPECT_EQ(XUI_S_OK, T(mTabs)->OnRender(&data, handled));
        EXPECT_EQ(c.handled, handled) << c.show << c.showState << c.opacity;
    }
}

}  // namespace
