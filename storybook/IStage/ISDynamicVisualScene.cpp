/*
 * Keeps a process-wide bank of effect controls, each under an integer id. CreateSFX builds an
 * effect, attaches it to a parent and enters it in the bank; the find methods search the bank by
 * id or by handle, and an entry leaves through DestroySFX or ForgetSFX.
 */
#include "IStage/ISDynamicVisualScene.h"

#include <algorithm>

#include "GEBase/trace.h"
#include "IStage/ISCore.h"
#include "IStage/IStageModule.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Class/XuiVisualClass.h"

namespace IStage {

std::vector<ISDynamicVisualScene::SFXEntry> ISDynamicVisualScene::m_bankSFX;
int ISDynamicVisualScene::m_nIndex = 0;

XUIRESULT ISDynamicVisualScene::OnHittest(XUIMessageHittest* hit, int32_t& handled)
{
    if (hit)
        hit->bHit = 0;
    handled = 1;
    return XUI_S_OK;
}

int ISDynamicVisualScene::CreateSFX(const char* visual, _XUIOBJ* parent, const char* prefix)
{
    if (!parent)
        parent = ISCore_CurrentScene(NavID_BookSFX);
    _XUIOBJ* effect = nullptr;
    if (!parent || XUI_FAILED(XuiCreateObject("ISSFXControl", &effect)) || !effect) {
        TRACE_ALWAYS("ISDynamicVisualScene: cannot make the effect \"%s\" (%s)", visual ? visual : "",
                     parent ? "no effect class" : "no parent");
        return -1;
    }
    // The bank stores the outer object, so FindInstIDFrom has to be given that handle.
    effect = XuiGetOuter(effect);
    if (XUI_FAILED(XuiElementAddChild(parent, effect))) {
        TRACE_ALWAYS("ISDynamicVisualScene: cannot add the effect \"%s\" to its parent", visual ? visual : "");
        XuiDestroyObject(effect);
        return -1;
    }
    // The prefix and the visual's name are set between Init and InitResources, and the effect is
    // shown last, once it is set up.
    XuiSendMessageData(effect, XM_INIT, nullptr, 0);
    XUIMessageGetSetVisualPrefix set = {prefix};
    XuiSendMessageData(effect, XM_SET_VISUAL_PREFIX, &set, sizeof(set));
    if (Xui::XuiControl* control = Xui::XuiControlFromHandle(effect))
        control->m_Visual = visual ? visual : "";
    XuiSendMessageData(effect, XM_INIT_RESOURCES, nullptr, 0);
    XuiElementSetShow(effect, 1);

    // Taken after every path that returns -1, so a failed attempt uses up no id. The first id is
    // 0, which is therefore valid.
    const int id = m_nIndex++;
    m_bankSFX.push_back(SFXEntry{id, effect});
    return id;
}

_XUIOBJ* ISDynamicVisualScene::FindHandleFrom(int id)
{
    for (const SFXEntry& entry : m_bankSFX) {
        if (entry.id == id)
            return entry.handle;
    }
    return nullptr;
}

int ISDynamicVisualScene::FindInstIDFrom(_XUIOBJ* handle)
{
    for (const SFXEntry& entry : m_bankSFX) {
        if (entry.handle == handle)
            return entry.id;
    }
    return -1;
}

XUIRESULT ISDynamicVisualScene::DestroySFX(int id)
{
    auto found = std::find_if(m_bankSFX.begin(), m_bankSFX.end(), [id](const SFXEntry& e) { return e.id == id; });
    if (found == m_bankSFX.end())
        return XUI_E_FAIL;
    _XUIOBJ* effect = found->handle;
    // The entry goes first, so a ForgetSFX call during the destruction finds nothing to remove.
    // The handle is copied beforehand because erasing invalidates the iterator.
    m_bankSFX.erase(found);
    XuiElementUnlink(effect);
    Xui::XuiDeferDestroyObject(effect);
    return XUI_S_OK;
}

void ISDynamicVisualScene::ForgetSFX(_XUIOBJ* handle)
{
    // A handle that is not in the bank changes nothing.
    m_bankSFX.erase(std::remove_if(m_bankSFX.begin(), m_bankSFX.end(),
                                   [handle](const SFXEntry& e) { return e.handle == handle; }),
                    m_bankSFX.end());
}

}  // namespace IStage
