/*
 * Drives check boxes, radio buttons and groups through messages, then reads back the check state
 * and the frame range their visual was last told to play. A click starts a range and Run advances
 * it; a check box settles in its new state only once that range has ended, so the tests look both
 * during and after the animation. The last test renders a group whose children have a counting
 * render delegate, and compares how often and in which order they were reached.
 */
#include <gtest/gtest.h>

#include <vector>

#include "XuiWidgetTestSupport.h"
#include "xui/Class/XuiCheckboxClass.h"
#include "xui/Class/XuiGroupClass.h"
#include "xui/Class/XuiRadioButtonClass.h"

namespace {

using xuitest::PlayedRange;
using xuitest::XuiWidgetTest;
using xuitest::g_notified;

class XuiCheckboxTest : public XuiWidgetTest {
protected:
    static int32_t CheckState(_XUIOBJ* hObj)
    {
        // Stays -1 if no handler writes a state, so an unanswered message cannot pass for the 0 or
        // 1 the radio button test expects.
        int32_t state = -1;
        XuiSendMessageData(hObj, XM_GET_CHECK_STATE, &state, sizeof(state));
        return state;
    }

    static void SetCheck(_XUIOBJ* hObj, int32_t checked)
    {
        XuiSendMessageData(hObj, XM_SET_CHECK_STATE, &checked, sizeof(checked));
    }

    // Only the press is sent, with no release after it: mouse down alone has to start the change.
    static void Click(_XUIOBJ* hObj) { Pointer(hObj, XM_MOUSE_DOWN, 1.0f, 1.0f); }

