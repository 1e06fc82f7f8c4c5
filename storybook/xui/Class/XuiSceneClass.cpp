#include "xui/Class/XuiSceneClass.h"

#include <string>

#include "GEBase/trace.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XUIObjectData.h"
#include "xui/Core/XuiFocus.h"
#include "xui/Core/XuiMessage.h"
#include "xui/Core/XuiNameTable.h"
#include "xui/Core/XuiObject.h"
#include "xui/Core/XuiObjectDataBinary.h"
#include "xui/Utils/XUIAllocatedArray.h"

const XUIElementPropDef* Xui::XuiScene::_GetPropDef(uint32_t* count)
{
    static XUIElementPropDef table[7];
    static bool filled = false;
    if (!filled) {
        table[0] = XuiPropDef<XuiScene>(XuiSharedPropName("DefaultFocus"), XUI_EPT_STRING, &XuiScene::m_DefaultFocus,
                                        XuiDefault_EmptyString(), "combobox bool focus");
        table[1] = XuiPropDef<XuiScene>(XuiSharedPropName("IgnorePresses"), XUI_EPT_BOOL, &XuiScene::m_IgnorePresses,
                                        XuiDefault_False(), "checkbox bool");
        table[2] = XuiPropDef<XuiScene>(XuiSharedPropName("InterruptTransitions"), XUI_EPT_BOOL,
                                        &XuiScene::m_InterruptTransitions, XuiDefault_False(), "combobox bool able");
        table[3] = XuiPropDef<XuiScene>(XuiSharedPropName("TransBackFrom"), XUI_EPT_STRING,
                                        &XuiScene::m_TransBackFrom, XuiDefault_EmptyString(), "combobox string enum");
        table[4] = XuiPropDef<XuiScene>(XuiSharedPropName("TransBackTo"), XUI_EPT_STRING, &XuiScene::m_TransBackTo,
                                        XuiDefault_EmptyString(), "combobox string enum");
        table[5] = XuiPropDef<XuiScene>(XuiSharedPropName("TransFrom"), XUI_EPT_STRING, &XuiScene::m_TransFrom,
                                        XuiDefault_EmptyString(), "combobox string enum");
        table[6] = XuiPropDef<XuiScene>(XuiSharedPropName("TransTo"), XUI_EPT_STRING, &XuiScene::m_TransTo,
                                        XuiDefault_EmptyString(), "combobox string enum");
        filled = true;
    }
    XuiSortPropDefs(table, 7);
    *count = 7;
    return table;
}

Xui::XuiScene* Xui::XuiSceneFromHandle(_XUIOBJ* hObj)
{
    _XUIOBJ* part = XuiDynamicCast(hObj, XuiScene::s_hClass);
    return part ? static_cast<XuiScene*>(part->pInstance) : nullptr;
}

namespace {

// The first scene node of the data, in pre-order.
XUIObjectData* FindSceneData(XUIObjectData* node)
{
    _XUICLASS* cls = node->szClassName ? XuiFindClass(node->szClassName) : nullptr;
    if (cls && (cls == Xui::XuiScene::s_hClass || XuiClassDerivesFrom(cls, Xui::XuiScene::s_hClass)))
        return node;
    for (int32_t i = 0; node->pChildren && i < node->pChildren->nCount; ++i) {
        if (XUIObjectData* found = FindSceneData(static_cast<XUIObjectData*>(node->pChildren->At(i))))
            return found;
    }
    return nullptr;
}

}  // namespace

XUIRESULT XuiSceneCreate(const char* basePath, const char* file, void* initData, _XUIOBJ** scene)
{
    if (!scene)
        return XUI_E_POINTER;
    *scene = nullptr;
    if (!file || !*file) {
        trace(__FILE__, __LINE__, false, false, false, "XuiSceneCreate: no scene file");
        return XUI_E_FAIL;
    }
    std::string base = basePath ? basePath : "";
    std::string path = base;
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += file;

    XUIObjectData* data = nullptr;
    XUIRESULT hr = XuiLoadObjectDataFromBinary(path.c_str(), &data);
    if (XUI_FAILED(hr) || !data) {
        trace(__FILE__, __LINE__, false, false, false, "XuiSceneCreate: cannot load %s (0x%08x)", path.c_str(),
              unsigned(hr));
        return XUI_FAILED(hr) ? hr : XUI_E_FAIL;
    }
    XUIObjectData_AddRef(data);
    XUIObjectData* sceneData = FindSceneData(data);
    _XUIOBJ* hScene = nullptr;
    if (!sceneData) {
        trace(__FILE__, __LINE__, false, false, false, "XuiSceneCreate: %s holds no scene", path.c_str());
        hr = XUI_E_FAIL;
    } else {
        hr = XuiCreateObjectFromData(sceneData, &hScene, 0, 1, 0);
    }
    // The objects own copies of everything: the data can go.
    XUIObjectData_Release(data);
    if (XUI_FAILED(hr) || !hScene) {
        if (hScene)
            XuiDestroyObject(hScene);
        return XUI_FAILED(hr) ? hr : XUI_E_FAIL;
    }
    if (Xui::XuiScene* instance = Xui::XuiSceneFromHandle(hScene))
        instance->m_BasePath = base;
    XUIMessageInit init;
    XUIMessage message;
    XuiMessageInit(&message, &init, initData);
    XuiBroadcastMessage(hScene, &message);
    *scene = hScene;
    return XUI_S_OK;
}

XUIRESULT XuiSceneNavigateFirst(_XUIOBJ* hCanvas, _XUIOBJ* hScene, uint32_t user)
{
    Xui::XuiScene* scene = Xui::XuiSceneFromHandle(hScene);
    if (!hCanvas || !scene) {
        trace(__FILE__, __LINE__, false, false, false, "XuiSceneNavigateFirst: no canvas or no scene");
        return XUI_E_FAIL;
    }
    XUIRESULT hr = XuiElementAddChild(hCanvas, hScene);
    if (XUI_FAILED(hr))
        return hr;
    scene->m_nFocusUser = user;
    // A scene without a control that wants focus is shown all the same.
    XuiElementInitUserFocus(hScene, user, 1);
    return XUI_S_OK;
}
