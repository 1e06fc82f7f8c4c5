/*
 * Bubbles press and release notifications as the finger goes down and up, and sends itself a mouse
 * move on a press.
 */
#include "IStage/ISNotifiableSlider.h"

#include <cmath>

#include "xui/Class/XuiButtonClass.h"

using namespace Xui;

namespace IStage {

XUIRESULT ISNotifiableSlider::OnMouseDown(XUIMessageMouse* mouse, int32_t& handled)
{
    handled = 1;
    // Bubbled before the move below, so parents hear of the press before the slider moves.
    const XUIRESULT hr = XuiBubblePointerNotify(m_hObj, XN_PRESS);
    if (mouse) {
        // The slider base moves to the whole pixel under the finger.
        XUIMessageMouse move = *mouse;
        move.x = std::trunc(mouse->x);
        move.y = std::trunc(mouse->y);
        XuiSendMessageData(m_hObj, XM_MOUSE_MOVE, &move, sizeof(move));
    }
    return hr;
}

XUIRESULT ISNotifiableSlider::OnMouseUp(XUIMessageMouse*, int32_t& handled)
{
    handled = 1;
    return XuiBubblePointerNotify(m_hObj, XN_PRESS_RELEASE);
}

}  // namespace IStage
