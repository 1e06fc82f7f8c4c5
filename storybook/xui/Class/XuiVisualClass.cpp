#include "xui/Class/XuiVisualClass.h"

#include <map>
#include <string>
#include <vector>

#include "GEBase/trace.h"
#include "xui/Core/XUIObjectData.h"
#include "xui/Core/XuiObject.h"
#include "xui/Core/XuiObjectDataBinary.h"
#include "xui/Utils/XUIAllocatedArray.h"

namespace {

// The loaded skin files (each holds its data) and their visuals by name.
struct SkinRegistry {
    std::vector<XUIObjectData*> files;
    std::map<std::string, XUIObjectData*> visuals;
};

SkinRegistry& Skins()
{
    static SkinRegistry skins;
    return skins;
}

}  // namespace

XUIRESULT XuiLoadVisualFromText(const char* path, const char* prefix)
{
    XUIObjectData* data = nullptr;
    XUIRESULT hr = XuiLoadObjectDataFromBinary(path, &data);
    if (XUI_FAILED(hr) || !data) {
        trace(__FILE__, __LINE__, false, false, false, "XuiLoadVisualFromText: cannot load %s (0x%08x)",
              path ? path : "", unsigned(hr));
        return XUI_FAILED(hr) ? hr : XUI_E_FAIL;
    }
    SkinRegistry& skins = Skins();
    XUIObjectData_AddRef(data);
    skins.files.push_back(data);
    for (int32_t i = 0; data->pChildren && i < data->pChildren->nCount; ++i) {
        XUIObjectData* node = static_cast<XUIObjectData*>(data->pChildren->At(i));
        _XUICLASS* cls = node->szClassName ? XuiFindClass(node->szClassName) : nullptr;
        if (!cls || (cls != Xui::XuiVisual::s_hClass && !XuiClassDerivesFrom(cls, Xui::XuiVisual::s_hClass)))
            continue;
        const char* id = "";
        XUIObjectData_GetId(node, &id);
        skins.visuals[std::string(prefix ? prefix : "") + id] = node;
    }
    return XUI_S_OK;
}

XUIObjectData* Xui::XuiFindSkinVisual(const char* name)
{
    auto& visuals = Skins().visuals;
    auto it = visuals.find(name ? name : "");
    return it == visuals.end() ? nullptr : it->second;
}

void Xui::XuiDestroySkins()
{
    SkinRegistry& skins = Skins();
    skins.visuals.clear();
    for (XUIObjectData* data : skins.files)
        XUIObjectData_Release(data);
    skins.files.clear();
}
