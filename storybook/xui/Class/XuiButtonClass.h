// A button: a control that plays its press state and tells its ancestors
// about presses (notification 1) and releases on it (notification 18).
#pragma once

#include "xui/Core/XuiObjectImplBase.h"
#include "xui/Core/XuiProperty.h"

// Data of XM_PRESS and XM_PRESS_RELEASE: the pointer user in the low byte of
// the second word.
struct XUIMessagePress {
    uint32_t reserved0;
    uint32_t dwUser;
    uint32_t reserved1;
};

struct XUIMessagePressRelease : XUIMessagePress {};

namespace Xui {

class XuiButton : public XuiObjectImplBase<XuiButton> {
public:
    static constexpr const char* kClassName = "XuiButton";
    static constexpr const char* kBaseClassName = "XuiControl";

    static const XUIElementPropDef* _GetPropDef(uint32_t* count);

    XUIRESULT OnCreate();
    XUIRESULT OnNotifyKillFocus(_XUIOBJ* source, XUINotifyFocus* data, int32_t& handled);
    XUIRESULT OnTimelineEnd(_XUIOBJ* hObj, int32_t& handled);
    XUIRESULT OnMouseDown(XUIMessageMouse* mouse, int32_t& handled);
    XUIRESULT OnMouseUp(XUIMessageMouse* mouse, int32_t& handled);
    XUIRESULT OnPress(XUIMessagePress* press, int32_t& handled);
    XUIRESULT OnPressRelease(XUIMessagePressRelease* release, int32_t& handled);

    uint32_t m_PressKey = 0;
    // Set by a pointer going down on the button; a release counts as a
    // click only while it is set.
    int32_t m_bPressed = 0;
};

// Sends XM_PRESS or XM_PRESS_RELEASE for the pointer user to that part.
XUIRESULT XuiSendPress(_XUIOBJ* hObj, uint32_t id);
// Bubbles XM_NOTIFY with the code from the part, the part as the source and
// the pointer user as the one byte of data.
XUIRESULT XuiBubblePointerNotify(_XUIOBJ* hPart, uint32_t code);

}  // namespace Xui
