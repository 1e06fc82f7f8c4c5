// A scene of numbered tabs, one shown at a time: switching from one tab to
// another plays the timeline range named after the two numbers ("1To2" to
// "1To2End"), and the left and right keys switch to the neighbouring tab.
#pragma once

#include <cstdint>

#include "xui/Core/XuiObjectImplBase.h"
#include "xui/Core/XuiProperty.h"

namespace Xui {

class XuiTabScene : public XuiObjectImplBase<XuiTabScene> {
public:
    static constexpr const char* kClassName = "XuiTabScene";
    static constexpr const char* kBaseClassName = "XuiScene";

    static const XUIElementPropDef* _GetPropDef(uint32_t* count);

    XUIRESULT OnCreate();
    XUIRESULT OnRender(XUIMessageRender* render, int32_t& handled);
    XUIRESULT OnKeyDown(XUIMessageInput* input, int32_t& handled);

    int32_t m_Wrap = 0;
    // A switch may start while the timeline still plays.
    int32_t m_UserInterrupt = 0;
    int32_t m_VerticalTabs = 0;
    int32_t m_NoAutoHide = 0;
    uint32_t m_TabCount = 2;
    uint32_t m_DefaultTab = 1;
    // Counted from 1.
    uint32_t m_nCurrentTab = 1;
    int32_t m_bTabbingEnabled = 1;
};

// The tab scene instance of any object whose class chain holds XuiTabScene, or null.
XuiTabScene* XuiTabSceneFromHandle(_XUIOBJ* hObj);

}  // namespace Xui

// The tab functions answer 0x8030000a (or 0) for an object that is not a
// tab scene.
uint32_t XuiTabSceneGetCurrentTab(_XUIOBJ* hTabScene);
uint32_t XuiTabSceneGetCount(_XUIOBJ* hTabScene);
int32_t XuiTabSceneCanUserTab(_XUIOBJ* hTabScene);
XUIRESULT XuiTabSceneEnableTabbing(_XUIOBJ* hTabScene, int32_t enable);
// Switches from the current tab to tab; the number is not checked.
XUIRESULT XuiTabSceneGoto(_XUIOBJ* hTabScene, uint32_t tab);
// To the previous or next tab; nothing at the first or the last (no wrap).
XUIRESULT XuiTabSceneGotoPrev(_XUIOBJ* hTabScene);
XUIRESULT XuiTabSceneGotoNext(_XUIOBJ* hTabScene);
// Plays "<from>To<to>" to "<from>To<to>End" when the timeline has both
// frames, and makes to the current tab. Nothing happens while tabbing is
// off, or while the timeline still plays unless UserInterrupt is set.
XUIRESULT XuiSwitchTab(_XUIOBJ* hTabScene, uint32_t from, uint32_t to);
