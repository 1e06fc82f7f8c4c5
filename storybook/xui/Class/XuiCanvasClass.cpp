/*
 * Manages the scenes of a canvas by layer, moves each layer from one scene to another, draws them
 * and passes input on. The navigation record of a layer names its current scene; scenes outside
 * the child list are kept in the unlinked lists. A navigation first checks that the layer is idle,
 * then puts the new scene in the record, calls the scene function and restores the record on
 * failure. Replacing a scene also leaves an end tag, which OnTransitionEnd uses to see when both
 * scenes are done and to bring in a waiting page. Keys and pointer messages try the focused
 * element first.
 */
#include "xui/Class/XuiCanvasClass.h"

#include <algorithm>
#include <cmath>

#include "GEBase/trace.h"
#include "IStage/ISScene.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XuiFocus.h"
#include "xui/Core/XuiModule.h"
#include "xui/Core/XuiObject.h"

using Xui::XuiCanvas;

namespace {

// The user slot the canvas's navigations pass to the scene functions.
constexpr uint32_t kAnyUser = 255;

// A handle that is no scene is passed over silently.
void SetLayer(_XUIOBJ* hScene, uint32_t layer)
{
    if (Xui::XuiScene* scene = Xui::XuiSceneFromHandle(hScene))
        scene->m_nNavLayer = layer;
}

// The message a forwarded pointer message carries: the first two words of
// the received data, the position, zeros elsewhere.
XUIMessageMouse ForwardedMouse(const XUIMessageMouse& received, float x, float y)
{
    XUIMessageMouse data = {};
    data.dwButton = received.dwButton;
    data.reserved0 = received.reserved0;
    data.x = x;
    data.y = y;
    return data;
}

// A local position handed to a picked control is whole: each coordinate is
// truncated toward zero.
XUIRESULT SendWholePosition(_XUIOBJ* hTarget, uint32_t id, const XUIMessageMouse& received,
                            const tMath::tVector<float, 2>& local)
{
    // For example, 3.7 becomes 3 and -3.7 becomes -3, where rounding down would give -4.
    XUIMessageMouse data = ForwardedMouse(received, std::trunc(local.x), std::trunc(local.y));
    return XuiSendMessageData(hTarget, id, &data, sizeof(data));
}

}  // namespace

// pScene is looked up once here and is null when the handle is no scene, so users of a node test
// it before reading the scene's state.
Xui::UnlinkedSceneNode::UnlinkedSceneNode(_XUIOBJ* scene, int32_t flag)
    : hScene(scene), pScene(XuiSceneFromHandle(scene)), nFlag(flag)
{
}

// Any part's handle of the same object matches, because the outer handles are compared. The flag
// is left out, so the temporary node with flag 0 in RemoveUnlinkedScene also finds an entry whose
// flag is set.
bool Xui::UnlinkedSceneNode::operator==(const UnlinkedSceneNode& other) const
{
    return XuiGetOuter(hScene) == XuiGetOuter(other.hScene);
}

Xui::XuiCanvas* Xui::XuiCanvasFromHandle(_XUIOBJ* hObj)
{
    _XUIOBJ* part = XuiDynamicCast(hObj, XuiCanvas::s_hClass);
    return part ? static_cast<XuiCanvas*>(part->pInstance) : nullptr;
}

// Creation and destruction

XUIRESULT XuiCanvas::OnCreate()
{
    m_hObj->renderDelegate.Bind<XuiCanvas, &XuiCanvas::OnRender>(this);
    return XUI_S_OK;
}

XUIRESULT XuiCanvas::OnDestroy()
{
    // Taken out first: each scene forgets itself as it goes.
    std::map<uint32_t, std::list<UnlinkedSceneNode>> unlinked;
    // With the member emptied, a ForgetScene call during the loop has no list to edit, and the
    // iterators used here stay valid.
    unlinked.swap(m_UnlinkedScenes);
    for (auto& layer : unlinked) {
        for (UnlinkedSceneNode& node : layer.second)
            XuiDestroyObject(node.hScene);
    }
    return XUI_S_OK;
}

// Layers

_XUIOBJ* XuiCanvas::CurrentScene(uint32_t layer)
{
    XuiNavScene* record = _CurrentScene(layer);
    return record ? record->hScene : nullptr;
}

