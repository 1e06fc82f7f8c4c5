// Focus of the UI: one focused object per user slot (0 to 3) and one for any
// user (255).
#pragma once

#include <cstdint>

#include "xui/Core/XuiTypes.h"

// The focus object of the user slot; 255 gives the any-user focus object.
_XUIOBJ* XuiElementGetUserFocus(uint32_t user);
