#include "xui/Core/XuiTimer.h"

// No timer can be set yet, so there is nothing to remove.
XUIRESULT Xui::XuiKillAllTimer(_XUIOBJ* hObj)
{
    return hObj ? XUI_S_OK : XUI_E_FAIL;
}
