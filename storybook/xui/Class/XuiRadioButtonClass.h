// A radio button: a control that is checked or not. Checking one unchecks
// the other radio buttons of its radio group; a click ends, once the check
// range has played, in the press-release notification.
#pragma once

#include "xui/Core/XuiObjectImplBase.h"

struct XUIMessagePlayVisual;
struct XUIMessagePressRelease;

namespace Xui {

class XuiRadioButton : public XuiObjectImplBase<XuiRadioButton> {
public:
    static constexpr const char* kClassName = "XuiRadioButton";
    static constexpr const char* kBaseClassName = "XuiControl";

    XUIRESULT OnCreate();
    XUIRESULT OnTimelineEnd(_XUIOBJ* hObj, int32_t& handled);
    XUIRESULT OnTimelineStart(_XUIOBJ* hObj, int32_t& handled);
    XUIRESULT OnMouseDown(XUIMessageMouse* mouse, int32_t& handled);
    XUIRESULT OnGetCheckState(int32_t* state, int32_t& handled);
    XUIRESULT OnSetCheckState(int32_t checked, int32_t& handled);
    XUIRESULT OnPlayVisual(XUIMessagePlayVisual* play, int32_t& handled);
    XUIRESULT OnPressRelease(XUIMessagePressRelease* release, int32_t& handled);

    // Non-zero while a button unchecks its siblings: they do not run the
    // exclusivity themselves. One value for the whole process.
    static int recursion;

    int32_t m_nChecked = 0;
    uint8_t m_bReserved = 0;
    uint8_t m_bPressPending = 0;

private:
    void PlayCheckRange(int32_t checked);
};

}  // namespace Xui
