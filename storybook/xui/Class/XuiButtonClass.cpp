#include "xui/Class/XuiButtonClass.h"

#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XuiFocus.h"
#include "xui/Core/XuiModule.h"
#include "xui/Core/XuiNameTable.h"

using namespace Xui;

const XUIElementPropDef* Xui::XuiButton::_GetPropDef(uint32_t* count)
{
    static XUIElementPropDef table[1];
    static bool filled = false;
    if (!filled) {
        table[0] = XuiPropDef<XuiButton>(XuiSharedPropName("PressKey"), XUI_EPT_UNSIGNED, &XuiButton::m_PressKey,
            XuiDefault_UnsignedZero(), "dialog unsigned brushflag");
        XuiSortPropDefs(table, 1);
        filled = true;
    }
    *count = 1;
    return table;
}

XUIRESULT Xui::XuiSendPress(_XUIOBJ* hObj, uint32_t id)
{
    XUIMessagePress press = {0, XuiGetMouseUser(), 0};
    return XuiSendMessageData(hObj, id, &press, sizeof(press));
}

XUIRESULT Xui::XuiBubblePointerNotify(_XUIOBJ* hPart, uint32_t code)
{
    uint8_t user = XuiGetMouseUser();
    return XuiBubbleNotify(hPart, code, hPart, 1, &user);
}

XUIRESULT XuiButton::OnCreate()
{
    m_bPressed = 0;
    return XUI_S_OK;
}

XUIRESULT XuiButton::OnNotifyKillFocus(_XUIOBJ*, XUINotifyFocus*, int32_t& handled)
{
    // A button that loses focus between down and up forgets the press.
    m_bPressed = 0;
    handled = 1;
    return XUI_S_OK;
}

XUIRESULT XuiButton::OnTimelineEnd(_XUIOBJ*, int32_t& handled)
{
    handled = 1;
    // An enabled button rests on its last press frame.
    if (!XuiControlIsEnabled(m_hObj))
        return XuiControlPlayStandardVisual(XuiGetOuter(m_hObj));
    return XUI_S_OK;
}

XUIRESULT XuiButton::OnMouseDown(XUIMessageMouse*, int32_t&)
{
    // To the outer handle, so that every class of the object sees the press.
    XuiSendPress(XuiGetOuter(m_hObj), XM_PRESS);
    m_bPressed = 1;
    return XUI_S_OK;
}

XUIRESULT XuiButton::OnMouseUp(XUIMessageMouse* mouse, int32_t& handled)
{
    handled = 1;
    // The press ends before the release is told: what the release does may
    // destroy the button (a "Stop" that takes its own scene away).
    const bool pressed = m_bPressed != 0;
    m_bPressed = 0;
    if (!pressed || !mouse)
        return XUI_S_OK;
    XUIMessageHittest hit = {mouse->x, mouse->y, 0};
    XuiSendMessageData(XuiGetOuter(m_hObj), XM_HITTEST, &hit, sizeof(hit));
    // Only this part and its bases: derived classes do not see it.
    return hit.bHit ? XuiSendPress(m_hObj, XM_PRESS_RELEASE) : XUI_S_OK;
}

XUIRESULT XuiButton::OnPress(XUIMessagePress*, int32_t& handled)
{
    handled = 1;
    _XUIOBJ* outer = XuiGetOuter(m_hObj);
    if (!XuiControlIsEnabled(m_hObj)) {
        XuiControlPlayVisualRange(outer, "PressDisable", nullptr, "EndPressDisable");
        return XUI_S_OK;
    }
    XuiControlPlayVisualRange(outer, "Press", nullptr, "EndPress");
    return XuiBubblePointerNotify(m_hObj, XN_PRESS);
}

XUIRESULT XuiButton::OnPressRelease(XUIMessagePressRelease*, int32_t& handled)
{
    handled = 1;
    if (!XuiControlIsEnabled(m_hObj))
        return XUI_S_OK;
    return XuiBubblePointerNotify(m_hObj, XN_PRESS_RELEASE);
}
