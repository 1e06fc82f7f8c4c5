// Timers of UI objects: periodic XM_TIMER messages by object and timer id.
// The module runs them once per frame; a timer fires at most once per run and
// the time beyond its period is dropped.
#pragma once

#include <cstdint>

#include "xui/Core/XuiTypes.h"

// Adds the timer; XUI_E_FAIL when the handle already has a timer of that id.
XUIRESULT XuiSetTimer(_XUIOBJ* hObj, uint32_t id, int32_t periodMs);
// Removes the timer set through this very handle; XUI_E_FAIL when none.
XUIRESULT XuiKillTimer(_XUIOBJ* hObj, uint32_t id);
// Advances every timer and sends XM_TIMER to those that ran out; 0.
XUIRESULT XuiTimersRun(int32_t elapsedMs);

namespace Xui {
// Removes every timer of the object, whichever of its parts set it;
// XUI_E_FAIL for a null handle.
XUIRESULT XuiKillAllTimer(_XUIOBJ* hObj);
}  // namespace Xui
