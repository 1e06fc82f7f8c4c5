#include "xui/Class/XuiRadioGroupClass.h"

using namespace Xui;

XUIRESULT XuiRadioGroup::OnMouseDown(XUIMessageMouse*, int32_t& handled)
{
    handled = 1;
    // Asks for the object that takes the press; no built-in class answers.
    _XUIOBJ* target = nullptr;
    XuiSendMessageData(m_hObj, XM_GET_PRESS_TARGET, &target, sizeof(target));
    if (!target)
        return XUI_S_OK;
    XUIMessage message;
    XuiMessage(&message, XM_MOUSE_DOWN);
    return XuiSendMessage(target, &message);
}