// The pointer leads into the map. std::map keeps its elements in place when others are inserted,
// so callers can hold the record across the creation of a scene.
Xui::XuiNavScene* XuiCanvas::_CurrentScene(uint32_t layer)
{
    auto it = m_NavScenes.find(layer);
    return it == m_NavScenes.end() ? nullptr : &it->second;
}

// Takes the entry out of the list without destroying the scene. Returns 1 when it was there and 0
// otherwise; asking about an unknown layer leaves an empty list behind.
int XuiCanvas::RemoveUnlinkedScene(uint32_t layer, _XUIOBJ* hScene)
{
    std::list<UnlinkedSceneNode>& list = m_UnlinkedScenes[layer];
    auto it = std::find(list.begin(), list.end(), UnlinkedSceneNode(hScene, 0));
    if (it == list.end())
        return 0;
    list.erase(it);
    return 1;
}

// Adding a scene twice keeps one entry. The flag starts at 0, so OnRender draws the scene only
// while it is in a transition.
void XuiCanvas::AddUnlinkedScene(uint32_t layer, _XUIOBJ* hScene)
{
    std::list<UnlinkedSceneNode>& list = m_UnlinkedScenes[layer];
    UnlinkedSceneNode node(hScene, 0);
    if (std::find(list.begin(), list.end(), node) == list.end())
        list.push_back(node);
}

// Removes the references to a scene that is going away: its unlinked entries, the back links of
// other scenes the canvas knows, the current-scene records and the handles in waiting pages.
void XuiCanvas::ForgetScene(_XUIOBJ* hScene)
{
    _XUIOBJ* outer = XuiGetOuter(hScene);
    for (auto& layer : m_UnlinkedScenes) {
        layer.second.remove_if([outer](const UnlinkedSceneNode& node) { return XuiGetOuter(node.hScene) == outer; });
        for (UnlinkedSceneNode& node : layer.second) {
            if (node.pScene && node.pScene->m_hBackScene == outer)
                node.pScene->m_hBackScene = nullptr;
        }
    }
    for (auto& record : m_NavScenes) {
        if (record.second.hScene && XuiGetOuter(record.second.hScene) == outer) {
            // The record stays with a null scene instead of being erased. CurrentScene then
            // answers null, and CanNavigate refuses the layer.
            record.second.hScene = nullptr;
        } else if (XuiScene* current = XuiSceneFromHandle(record.second.hScene)) {
            if (current->m_hBackScene == outer)
                current->m_hBackScene = nullptr;
        }
    }
    for (auto& page : m_PendingPages) {
        if (page.second.hScene == outer)
            page.second.hScene = nullptr;
    }
}

// Finds the neighbours between which a scene belongs among the canvas's children. With children on
// layers 0, 0, 2, 2, 5 and a scene on layer 1, previous is the second child and next the third.
// Children on the scene's own layer and children that are no scenes are ignored; a side without a
// match stays null.
void XuiCanvas::UpdataUnlinkNodeInfo(_XUIOBJ* hScene, _XUIOBJ** previous, _XUIOBJ** next)
{
    *previous = nullptr;
    *next = nullptr;
    XuiScene* scene = XuiSceneFromHandle(hScene);
    if (!scene)
        return;
    const uint32_t layer = scene->m_nNavLayer;
    bool haveBelow = false, haveAbove = false;
    uint32_t below = 0, above = 0;
    for (XuiElement* child = XuiElementFromHandle(m_hObj)->m_pFirstChild; child; child = child->m_pNext) {
        XuiScene* other = XuiSceneFromHandle(child->m_hObj);
        if (!other)
            continue;
        const uint32_t at = other->m_nNavLayer;
        _XUIOBJ* outer = XuiGetOuter(child->m_hObj);
        // The last child of the nearest lower layer goes before the scene.
        if (at < layer && (!haveBelow || at >= below)) {
            haveBelow = true;
            below = at;
            *previous = outer;
        }
        // The first child of the nearest upper layer goes after it, so that
        // the upper layer's children stay together.
        if (at > layer && (!haveAbove || at < above)) {
            haveAbove = true;
            above = at;
            *next = outer;
        }
    }
}

// Scenes and navigations

