// Small control queries the HUD scenes share.
#pragma once
#include <string>

#include "xui/Class/XuiElementClass.h"

namespace HUDControls {

// The control's id, "" when it has none or cannot be read.
inline std::string IdOf(_XUIOBJ* control)
{
    const char* id = nullptr;
    if (!control || XUI_FAILED(XuiElementGetId(control, &id)) || !id)
        return std::string();
    return id;
}

// The control's show state; false for a missing control.
inline bool IsShown(_XUIOBJ* control)
{
    int32_t shown = 0;
    if (!control || XUI_FAILED(XuiSendMessageData(control, XM_GET_SHOW_STATE, &shown, sizeof(shown))))
        return false;
    return shown != 0;
}

// The HUD scenes never take the focus themselves.
inline XUIRESULT RefuseFocus(int32_t* want, int32_t& handled)
{
    if (want)
        *want = 0;
    handled = 1;
    return XUI_S_OK;
}

}  // namespace HUDControls
