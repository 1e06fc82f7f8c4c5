/*
 * Turns a finger position into a slider value by its angle around the control's centre. The three
 * mouse handlers pass their point through DialStep to DialFraction, and the fraction goes to the
 * slider part's ChangeValue. Down and move report a changing value, up reports the final one and
 * then commits it.
 */
#include "IStage/ISCircleSlider.h"

#include <algorithm>
#include <cmath>

#include "GEBase/Math/tTrigonometry.h"
#include "GEBase/Math/ttyper.h"
#include "IStage/ISObjectCast.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Class/XuiSliderClass.h"

using namespace Xui;

namespace IStage {

namespace {

// Closer to the centre than this the finger has no direction.
constexpr float kCentreDistance = 1e-4f;

}  // namespace

XUIRESULT ISCircleSlider::OnCreate()
{
    m_hObj->renderDelegate.Bind<ISCircleSlider, &ISCircleSlider::OnRender>(this);
    return XUI_S_OK;
}

XUIRESULT ISCircleSlider::OnRender(XUIMessageRender*, int32_t&)
{
    return XUI_S_OK;
}

float ISCircleSlider::DialFraction(float x, float y)
{
    XuiElement* element = XuiElementFromHandle(m_hObj);
    if (!element)
        return 1.0f;
    // The transform has to be current before the screen point is taken into local space.
    element->UpdateXForm(nullptr, 0, nullptr);
    float qx = 0.0f, qy = 0.0f;
    XuiElement_GetLocalHotPoint(element, x, y, &qx, &qy);
    // An element that answers no bounds counts as 0 x 0.
    XUIMessageGetBounds bounds = {0.0f, 0.0f};
    if (XUI_FAILED(XuiSendMessageData(m_hObj, XM_GET_BOUNDS, &bounds, sizeof(bounds))))
        bounds = {0.0f, 0.0f};
    const float dx = qx - bounds.width / 2.0f, dy = qy - bounds.height / 2.0f;
    const float length = std::sqrt(dx * dx + dy * dy);
    // Written as a negated test so that a NaN length also ends here.
    if (!(length >= kCentreDistance))
        return 1.0f;
    // The angle from "up" (local y grows downwards), 0 to pi.
    const float up = std::clamp(-dy / length, -1.0f, 1.0f);
    const float a = tMath::tACos(up);
    const float turn = 2.0f * ttyper<float>::Pi;
    // The arc cosine cannot tell left from right, so the sign of dx decides. Three o'clock has a =
    // pi/2 and gives 0.25; nine has the same angle and gives 0.25 + 0.5 = 0.75. Six has dx = 0 and
    // a = pi, which gives 0.5.
    return dx / length > 0.0f ? a / turn : (ttyper<float>::Pi - a) / turn + 0.5f;
}

XUIRESULT ISCircleSlider::DialStep(const XUIMessageMouse* mouse, uint32_t mode)
{
    XuiSlider* slider = ISObjectCast<XuiSlider>(m_hObj);
    if (!slider || !mouse)
        return XUI_S_OK;
    return slider->ChangeValue(DialFraction(mouse->x, mouse->y), mode);
}

XUIRESULT ISCircleSlider::OnMouseDown(XUIMessageMouse* mouse, int32_t& handled)
{
    handled = 1;
    if (XuiSlider* slider = ISObjectCast<XuiSlider>(m_hObj)) {
        slider->m_bDragging = 1;
        // The drag starts from the committed value, so this must come before the first step.
        slider->m_nCurrent = slider->m_Value;
    }
    return DialStep(mouse, XuiSlider::kChanging);
}

XUIRESULT ISCircleSlider::OnMouseMove(XUIMessageMouse* mouse, int32_t& handled)
{
    handled = 1;
    return DialStep(mouse, XuiSlider::kChanging);
}

XUIRESULT ISCircleSlider::OnMouseUp(XUIMessageMouse* mouse, int32_t& handled)
{
    handled = 1;
    XuiSlider* slider = ISObjectCast<XuiSlider>(m_hObj);
    if (slider)
        slider->m_bDragging = 0;
    const XUIRESULT hr = DialStep(mouse, XuiSlider::kChanged);
    // The commit follows the last step, so it takes the value that step left in m_nCurrent.
    if (slider)
        slider->m_Value = slider->m_nCurrent;
    return hr;
}

}  // namespace IStage
