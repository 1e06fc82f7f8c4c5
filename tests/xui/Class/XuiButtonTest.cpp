#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "XuiWidgetTestSupport.h"
#include "xui/Class/XuiButtonClass.h"

namespace {

using xuitest::PlayedRange;
using xuitest::XuiWidgetTest;
using xuitest::g_notified;

class XuiButtonTest : public XuiWidgetTest {};

TEST_F(XuiButtonTest, ClicksNotifyPressAndReleaseOnlyWhenTheyCount)
{
    struct Case {
        const char* name;
        bool enabled;
        float upX;           // the release point; the button spans 10..50
        bool loseFocus;      // focus goes elsewhere between down and up
        std::vector<uint32_t> codes;
        PlayedRange played;  // the visual's range after the press
    };
    const Case cases[] = {
        {"down and up on it", true, 20.0f, false, {XN_PRESS, XN_PRESS_RELEASE}, {10, 15, 0}},
        {"up outside", true, 80.0f, false, {XN_PRESS}, {10, 15, 0}},
        {"disabled", false, 20.0f, false, {}, {20, 25, 0}},
        {"focus lost before up", true, 20.0f, true, {XN_PRESS}, {10, 15, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _XUIOBJ* button = Widget("XuiButton", "Btn", 10.0f, 10.0f, 40.0f, 20.0f, c.name);
        XuiControlSetEnable(button, c.enabled ? 1 : 0);
        g_notified.clear();
        EXPECT_EQ(XUI_S_OK, Pointer(button, XM_MOUSE_DOWN, 20.0f, 15.0f));
        EXPECT_EQ(c.played, Played(VisualOf(button)));
        if (c.loseFocus)
            XuiSendMessageData(button, XM_KILL_FOCUS, nullptr, 0);
        Pointer(button, XM_MOUSE_UP, c.upX, 15.0f);
        // The kill-focus notification stays with the button.
        EXPECT_EQ(c.codes, Codes());
    }
}

TEST_F(XuiButtonTest, DisabledButtonReturnsToItsDisabledLookWhenThePressEnds)
{
    _XUIOBJ* button = Widget("XuiButton", "Btn", 0.0f, 0.0f, 40.0f, 20.0f);
    XuiControlSetEnable(button, 0);
    Pointer(button, XM_MOUSE_DOWN, 5.0f, 5.0f);
    Run(20);
    EXPECT_EQ((PlayedRange{30, 35, 1}), Played(VisualOf(button)));

    // An enabled button rests on its last press frame.
    XuiControlSetEnable(button, 1);
    Pointer(button, XM_MOUSE_DOWN, 5.0f, 5.0f);
    Run(20);
    EXPECT_EQ((PlayedRange{10, 15, 0}), Played(VisualOf(button)));
}

TEST_F(XuiButtonTest, MissingPressFramesStillNotify)
{
    // "Drag" has neither "Press" nor "Focus": the press falls back to "Normal".
    _XUIOBJ* button = Widget("XuiButton", "Drag", 0.0f, 0.0f, 40.0f, 20.0f);
    Pointer(button, XM_MOUSE_DOWN, 5.0f, 5.0f);
    Pointer(button, XM_MOUSE_UP, 5.0f, 5.0f);
    EXPECT_EQ((std::vector<uint32_t>{XN_PRESS, XN_PRESS_RELEASE}), Codes());
    EXPECT_EQ((PlayedRange{0, 5, 0}), Played(VisualOf(button)));
}

// A release whose notice destroys the button (the activity HUD's "Stop"
// takes its own scene away) ends the press without touching the button.
TEST_F(XuiButtonTest, AReleaseThatDestroysTheButtonEndsThePressWithoutIt)
{
    static _XUIOBJ* s_destroyed;
    s_destroyed = nullptr;
    auto destroyOnRelease = [](_XUIOBJ*, XUIMessage* message) {
        XUINotify* notify = static_cast<XUINotify*>(message->pvData);
        if (message->dwMessage == XM_NOTIFY && notify && notify->dwNotify == XN_PRESS_RELEASE) {
            s_destroyed = notify->hObjSource;
            XuiDestroyObject(XuiGetOuter(notify->hObjSource));
        }
    };
    for (xuitest::ProbeClass* probe : mProbes)
        if (probe->name == "Watcher")
            probe->onMessage = destroyOnRelease;
    _XUIOBJ* button = Widget("XuiButton", "Btn", 0.0f, 0.0f, 40.0f, 20.0f);
    Pointer(button, XM_MOUSE_DOWN, 5.0f, 5.0f);
    EXPECT_EQ(XUI_S_OK, Pointer(button, XM_MOUSE_UP, 5.0f, 5.0f));
    EXPECT_NE(nullptr, s_destroyed);
}

}  // namespace