    _XUIOBJ* Box() { return Widget("XuiCheckbox", "Box", 0.0f, 0.0f, 20.0f, 20.0f); }
};

TEST_F(XuiCheckboxTest, ClicksCheckAndUncheckThroughTheAnimationAndIgnoreClicksDuringIt)
{
    _XUIOBJ* box = Box();
    Click(box);
    // The fields are start frame, end frame and loop, so this is frames 20 to 25 played once.
    // Run(1) leaves that range unfinished, while Run(20) is enough to end it.
    EXPECT_EQ((PlayedRange{20, 25, 0}), Played(VisualOf(box)));
    Run(1);
    EXPECT_EQ(Xui::XuiCheckbox::kChecking, CheckState(box));
    // A second quick click arrives while the check plays: ignored.
    Click(box);
    Run(20);
    EXPECT_EQ(Xui::XuiCheckbox::kChecked, CheckState(box));

    Click(box);
    EXPECT_EQ((PlayedRange{10, 15, 0}), Played(VisualOf(box)));
    Run(20);
    EXPECT_EQ(Xui::XuiCheckbox::kUnchecked, CheckState(box));
}

TEST_F(XuiCheckboxTest, CheckFromCodePlaysTheRangeButKeepsTheState)
{
    _XUIOBJ* box = Box();
    SetCheck(box, 1);
    EXPECT_EQ((PlayedRange{20, 25, 0}), Played(VisualOf(box)));
    Run(20);
    EXPECT_EQ(Xui::XuiCheckbox::kUnchecked, CheckState(box));
}

TEST_F(XuiCheckboxTest, DisabledBoxesShowThePressButDoNotChange)
{
    _XUIOBJ* box = Box();
    Click(box);
    Run(20);
    // The rest needs a checked box: an enabled one would answer the next click with the uncheck
    // range 10 to 15, whereas the disabled one plays 20 to 25 and stays checked.
    ASSERT_EQ(Xui::XuiCheckbox::kChecked, CheckState(box));
    // Disabling a checked box shows the control's disabled state.
    XuiControlSetEnable(box, 0);
    EXPECT_EQ((PlayedRange{40, 45, 1}), Played(VisualOf(box)));
    Click(box);
    EXPECT_EQ((PlayedRange{20, 25, 0}), Played(VisualOf(box)));
    Run(20);
    EXPECT_EQ(Xui::XuiCheckbox::kChecked, CheckState(box));
}

TEST_F(XuiCheckboxTest, FocusChangeDuringTheAnimationRestsWhenItEnds)
{
    _XUIOBJ* box = Box();
    Click(box);
    Run(1);
    XUIMessagePlayVisual focus = {1, 0, 0, 0};
    XuiSendMessageData(box, XM_PLAY_VISUAL, &focus, sizeof(focus));
    // Played gives the last range requested, so an unchanged 20 to 25 shows that the focus message
    // did not replace the running check. The range 30 to 35 follows only when it ends.
    EXPECT_EQ((PlayedRange{20, 25, 0}), Played(VisualOf(box)));
    Run(20);
    EXPECT_EQ(Xui::XuiCheckbox::kChecked, CheckState(box));
    EXPECT_EQ((PlayedRange{30, 35, 0}), Played(VisualOf(box)));
}

TEST_F(XuiCheckboxTest, CheckingARadioButtonUnchecksItsGroupSiblingsOnly)
{
    _XUIOBJ* group = Widget("XuiRadioGroup", "<no visual>", 0.0f, 0.0f, 100.0f, 20.0f, "group");
    _XUIOBJ* plain = Widget("XuiControl", "<no visual>", 0.0f, 40.0f, 100.0f, 20.0f, "plain");
    std::vector<_XUIOBJ*> grouped, loose;
    // Both pairs use the same ids and visual; only the parent's class differs, so that alone must
    // decide whether siblings are unchecked.
    for (const char* id : {"a", "b"}) {
        grouped.push_back(MakeControl("XuiRadioButton", "Box", group, id));
        loose.push_back(MakeControl("XuiRadioButton", "Box", plain, id));
    }
    for (std::vector<_XUIOBJ*>* buttons : {&grouped, &loose}) {
        Click((*buttons)[0]);
        Click((*buttons)[1]);
    }
    EXPECT_EQ(0, CheckState(grouped[0]));
    EXPECT_EQ((PlayedRange{10, 15, 0}), Played(VisualOf(grouped[0])));
    EXPECT_EQ(1, CheckState(grouped[1]));
    EXPECT_EQ(1, CheckState(loose[0]));
    EXPECT_EQ(1, CheckState(loose[1]));
    // The counter is static and shared by all radio buttons, so a leftover value would carry over
    // into later clicks.
    EXPECT_EQ(0, Xui::XuiRadioButton::recursion);

    // When the check range ends the click is reported as a press release.
    g_notified.clear();
    Run(20);
    // Three reports from four buttons: grouped[0] was switched to its uncheck range and sends
    // none.
    EXPECT_EQ((std::vector<uint32_t>{XN_PRESS_RELEASE, XN_PRESS_RELEASE, XN_PRESS_RELEASE}), Codes());
}

// Counts the renders that reach the children of the group test.
int g_childRenders = 0;
std::vector<uint32_t> g_childBlendModes;

XUIRESULT CountRender(void*, XUIMessageRender* render, int32_t& handled)
{
    ++g_childRenders;
    // 99 marks a call without render data, a value neither child uses as its blend mode.
    g_childBlendModes.push_back(render ? render->nBlendMode : 99);
    handled = 1;
    return XUI_S_OK;
}

TEST_F(XuiCheckboxTest, GroupDrawsItsChildrenUnlessInvisibleAndWantsNoFocus)
{
    Probe("Drawn");
    _XUIOBJ* group = Create("XuiGroup", "g");
    XuiElementSetBounds(group, 100.0f, 100.0f);
    // Different blend modes identify the children, so the recorded 3, 5 proves the drawing order
    // as well as the count.
    for (uint32_t blend : {3u, 5u}) {
        _XUIOBJ* child = Create("Drawn", "child");
        XuiElementSetBounds(child, 10.0f, 10.0f);
        XuiElementSetBlendMode(child, blend);
        XuiRenderDelegate count = {nullptr, &CountRender};
        XuiSetRenderDelegate(child, &count);
        Link(group, child);
    }
    XUIMessageRender data;
    XUIMessage message;
    XuiMessageRender(&message, &data, nullptr, 0, 0);
    g_childRenders = 0;
    g_childBlendModes.clear();
    EXPECT_EQ(XUI_S_OK, XuiInvokeRender(group, &message));
    EXPECT_EQ(2, g_childRenders);
    EXPECT_EQ((std::vector<uint32_t>{3, 5}), g_childBlendModes);

    XuiElementSetOpacity(group, 0.0f);
    g_childRenders = 0;
    XuiMessageRender(&message, &data, nullptr, 0, 0);
    EXPECT_EQ(XUI_S_OK, XuiInvokeRender(group, &message));
    EXPECT_EQ(0, g_childRenders);

    // Starts at 1 so that the 0 expected below can only come from the group's own answer.
    int32_t want = 1;
    EXPECT_EQ(XUI_S_OK, XuiSendMessageData(group, XM_WANT_FOCUS, &want, sizeof(want)));
    EXPECT_EQ(0, want);
}

}  // namespace