_XUIOBJ* XuiCanvas::CreateScene(uint32_t layer, XuiSceneInitData* init)
{
    if (!init)
        return nullptr;
    // A valid handle means the caller brings a finished scene: it only gets the layer, no file is
    // loaded and no XM_INIT_RESOURCES is sent.
    if (XuiHandleIsValid(init->hScene)) {
        SetLayer(init->hScene, layer);
        return init->hScene;
    }
    _XUIOBJ* hScene = nullptr;
    if (XUI_FAILED(XuiSceneCreate(init->szBasePath, init->szSceneFile, init, &hScene)) || !hScene)
        return nullptr;
    XUIMessage message;
    XuiMessage(&message, XM_INIT_RESOURCES);
    XuiBroadcastMessage(hScene, &message);
    SetLayer(hScene, layer);
    // The handle is written back for the caller. If the navigation then fails and the scene is
    // destroyed, it must be cleared again, or the next call with this data would start from a dead
    // handle.
    init->hScene = hScene;
    return hScene;
}

_XUIOBJ* XuiCanvas::CreateEmptyScene(uint32_t layer)
{
    _XUIOBJ* hScene = nullptr;
    if (XUI_FAILED(XuiCreateObject(XuiScene::kClassName, &hScene)) || !hScene)
        return nullptr;
    SetLayer(hScene, layer);
    return hScene;
}

// Navigations here always start from an existing scene, so a layer without a current one is
// refused just like a busy one.
bool XuiCanvas::CanNavigate(uint32_t layer)
{
    if (CurrentScene(layer) && !InTransition(layer))
        return true;
    trace(__FILE__, __LINE__, false, false, false, "XuiCanvas: layer %u has no scene or is in a transition", layer);
    return false;
}

XUIRESULT XuiCanvas::NavigateForward(uint32_t layer, XuiSceneInitData* init)
{
    if (!CanNavigate(layer))
        return XUI_E_FAIL;
    _XUIOBJ* next = CreateScene(layer, init);
    if (!next)
        return XUI_E_FAIL;
    XuiNavScene* record = _CurrentScene(layer);
    _XUIOBJ* old = record->hScene;
    // The record changes before the call, so that code running inside the navigation already sees
    // the new scene as current.
    record->hScene = next;
    XUIRESULT hr = XuiSceneNavigateForward(old, 0, next, kAnyUser);
    // A failure destroys the next scene even when the caller supplied it in init. init is not null
    // here, because CreateScene would have returned null for it.
    if (XUI_FAILED(hr)) {
        record->hScene = old;
        init->hScene = nullptr;
        XuiDestroyObject(next);
    }
    return hr;
}

XUIRESULT XuiCanvas::NavigateBack(uint32_t layer)
{
    if (!CanNavigate(layer))
        return XUI_E_FAIL;
    XuiNavScene* record = _CurrentScene(layer);
    _XUIOBJ* old = record->hScene;
    _XUIOBJ* back = XuiSceneAskBackScene(old);
    // Without a back scene nothing has been changed yet, so the refusal needs no undoing.
    if (!back)
        return XUI_E_FAIL;
    XUIMessage message;
    XuiMessage(&message, XM_INIT_RESOURCES);
    XuiBroadcastMessage(back, &message);
    record->hScene = back;
    XUIRESULT hr = XuiSceneNavigateBack(old, back, kAnyUser);
    // Only the record is restored; unlike in NavigateForward, the other scene existed before the
    // call and is not destroyed.
    if (XUI_FAILED(hr))
        record->hScene = old;
    return hr;
}

// The caller must have checked CanNavigate, since the record is used without a test. This function
// takes over next and destroys it on failure.
XUIRESULT XuiCanvas::ReplaceScene(uint32_t layer, _XUIOBJ* next)
{
    XuiNavScene* record = _CurrentScene(layer);
    _XUIOBJ* old = record->hScene;
    // Set before the navigation, because a transition may end inside the call and OnTransitionEnd
    // then looks for the tag. Outer handles are stored since that is what it compares.
    m_EndTags[layer] = XuiNavigateEndTag{XuiGetOuter(old), XuiGetOuter(next)};
    record->hScene = next;
    XUIRESULT hr = XuiSceneNavigateNewPage(old, next, kAnyUser);
    if (XUI_FAILED(hr)) {
        // A tag whose scenes never move would hold the layer's pending page back.
        m_EndTags.erase(layer);
        record->hScene = old;
        XuiDestroyObject(next);
    }
    return hr;
}

