// The fixture of the button, check box, slider and drag tests: the widget
// skin, a "Watcher" parent that records the notifications bubbled to it, and
// pointer messages sent straight to a control.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "XuiClassTestSupport.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XuiAnim.h"
#include "xui/Core/XuiModule.h"

namespace xuitest {

struct Notified {
    uint32_t code;
    std::vector<int32_t> data;  // the words of the value notifications
};

inline std::vector<Notified> g_notified;
// A value the watcher writes over the new value of a value-changing
// notification; none when negative.
inline int32_t g_rewriteChanging = -1;

inline void WatchNotifications(_XUIOBJ*, XUIMessage* message)
{
    if (message->dwMessage != XM_NOTIFY || !message->pvData)
        return;
    XUINotify* notify = static_cast<XUINotify*>(message->pvData);
    Notified entry = {notify->dwNotify, {}};
    if (notify->dwNotify == XN_VALUE_CHANGING || notify->dwNotify == XN_VALUE_CHANGED) {
        int32_t* words = static_cast<int32_t*>(notify->pvData);
        entry.data.assign(words, words + notify->dwData / sizeof(int32_t));
        if (notify->dwNotify == XN_VALUE_CHANGING && g_rewriteChanging >= 0)
            words[1] = g_rewriteChanging;
    }
    g_notified.push_back(entry);
}

class XuiWidgetTest : public XuiSkinTest {
protected:
    void SetUp() override
    {
        XuiSkinTest::SetUp();
        ASSERT_EQ(XUI_S_OK, LoadSkin("WidgetSkin.xui", nullptr));
        Probe("Watcher")->onMessage = &WatchNotifications;
        g_notified.clear();
        g_rewriteChanging = -1;
        XuiSetMouseUser(0);
        mWatcher = Create("Watcher", "watcher");
    }

    // A control of the class under the watcher, at a place and of a size.
    _XUIOBJ* Widget(const char* className, const char* visual, float x, float y, float width, float height,
                    const char* id = "w")
    {
        _XUIOBJ* control = MakeControl(className, visual, mWatcher, id);
        if (control) {
            XuiElementSetBounds(control, width, height);
            XUIVector position = {x, y, 0.0f};
            XuiElementSetPosition(control, &position);
        }
        return control;
    }

    static XUIRESULT Pointer(_XUIOBJ* hObj, uint32_t id, float x, float y)
    {
        XUIMessageMouse mouse = {};
        mouse.x = x;
        mouse.y = y;
        return XuiSendMessageData(hObj, id, &mouse, sizeof(mouse));
    }

    static std::vector<uint32_t> Codes()
    {
        std::vector<uint32_t> codes;
        for (const Notified& n : g_notified)
            codes.push_back(n.code);
        return codes;
    }

    // Runs the animations in frames of 16 ms.
    static void Run(int frames)
    {
        for (int i = 0; i < frames; ++i)
            XuiAnimRun(16);
    }

    _XUIOBJ* mWatcher = nullptr;
};

}  // namespace xuitest
