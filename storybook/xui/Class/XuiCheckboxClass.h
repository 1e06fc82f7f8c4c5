// A check box: a control whose checked state changes through animated
// transitions. A click starts the check (or uncheck) range of its visual; the
// state moves on when the visual reports the range's start and end.
#pragma once

#include "xui/Core/XuiObjectImplBase.h"

struct XUIMessagePlayVisual;

namespace Xui {

class XuiCheckbox : public XuiObjectImplBase<XuiCheckbox> {
public:
    static constexpr const char* kClassName = "XuiCheckbox";
    static constexpr const char* kBaseClassName = "XuiControl";

    enum : int32_t { kUnchecked = 0, kChecking = 1, kChecked = 2, kUnchecking = 3 };

    XUIRESULT OnCreate();
    XUIRESULT OnTimelineEnd(_XUIOBJ* hObj, int32_t& handled);
    XUIRESULT OnTimelineStart(_XUIOBJ* hObj, int32_t& handled);
    XUIRESULT OnMouseDown(XUIMessageMouse* mouse, int32_t& handled);
    XUIRESULT OnGetCheckState(int32_t* state, int32_t& handled);
    XUIRESULT OnSetCheckState(int32_t checked, int32_t& handled);
    XUIRESULT OnPlayVisual(XUIMessagePlayVisual* play, int32_t& handled);

    int32_t m_nState = kUnchecked;
    // Lets timeline events move the state on.
    uint8_t m_bAnimating = 0;
    // Asks for the resting state once the running range ends.
    uint8_t m_bPending = 0;

private:
    void Advance();
    // Plays a range of the visual once.
    void Play(const char* name, const char* endName);
};

}  // namespace Xui