XUIRESULT XuiCanvas::NavigateNewPage(uint32_t layer, XuiSceneInitData* init)
{
    if (!CanNavigate(layer))
        return XUI_E_FAIL;
    _XUIOBJ* next = init ? CreateScene(layer, init) : nullptr;
    // Missing data or a page that cannot be created leads to an empty scene, so the old scene
    // still leaves the layer.
    if (!next)
        next = CreateEmptyScene(layer);
    if (!next)
        return XUI_E_FAIL;
    XUIRESULT hr = ReplaceScene(layer, next);
    // Cleared only when init names the scene just destroyed; after the fallback, next is the empty
    // scene instead.
    if (XUI_FAILED(hr) && init && init->hScene == next)
        init->hScene = nullptr;
    return hr;
}

// Runs two replacements in a row: the old scene gives way to an empty placeholder, and the real
// page is created when that transition is over.
XUIRESULT XuiCanvas::NavigateOneByOne(uint32_t layer, XuiSceneInitData* init)
{
    // An existing tag or waiting page means an earlier sequence is unfinished, and a second call
    // would overwrite its entry.
    if (!init || m_EndTags.count(layer) || m_PendingPages.count(layer) || !CanNavigate(layer))
        return XUI_E_FAIL;
    _XUIOBJ* placeholder = CreateEmptyScene(layer);
    if (!placeholder)
        return XUI_E_FAIL;
    // Stored before the replacement, as its transition may end within the call and must already
    // find the page.
    m_PendingPages[layer] = *init;
    // The placeholder's navigation keeps an end tag too: its completion is
    // what brings the pending page in.
    XUIRESULT hr = ReplaceScene(layer, placeholder);
    // A leftover entry would make this function refuse the layer from then on.
    if (XUI_FAILED(hr))
        m_PendingPages.erase(layer);
    return hr;
}

// A layer is busy when its current scene, that scene's back scene or one of its unlinked scenes is
// moving. Without a current scene the answer is 0, whatever the unlinked ones do.
int XuiCanvas::InTransition(uint32_t layer)
{
    _XUIOBJ* current = CurrentScene(layer);
    if (!current)
        return 0;
    if (XuiSceneIsInTransition(current))
        return 1;
    _XUIOBJ* back = XuiSceneAskBackScene(current);
    if (back && XuiSceneIsInTransition(back))
        return 1;
    for (const UnlinkedSceneNode& node : m_UnlinkedScenes[layer]) {
        if (node.pScene && node.pScene->m_bInTransition)
            return 1;
    }
    return 0;
}

// Transitions

XUIRESULT XuiCanvas::OnTransitionStart(XUIMessageTransition*, int32_t&)
{
    ++m_nTransitionCount;
    return XUI_S_OK;
}

XUIRESULT XuiCanvas::OnTransitionEnd(XUIMessageTransition* data, int32_t& handled)
{
    handled = 1;
    --m_nTransitionCount;
    if (!data)
        return XUI_S_OK;
    const uint32_t layer = data->nNavLayer;
    auto tag = m_EndTags.find(layer);
    // Forward and back navigations set no tag, so their ends have nothing more to do here.
    if (tag == m_EndTags.end())
        return XUI_S_OK;
    _XUIOBJ* ending = XuiGetOuter(data->hScene);
    // Either scene may end first. If the incoming one does, the outgoing handle is still set and
    // the function returns; the outgoing end later finds hIncoming already null and goes on. If
    // the outgoing one ends first, the check below waits for the incoming.
    if (tag->second.hOutgoing == ending) {
        tag->second.hOutgoing = nullptr;
    } else if (tag->second.hIncoming == ending) {
        tag->second.hIncoming = nullptr;
        if (tag->second.hOutgoing)
            return XUI_S_OK;
    }
    if (tag->second.hIncoming)
        return XUI_S_OK;
    // Erased before the waiting page is brought in, since that navigation sets a new tag for the
    // same layer, which a later erase would remove.
    m_EndTags.erase(tag);
    auto pending = m_PendingPages.find(layer);
    if (pending != m_PendingPages.end()) {
        // Taken out before the navigation: one that ends at once comes back
        // here and would bring the same page in again.
        XuiSceneInitData page = pending->second;
        m_PendingPages.erase(pending);
        NavigateNewPage(layer, &page);
    }
    // Taken now: a pending page brought in above has replaced the scene that
    // was current, which its navigation may already have destroyed.
    _XUIOBJ* current = CurrentScene(layer);
    _XUIOBJ* ended = current ? XuiGetOuter(current) : nullptr;
    // Children of all layers are told, not only those of the layer that finished. The data is the
    // address of the current scene's outer handle, which is null when the layer has no scene.
    for (XuiElement* child = XuiElementFromHandle(m_hObj)->m_pFirstChild; child;) {
        // Read before sending, because the receiver may remove or destroy the child.
        XuiElement* next = child->m_pNext;
        XuiSendMessageData(XuiGetOuter(child->m_hObj), XM_NAVIGATE_END, &ended, sizeof(ended));
        child = next;
    }
    return XUI_S_OK;
}

