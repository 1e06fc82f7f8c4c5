// Scene data for the UI fuzz targets: the runtime with its built-in classes,
// and the build of every object of loaded scene data.
#pragma once

#include "xui/Core/XUIObjectData.h"
#include "xui/Core/XuiAlloc.h"
#include "xui/Core/XuiObject.h"
#include "xui/Utils/XUIAllocatedArray.h"

#include <cstdlib>

namespace fuzz {

inline void XuiStart()
{
    static const bool started = [] {
        if (XUI_FAILED(XuiInit()) || XUI_FAILED(XuiBuildInheritingTree()))
            abort();
        return true;
    }();
    (void)started;
}

// Builds each child of the root with its init message and timeline play, then
// destroys it and releases the data.
inline void XuiBuildAndRelease(XUIObjectData* root)
{
    if (!root)
        return;
    for (int32_t i = 0; root->pChildren && i < root->pChildren->nCount; ++i) {
        _XUIOBJ* object = nullptr;
        XuiCreateObjectFromData(static_cast<XUIObjectData*>(root->pChildren->At(i)), &object, 1, 1, 0);
        if (object)
            XuiDestroyObject(object);
    }
    Xui::XuiDestroyObjectInQueue();
    XUIObjectData_Destruct(root);
    XuiFree(root);
}

}  // namespace fuzz
