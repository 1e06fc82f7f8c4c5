// Scene files: the input is a ".xui" with no cache beside it, so the load
// parses it, writes the ".xub" cache and reads the cache back; the scene's
// objects are then built and destroyed. The file is then the default skin:
// a button drawn with each of its visuals has its resources initialised,
// which makes the visuals held by that visual's controls in turn.
// Sample seeds: Data/UI/*.xui
#include "FuzzSupport.h"
#include "XuiFuzzSupport.h"

#include <cstring>

#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiVisualClass.h"
#include "xui/Core/XuiMessage.h"
#include "xui/Core/XuiObjectDataBinary.h"

namespace {

void DrawEachVisual(const std::string& path)
{
    if (XUI_SUCCEEDED(XuiLoadVisualFromText(path.c_str(), nullptr)) && !Xui::g_Skins.empty()) {
        XUIAllocatedArray* visuals = Xui::g_Skins.front().pRootData->pChildren;
        for (int32_t i = 0; visuals && i < visuals->nCount; ++i) {
            auto* node = static_cast<XUIObjectData*>(visuals->At(i));
            const char* id = nullptr;
            if (!node->szClassName || strcmp(node->szClassName, Xui::XuiVisual::kClassName) != 0 ||
                XUI_FAILED(XUIObjectData_GetId(node, &id)) || !id)
                continue;
            _XUIOBJ* button = nullptr;
            if (XUI_FAILED(XuiCreateObject("XuiButton", &button)) || !button)
                continue;
            Xui::XuiControlFromHandle(button)->m_Visual = id;
            XUIMessage message;
            XuiMessage(&message, XM_INIT_RESOURCES);
            XuiSendMessage(button, &message);
            XuiDestroyObject(button);
        }
    }
    Xui::XuiDestroyObjectInQueue();
    Xui::XuiDestroySkins();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Quiet();
    fuzz::XuiStart();
    fuzz::RemoveScratch("scene.xub");
    const std::string path = fuzz::WriteScratch("scene.xui", data, size);
    XUIObjectData* root = nullptr;
    if (XUI_SUCCEEDED(XuiLoadObjectDataFromBinary(path.c_str(), &root)))
        fuzz::XuiBuildAndRelease(root);
    DrawEachVisual(path);
    return 0;
}