// Rendering

XUIRESULT XuiCanvas::OnRender(XUIMessageRender* render, int32_t& handled)
{
    handled = 1;
    // Fixed lists: drawing a frame allocates nothing.
    _XUIOBJ* lists[kLayerCount][kScenesPerLayer];
    uint32_t counts[kLayerCount] = {};
    bool skipped = false;
    auto add = [&](uint32_t layer, _XUIOBJ* hScene) {
        if (layer < kLayerCount && counts[layer] < kScenesPerLayer) {
            lists[layer][counts[layer]++] = XuiGetOuter(hScene);
            return;
        }
        // Reported when it starts, not on every frame it lasts.
        if (!m_bSkippingScenes)
            trace(__FILE__, __LINE__, false, false, false,
                  "XuiCanvas: %s on layer %u is not drawn (layers 0 to %u, %u scenes each)",
                  XuiElementGetAbsPath(hScene), layer, kLayerCount - 1, kScenesPerLayer);
        skipped = true;
    };
    // Unlinked scenes are collected before the children, so at equal depth they are drawn first
    // and lie beneath them.
    for (auto& layer : m_UnlinkedScenes) {
        for (const UnlinkedSceneNode& node : layer.second) {
            if (node.nFlag || (node.pScene && node.pScene->m_bInTransition))
                add(layer.first, node.hScene);
        }
    }
    for (XuiElement* child = XuiElementFromHandle(m_hObj)->m_pFirstChild; child; child = child->m_pNext) {
        XuiScene* scene = XuiSceneFromHandle(child->m_hObj);
        // A child that is no scene has no layer of its own and is drawn with layer 0.
        add(scene ? scene->m_nNavLayer : 0, child->m_hObj);
    }
    m_bSkippingScenes = skipped;

    XUIRESULT hr = XUI_S_OK;
    // Lower layers are drawn first, so higher ones cover them whatever their z.
    for (uint32_t layer = 0; layer < kLayerCount; ++layer) {
        _XUIOBJ** list = lists[layer];
        float z[kScenesPerLayer];
        for (uint32_t i = 0; i < counts[layer]; ++i) {
            XuiElement* element = XuiElementFromHandle(list[i]);
            z[i] = element ? element->m_Position.z : 0.0f;
        }
        // Farthest first (greatest z); an insertion sort keeps equal z in list order.
        for (uint32_t i = 1; i < counts[layer]; ++i) {
            // The strict comparison leaves equal depths in place: 1, 5, 5, 3 becomes 5, 5, 3, 1
            // with the two fives in their old order.
            for (uint32_t j = i; j > 0 && z[j - 1] < z[j]; --j) {
                std::swap(z[j - 1], z[j]);
                std::swap(list[j - 1], list[j]);
            }
        }
        for (uint32_t i = 0; i < counts[layer]; ++i) {
            XUIMessage message;
            XuiMessage(&message, XM_RENDER);
            message.cbData = sizeof(XUIMessageRender);
            message.pvData = render;
            hr = XuiInvokeRender(list[i], &message);
            // The first failure ends the frame, and the remaining scenes and layers are not drawn.
            if (XUI_FAILED(hr))
                return hr;
        }
    }
    return hr;
}

XUIRESULT XuiCanvas::OnHittest(XUIMessageHittest* hit, int32_t& handled)
{
    // The canvas counts as hit at any position; the coordinates are not looked at.
    if (hit)
        hit->bHit = 1;
    handled = 1;
    return XUI_S_OK;
}

XUIRESULT XuiCanvas::OnGetVisualPrefix(XUIMessageGetSetVisualPrefix* data, int32_t& handled)
{
    return XuiAnswerVisualPrefix(m_VisualPrefix, data, handled);
}

XUIRESULT XuiCanvas::OnSetVisualPrefix(XUIMessageGetSetVisualPrefix* data, int32_t& handled)
{
    return XuiStoreVisualPrefix(m_VisualPrefix, data, handled);
}

