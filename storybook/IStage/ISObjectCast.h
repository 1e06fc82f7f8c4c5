// The instance of a class part of a UI object, for the classes built on
// XuiObjectImplBase.
#pragma once
#include "xui/Core/XuiObject.h"

namespace IStage {

// The T part of the object, or null when the object has none (or T is not
// registered).
template <class T>
T* ISObjectCast(_XUIOBJ* obj)
{
    _XUIOBJ* part = T::s_hClass && obj ? XuiDynamicCast(obj, T::s_hClass) : nullptr;
    return part ? static_cast<T*>(part->pInstance) : nullptr;
}

}  // namespace IStage
