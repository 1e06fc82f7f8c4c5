/*
 * Turns pointer messages into two signals, one for the finger going down or up and one for a
 * horizontal slide. A press stores the start point and re-arms the slide report; moves are then
 * measured from that point until one report is sent.
 */
#include "IStage/ISSlidingTouchAnim.h"

#include "IStage/ISAnim.h"

namespace IStage {

XUIRESULT ISSlidingTouchAnim::OnMouseDown(XUIMessageMouse* mouse, int32_t&)
{
    if (mouse) {
        m_fDownX = mouse->x;
        m_fDownY = mouse->y;
    }
    m_bPressed = 1;
    m_bSlideReported = 0;
    m_SigTouch.emit(0);
    return XUI_S_OK;
}

XUIRESULT ISSlidingTouchAnim::OnMouseMove(XUIMessageMouse* mouse, int32_t&)
{
    if (!mouse || !m_bPressed || m_bSlideReported || ISAnim_IsPlaying(XuiGetOuter(m_hObj), -1))
        return XUI_S_OK;
    // The cast drops the fraction, so a move of 10.9 pixels counts as 10 and is not reported,
    // while 11 is.
    const int dx = static_cast<int>(mouse->x - m_fDownX);
    if (dx > kSlideThreshold || dx < -kSlideThreshold) {
        m_bSlideReported = 1;
        m_SigSlide.emit(dx > 0 ? 1 : 0);
    }
    return XUI_S_OK;
}

XUIRESULT ISSlidingTouchAnim::OnMouseUp(XUIMessageMouse*, int32_t&)
{
    m_bPressed = 0;
    m_SigTouch.emit(1);
    return XUI_S_OK;
}

}  // namespace IStage