// Input

XUIRESULT XuiCanvas::RouteKey(uint32_t id, XUIMessageInput* input, int32_t& handled)
{
    handled = 1;
    if (!input)
        return XUI_S_OK;
    // The focused element gets the key first. Its result is not used, and the key is handed out
    // from the canvas afterwards in either case.
    if (_XUIOBJ* focus = XuiElementGetUserFocus(input->dwUserIndex))
        XuiSendMessageData(XuiGetOuter(focus), id, input, sizeof(*input));
    return XuiHandOutInputKeyMessage(XuiGetOuter(m_hObj), input, id == XM_KEY_DOWN ? 1 : 0);
}

XUIRESULT XuiCanvas::OnKeyDown(XUIMessageInput* input, int32_t& handled)
{
    return RouteKey(XM_KEY_DOWN, input, handled);
}

XUIRESULT XuiCanvas::OnKeyUp(XUIMessageInput* input, int32_t& handled)
{
    return RouteKey(XM_KEY_UP, input, handled);
}

_XUIOBJ* XuiCanvas::PickUnderPointer(XUIMessageMouse* mouse, tMath::tVector<float, 2>* local)
{
    _XUIOBJ* self = XuiGetOuter(m_hObj);
    const tMath::tVector<float, 2> position(mouse->x, mouse->y);
    *local = position;
    _XUIOBJ* picked = XuiPickObject_ISSceneWithCamera(position, self, XuiControl::s_hClass, local);
    // The caller's message is overwritten with the local position, so the canvas position must be
    // used before this call.
    mouse->x = local->x;
    mouse->y = local->y;
    // Picking the canvas itself counts as picking nothing.
    return picked == self ? nullptr : picked;
}

XUIRESULT XuiCanvas::OnMouseDown(XUIMessageMouse* mouse, int32_t& handled)
{
    if (!mouse) {
        handled = 1;
        return XUI_S_OK;
    }
    tMath::tVector<float, 2> local;
    _XUIOBJ* picked = PickUnderPointer(mouse, &local);
    // Focus moves before the press is delivered, so the control already holds it when its handler
    // runs. The message counts as handled only if this succeeds, but the press is sent to a picked
    // control regardless.
    XUIRESULT hr = XuiElementSetUserFocus(picked, XuiGetMouseUser());
    if (XUI_SUCCEEDED(hr))
        handled = 1;
    if (picked)
        SendWholePosition(picked, XM_MOUSE_DOWN, *mouse, local);
    return hr;
}

XUIRESULT XuiCanvas::RoutePointerToFocus(uint32_t id, XUIMessageMouse* mouse, int32_t& handled)
{
    handled = 1;
    if (!mouse)
        return XUI_S_OK;
    // The focused element comes first so that a control pressed earlier still gets moves and the
    // release after the pointer has left it. XuiButton relies on this: its own hit test on release
    // decides whether the press was a click.
    if (_XUIOBJ* focus = XuiElementGetUserFocus(XuiGetMouseUser())) {
        tMath::tVector<float, 2> position(mouse->x, mouse->y);
        XuiTransformMousePosition_ISSceneWithCamera(position, focus);
        // A copy carries the converted position, leaving the received one intact for the pick
        // below. Unlike the positions sent to picked controls, it is not truncated.
        XUIMessageMouse data = ForwardedMouse(*mouse, position.x, position.y);
        XUIMessage message;
        XuiMessage(&message, id);
        message.cbData = sizeof(data);
        message.pvData = &data;
        XuiSendMessage(XuiGetOuter(focus), &message);
        // Only an unhandled message goes on to the control under the pointer.
        if (message.bHandled)
            return XUI_S_OK;
    }
    tMath::tVector<float, 2> local;
    if (_XUIOBJ* picked = PickUnderPointer(mouse, &local))
        SendWholePosition(picked, id, *mouse, local);
    return XUI_S_OK;
}

XUIRESULT XuiCanvas::OnMouseUp(XUIMessageMouse* mouse, int32_t& handled)
{
    return RoutePointerToFocus(XM_MOUSE_UP, mouse, handled);
}

XUIRESULT XuiCanvas::OnMouseMove(XUIMessageMouse* mouse, int32_t& handled)
{
    return RoutePointerToFocus(XM_MOUSE_MOVE, mouse, handled);
}
