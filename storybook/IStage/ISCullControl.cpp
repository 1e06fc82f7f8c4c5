/*
 * Draws a control with its visual and children confined to its rectangle. OnCreate binds OnRender
 * to the object's render delegate; OnRender then nests an alpha level and a clip around the
 * drawing and undoes both on its way out.
 */
#include "IStage/ISCullControl.h"

#include "GERender/GLPort.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XuiRender.h"

using namespace Xui;

namespace IStage {

XUIRESULT ISCullControl::OnCreate()
{
    m_hObj->renderDelegate.Bind<ISCullControl, &ISCullControl::OnRender>(this);
    return XUI_S_OK;
}

XUIRESULT ISCullControl::OnRender(XUIMessageRender* render, int32_t& handled)
{
    XuiElement* element = XuiElementFromHandle(m_hObj);
    if (!element || !element->m_Show || !element->m_bShowState)
        return XUI_S_OK;
    element->UpdateXForm(nullptr, 0, nullptr);
    // Pushed before the ClipChildren test, so each return below has to pop it exactly once.
    GLPort::tglPushMulAlpha(element->m_Opacity);
    if (!element->m_ClipChildren) {
        GLPort::tglPopAlpha();
        return XUI_S_OK;
    }
    handled = 1;
    _XUIDC* dc = render ? static_cast<_XUIDC*>(render->hDC) : nullptr;
    XuiClipRect clip;
    // The message is already marked handled here: if the clip cannot be set up, nothing is drawn,
    // rather than drawn uncut.
    if (!XuiBeginClipRect(dc, element->m_FullXForm, element->m_Width, element->m_Height, RHI::MM_View, &clip)) {
        GLPort::tglPopAlpha();
        return XUI_S_OK;
    }
    XUIMessageRender data;
    XUIMessage message;
    _XUIOBJ* visual = nullptr;
    if (XUI_SUCCEEDED(XuiControlGetVisual(m_hObj, &visual)) && visual) {
        XuiMessageRender(&message, &data, dc, 0, element->m_BlendMode);
        XuiInvokeRender(visual, &message);
    }
    XUIRESULT hr = XUI_S_OK;
    // Children follow the visual, first to last, so later siblings are drawn over earlier ones.
    for (XuiElement* child = element->m_pFirstChild; child && XUI_SUCCEEDED(hr); child = child->m_pNext) {
        XuiMessageRender(&message, &data, dc, 0, child->m_BlendMode);
        hr = XuiInvokeRender(XuiGetOuter(child->m_hObj), &message);
    }
    // A failed child ends the drawing, but the clip and the alpha are given
    // back all the same: later drawing must not stay cut or faded.
    XuiEndClipRect(clip);
    GLPort::tglPopAlpha();
    return XUI_FAILED(hr) ? hr : XUI_S_OK;
}

}  // namespace IStage
