/*
 * Turns a press on the button into a backward navigation of its layer. A pointer going down sends
 * XM_PRESS to the button's own part; the press handler then climbs the parents to the canvas,
 * takes the scene directly below it and passes that scene's layer to NavigateBack.
 */
#include "xui/Class/XuiBackButtonClass.h"

#include "xui/Class/XuiButtonClass.h"
#include "xui/Class/XuiCanvasClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Class/XuiSceneClass.h"

using namespace Xui;

XUIRESULT Xui::XuiFindTopScene(_XUIOBJ* hObj, XuiCanvas** canvas, XuiScene** scene)
{
    *canvas = nullptr;
    *scene = nullptr;
    XuiElement* element = XuiElementFromHandle(hObj);
    XuiElement* below = nullptr;
    // below trails parent by one step, so for button, inner scene, outer scene, canvas it ends on
    // the outer scene.
    for (XuiElement* parent = element ? element->m_pParent : nullptr; parent;
         below = parent, parent = parent->m_pParent) {
        XuiCanvas* found = XuiCanvasFromHandle(parent->m_hObj);
        if (!found)
            continue;
        XuiScene* top = below ? XuiSceneFromHandle(below->m_hObj) : nullptr;
        if (!top)
            return XUI_E_NO_CANVAS;
        *canvas = found;
        *scene = top;
        return XUI_S_OK;
    }
    return XUI_E_NO_CANVAS;
}

XUIRESULT XuiBackButton::OnMouseDown(XUIMessageMouse*, int32_t& handled)
{
    handled = 1;
    return XuiSendPress(m_hObj, XM_PRESS);
}

XUIRESULT XuiBackButton::OnPress(XUIMessagePress*, int32_t& handled)
{
    handled = 1;
    XuiCanvas* canvas = nullptr;
    XuiScene* top = nullptr;
    XUIRESULT hr = XuiFindTopScene(m_hObj, &canvas, &top);
    if (XUI_FAILED(hr))
        return hr;
    // A refused navigation (nothing to go back to) is no failure of the press.
    canvas->NavigateBack(top->m_nNavLayer);
    return XUI_S_OK;
}
