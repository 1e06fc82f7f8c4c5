/*
 * Turns a press on a button into forward navigation of one canvas layer. Mouse down sends XM_PRESS
 * straight away, and the press handler gathers what navigation needs: a base path bubbled up from
 * the ancestors, the top scene with its canvas and layer, and the file name worked out from
 * PressPath. Failing to find the scene ends the press with that error, while a layer in
 * transition, an overlong path or an empty one ends it with success and no navigation.
 */
#include "xui/Class/XuiNavButtonClass.h"

#include "GEBase/trace.h"
#include "xui/Class/XuiBackButtonClass.h"
#include "xui/Class/XuiButtonClass.h"
#include "xui/Class/XuiCanvasClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Class/XuiSceneClass.h"
#include "xui/Core/XuiNameTable.h"

using namespace Xui;

namespace {

constexpr const char* kNavButtonSource = "Class/XuiNavButtonClass.cpp";

}  // namespace

const XUIElementPropDef* Xui::XuiNavButton::_GetPropDef(uint32_t* count)
{
    // Filled on the first call and shared by later ones. The indices used here hold only until the
    // sort, so an entry must be complete before it.
    static XUIElementPropDef table[4];
    static bool filled = false;
    if (!filled) {
        table[0] = XuiPropDef<XuiNavButton>(XuiSharedPropName("DestTransIndex"), XUI_EPT_UNSIGNED,
            &XuiNavButton::m_DestTransIndex, XuiDefault_UnsignedZero(), "lineedit unsigned");
        table[1] = XuiPropDef<XuiNavButton>(XuiSharedPropName("PressPath"), XUI_EPT_STRING, &XuiNavButton::m_PressPath,
            XuiDefault_EmptyString(), "pathedit string xur", XUI_ELEMENT_PROPF_FILEPATH);
        table[2] = XuiPropDef<XuiNavButton>(XuiSharedPropName("SrcTransIndex"), XUI_EPT_UNSIGNED,
            &XuiNavButton::m_SrcTransIndex, XuiDefault_UnsignedZero(), "lineedit unsigned");
        table[3] = XuiPropDef<XuiNavButton>(XuiSharedPropName("StayVisible"), XUI_EPT_BOOL,
            &XuiNavButton::m_StayVisible, XuiDefault_False(), "checkbox bool");
        XuiSortPropDefs(table, 4);
        filled = true;
    }
    *count = 4;
    return table;
}

bool Xui::XuiNavButtonScenePath(const std::string& pressPath, std::string* out)
{
    // Emptied first so that a refused path leaves nothing stale in out. A path of 49 characters
    // still passes, one of 50 does not.
    out->clear();
    if (pressPath.size() >= XuiNavButton::kPressPathSize)
        return false;
    *out = pressPath;
    // Only the last letter changes: "menu.xur" becomes "menu.xui". The test is case-sensitive, and
    // a bare ".xur" stays as it is.
    const size_t n = out->size();
    if (n > 4 && out->compare(n - 4, 4, ".xur") == 0)
        (*out)[n - 1] = 'i';
    return true;
}

XUIRESULT XuiNavButton::OnCreate()
{
    XuiSetDefaultProps(this, &_GetPropDef);
    return XUI_S_OK;
}

XUIRESULT XuiNavButton::OnMouseDown(XUIMessageMouse*, int32_t&)
{
    // Left unhandled: the button's own MouseDown sends Press once more and
    // keeps the pressed flag for the release.
    return XuiSendPress(m_hObj, XM_PRESS);
}

XUIRESULT XuiNavButton::OnPress(XUIMessagePress*, int32_t&)
{
    const char* basePath = nullptr;
    // The answer is written through pvData into basePath. A failed request does not end the press;
    // navigation then gets a null base path.
    XUIMessage ask;
    XuiMessage(&ask, XM_GET_BASE_PATH);
    ask.cbData = sizeof(basePath);
    ask.pvData = &basePath;
    if (XUI_FAILED(XuiBubbleMessage(XuiGetOuter(m_hObj), &ask)))
        basePath = nullptr;

    XuiCanvas* canvas = nullptr;
    XuiScene* top = nullptr;
    XUIRESULT hr = XuiFindTopScene(m_hObj, &canvas, &top);
    if (XUI_FAILED(hr))
        return hr;
    const uint32_t layer = top->m_nNavLayer;
    // A press arrives twice per tap; once the first has navigated, the
    // button's scene is no longer the layer's current one. A scene without
    // transition frames is never in transition, so that flag alone would
    // let the second press navigate again.
    if (top->m_bInTransition || XuiGetOuter(canvas->CurrentScene(layer)) != XuiGetOuter(top->m_hObj))
        return XUI_S_OK;

    std::string path;
    if (!XuiNavButtonScenePath(m_PressPath, &path)) {
        trace(kNavButtonSource, __LINE__, false, false, false, "XuiNavButton: PressPath longer than %u characters: %s",
              unsigned(kPressPathSize - 1), m_PressPath.c_str());
        return XUI_S_OK;
    }
    if (path.empty())
        return XUI_S_OK;
    XuiSceneInitData init = {basePath, path.c_str(), nullptr, nullptr, nullptr};
    canvas->NavigateForward(layer, &init);
    return XUI_S_OK;
}
