/*
 * Renders a subtree as one unit and spreads key input through it. OnCreate binds OnRender as the
 * object's render delegate, and OnRender sends a fresh render message to one child after another
 * in sibling order. Both key handlers use the same hand-out function, whose last argument is 1 for
 * down and 0 for up.
 */
#include "xui/Class/XuiGroupClass.h"

#include "GEBase/Math/FloatHack.h"
#include "GEBase/Math/ttyper.h"
#include "GERender/GLPort.h"
#include "xui/Class/XuiElementClass.h"

using namespace Xui;

XUIRESULT XuiGroup::OnCreate()
{
    m_hObj->renderDelegate.Bind<XuiGroup, &XuiGroup::OnRender>(this);
    return XUI_S_OK;
}

XUIRESULT XuiGroup::OnRender(XUIMessageRender* render, int32_t& handled)
{
    handled = 1;
    XuiElement* element = XuiElementFromHandle(m_hObj);
    if (!element || !element->m_Show || !element->m_bShowState ||
        FloatHack::LessThan(FloatHack::FastAbs(element->m_Opacity), ttyper<float>::Epsilon))
        return XUI_S_OK;
    element->UpdateXForm(nullptr, 0, nullptr);
    if (!XuiIsElementVisible(render, m_hObj))
        return XUI_S_OK;
    // Nothing returns between this push and the pop below: a failing child breaks out of the loop,
    // so the alpha stack stays balanced and the failure is still reported.
    GLPort::tglPushMulAlpha(element->m_Opacity);
    XUIRESULT hr = XUI_S_OK;
    for (XuiElement* child = element->m_pFirstChild; child; child = child->m_pNext) {
        XUIMessageRender childRender;
        XUIMessage message;
        XuiMessageRender(&message, &childRender, render ? render->hDC : nullptr, 0, child->m_BlendMode);
        hr = XuiInvokeRender(XuiGetOuter(child->m_hObj), &message);
        if (XUI_FAILED(hr))
            break;
    }
    GLPort::tglPopAlpha();
    return hr;
}

XUIRESULT XuiGroup::OnWantFocus(int32_t* want, int32_t& handled)
{
    if (want)
        *want = 0;
    handled = 1;
    return XUI_S_OK;
}

XUIRESULT XuiGroup::OnKeyDown(XUIMessageInput* input, int32_t& handled)
{
    handled = 1;
    return XuiHandOutInputKeyMessage(XuiGetOuter(m_hObj), input, 1);
}

XUIRESULT XuiGroup::OnKeyUp(XUIMessageInput* input, int32_t& handled)
{
    handled = 1;
    return XuiHandOutInputKeyMessage(XuiGetOuter(m_hObj), input, 0);
}
