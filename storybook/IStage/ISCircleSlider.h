// "ISCircleSlider": a dial. Its value follows the angle of the finger around
// the control's centre, clockwise from twelve o'clock, and is committed when
// the finger lifts.
#pragma once
#include "xui/Core/XuiObjectImplBase.h"

namespace IStage {

class ISCircleSlider : public XuiObjectImplBase<ISCircleSlider> {
public:
    static constexpr const char* kClassName = "ISCircleSlider";
    static constexpr const char* kBaseClassName = "XuiSlider";

    XUIRESULT OnCreate();
    // Draws nothing and leaves the message to the slider base.
    XUIRESULT OnRender(XUIMessageRender* render, int32_t& handled);
    XUIRESULT OnMouseDown(XUIMessageMouse* mouse, int32_t& handled);
    XUIRESULT OnMouseMove(XUIMessageMouse* mouse, int32_t& handled);
    XUIRESULT OnMouseUp(XUIMessageMouse* mouse, int32_t& handled);

    // The fraction of the range at the angle of the screen point around
    // the centre: 0 just right of twelve o'clock, a quarter at three, 1.0 at
    // twelve and at the centre itself.
    float DialFraction(float x, float y);

private:
    XUIRESULT DialStep(const XUIMessageMouse* mouse, uint32_t mode);
};

}  // namespace IStage
