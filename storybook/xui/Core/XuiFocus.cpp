#include "xui/Core/XuiFocus.h"

// Nothing takes focus yet, so every slot is empty.
_XUIOBJ* XuiElementGetUserFocus(uint32_t)
{
    return nullptr;
}
