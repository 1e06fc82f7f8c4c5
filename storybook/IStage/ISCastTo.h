// The record of one stage class inside a UI object.
#pragma once

#include "xui/Core/XuiObject.h"

namespace IStage {

// The instance record of class T inside the object, or null when the handle
// is null, the object has no part of class T (or T is not registered), or
// the part has no record.
template <class T>
T* ISCastTo(_XUIOBJ* hObj)
{
    if (!hObj || !T::s_hClass)
        return nullptr;
    _XUIOBJ* part = XuiDynamicCast(hObj, T::s_hClass);
    void* instance = nullptr;
    if (!part || XUI_FAILED(XuiObjectFromHandle(part, &instance)))
        return nullptr;
    return static_cast<T*>(instance);
}

}  // namespace IStage
