// "ISSlidingTouchAnim": a touch animation that also reports a horizontal
// slide of the finger (more than 10 pixels, once per touch) and the finger
// going down and up, for the page sequences' sliding event.
#pragma once
#include <sigc++/signal.h>

#include <cstdint>

#include "xui/Core/XuiObjectImplBase.h"

namespace IStage {

class ISSlidingTouchAnim : public XuiObjectImplBase<ISSlidingTouchAnim> {
public:
    static constexpr const char* kClassName = "ISSlidingTouchAnim";
    static constexpr const char* kBaseClassName = "ISTouchAnimation";

    // A slide beyond this many pixels is reported.
    static constexpr int kSlideThreshold = 10;

    // None of these marks the message handled: the touch animation part
    // still sees the pointer go down and up.
    XUIRESULT OnMouseDown(XUIMessageMouse* mouse, int32_t& handled);
    XUIRESULT OnMouseUp(XUIMessageMouse* mouse, int32_t& handled);
    XUIRESULT OnMouseMove(XUIMessageMouse* mouse, int32_t& handled);

    // 1 for a slide to the right, 0 to the left.
    sigc::signal<void, int> m_SigSlide;
    // 0 when the finger goes down, 1 when it goes up.
    sigc::signal<void, int> m_SigTouch;
    float m_fDownX = 0.0f;
    float m_fDownY = 0.0f;
    int32_t m_bPressed = 0;
    int32_t m_bSlideReported = 0;
};

}  // namespace IStage
