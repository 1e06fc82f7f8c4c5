// Timers of UI objects: periodic XM_TIMER messages by object and timer id.
#pragma once

#include "xui/Core/XuiTypes.h"

namespace Xui {
// Removes every timer of the object, whichever of its parts set it;
// XUI_E_FAIL for a null handle.
XUIRESULT XuiKillAllTimer(_XUIOBJ* hObj);
}  // namespace Xui
