/*
 * Builds child controls at run time and keeps their handles in m_Children, the list that drawing
 * and removal work from. Add creates, links and initialises a hidden child; AddControlWithVisual
 * builds on it to give the child a look, a size and visibility. Pointer input takes another path:
 * PickChild hit-tests the framework's own child list, and the mouse handlers pass messages to the
 * child it finds. A child that did not come from Add can therefore receive the pointer, but
 * OnRender does not draw it.
 */
#include "IStage/ISDynamicContainer.h"

#include <algorithm>
#include <cmath>

#include "GEBase/Math/ttyper.h"
#include "GEBase/trace.h"
#include "GERender/GLPort.h"
#include "IStage/ISNoFocusControl.h"
#include "IStage/ISCastTo.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"

using namespace Xui;

namespace IStage {

namespace {

// The bounds of the extent before any child is seen.
constexpr float kNoChildLow = 9999999.0f;
// Lower than kNoChildLow, so an extent without children has its left greater than its right, which
// a caller can test.
constexpr float kNoChildHigh = -1.0f;

}  // namespace

XUIRESULT ISDynamicContainer::OnCreate()
{
    // Routes the object's drawing to OnRender, which limits it to m_Children.
    m_hObj->renderDelegate.Bind<ISDynamicContainer, &ISDynamicContainer::OnRender>(this);
    return XUI_S_OK;
}

XUIRESULT ISDynamicContainer::Add(const char* className, _XUIOBJ** child, void* data)
{
    if (child)
        *child = nullptr;
    _XUIOBJ* created = nullptr;
    XUIRESULT hr = XuiCreateObject(className, &created);
    if (XUI_FAILED(hr) || !created) {
        TRACE_ALWAYS("Add Control create xui object failed. type: %s", className ? className : "");
        // Creation may succeed and still give no object; that becomes XUI_E_FAIL, so success from
        // Add means there is a child.
        return XUI_FAILED(hr) ? hr : XUI_E_FAIL;
    }
    hr = XuiElementAddChild(XuiGetOuter(m_hObj), created);
    if (XUI_SUCCEEDED(hr)) {
        // Sent after linking, so the child already has its parent when it handles Init.
        XUIMessageInit init = {data};
        hr = XuiSendMessageData(created, XM_INIT, &init, sizeof(init));
    }
    if (XUI_FAILED(hr)) {
        // Init failing must not read as success: the caller gets the failure
        // and no child.
        TRACE_ALWAYS("Add Control inti xui Object Failed.");
        if (XuiElement* element = XuiElementFromHandle(created))
            element->Unlink(false);
        XuiDestroyObject(created);
        return hr;
    }
    XuiElementSetShow(created, 0);
    if (child)
        *child = created;
    // Only a child that got through Init is listed, so the failure path above has no entry to take
    // back.
    m_Children.push_back(created);
    return hr;
}

XUIRESULT ISDynamicContainer::DestroyChild(_XUIOBJ* child, bool notify)
{
    // Unlinked before destruction, so that the parent's child list does not keep a dead object.
    if (XuiElement* element = XuiElementFromHandle(child))
        element->Unlink(notify);
    const XUIRESULT hr = XuiDestroyObject(child);
    // A failed destruction leaves the object alive, its id readable.
    if (XUI_FAILED(hr)) {
        const char* id = XuiObjectId(child);
        TRACE_ALWAYS("%s %s XM_DESTROY message not handled!", "[Xui Runtime] Error:", id ? id : "");
    }
    return hr;
}

XUIRESULT ISDynamicContainer::Remove(_XUIOBJ* child, int notify)
{
    // The handle must be the one Add gave out, since entries are compared as stored.
    auto it = std::find(m_Children.begin(), m_Children.end(), child);
    if (!child || it == m_Children.end())
        return XUI_S_OK;
    // The entry leaves first: a destruction that fails still drops it.
    m_Children.erase(it);
    return DestroyChild(child, notify != 0);
}

XUIRESULT ISDynamicContainer::RemoveAll()
{
    // Taken out first, so that nothing a destruction runs sees stale entries.
    std::vector<_XUIOBJ*> children;
    children.swap(m_Children);
    XUIRESULT hr = XUI_S_OK;
    // Goes on after a failure; an earlier failure shows only in the trace, as hr is overwritten.
    for (_XUIOBJ* child : children)
        hr = DestroyChild(child, false);
    return hr;
}

_XUIOBJ* ISDynamicContainer::PickChild(const tMath::tVector<float, 2>& point)
{
    _XUIOBJ* child = nullptr;
    // Later siblings lie over earlier ones, so walking back from the last child meets the topmost
    // hit first.
    for (XuiElementGetLastChild(XuiGetOuter(m_hObj), &child); child; XuiElementGetPrev(child, &child)) {
        // Made anew for each child, so that bHit starts at 0 every time.
        XUIMessageHittest hit = {point.x, point.y, 0};
        _XUIOBJ* outer = XuiGetOuter(child);
        if (XUI_SUCCEEDED(XuiSendMessageData(outer, XM_HITTEST, &hit, sizeof(hit))) && hit.bHit)
            return outer;
    }
    return nullptr;
}

XUIRESULT ISDynamicContainer::ForwardMouseMessage(XUIMessageMouse* msg, unsigned long id)
{
    if (!msg)
        return XUI_S_OK;
    _XUIOBJ* child = nullptr;
    // Runs on each down, up and move. All children lose the focus look before one gets it, so a
    // pointer over empty space leaves none focused.
    for (XuiElementGetFirstChild(XuiGetOuter(m_hObj), &child); child; XuiElementGetNext(child, &child))
        XuiControlPlayVisualRange(XuiGetOuter(child), "KillFocus", nullptr, "EndKillFocus");
    _XUIOBJ* picked = PickChild(tMath::tVector<float, 2>(msg->x, msg->y));
    if (!picked)
        return XUI_S_OK;
    XuiControlPlayVisualRange(picked, "Focus", nullptr, "EndFocus");
    // The child gets a copy with coordinates cut towards zero: (12.7, 3.2) arrives as (12, 3).
    // They are not converted to the child's space.
    XUIMessageMouse copy = {};
    copy.dwButton = msg->dwButton;
    copy.reserved0 = msg->reserved0;
    copy.x = std::trunc(msg->x);
    copy.y = std::trunc(msg->y);
    return XuiSendMessageData(picked, uint32_t(id), &copy, sizeof(copy));
}

XUIRESULT ISDynamicContainer::AddControlWithVisual(const std::string& visual, _XUIOBJ** child)
{
    if (child)
        *child = nullptr;
    _XUIOBJ* created = nullptr;
    // The result of Add is not passed on: this method returns XUI_S_OK even when no control could
    // be made, so callers must test child.
    Add(ISNoFocusControl::kClassName, &created, nullptr);
    if (!created)
        return XUI_S_OK;
    // The id is the visual's name, so children with the same visual share an id.
    if (XuiElement* element = XuiElementFromHandle(created))
        element->m_Id = visual;
    if (XuiControl* control = XuiControlFromHandle(created))
        control->m_Visual = visual;
    // Sent once the visual's name is set and before the visual is asked for; the size taken below
    // depends on this order.
    XuiSendMessageData(created, XM_INIT_RESOURCES, nullptr, 0);
    // Without a visual the control keeps the size it was created with.
    _XUIOBJ* shown = nullptr;
    if (XUI_SUCCEEDED(XuiControlGetVisual(created, &shown)) && shown) {
        if (XuiElement* look = XuiElementFromHandle(shown))
            XuiElementSetBounds(created, look->m_Width, look->m_Height);
    }
    XuiElementSetShow(created, 1);
    if (child)
        *child = created;
    return XUI_S_OK;
}

XUIRESULT ISDynamicContainer::OnRender(XUIMessageRender* render, int32_t& handled)
{
    handled = 1;
    // False means that no alpha was pushed, so the pop at the end must be skipped.
    if (!ISBeginChildrenDraw(render, m_hObj))
        return XUI_S_OK;
    XUIRESULT hr = XUI_S_OK;
    // Goes in creation order, giving each child its own blend mode; the first failure stops the
    // loop and is returned.
    for (_XUIOBJ* child : m_Children) {
        XuiElement* childElement = XuiElementFromHandle(child);
        XUIMessageRender childRender;
        XUIMessage message;
        XuiMessageRender(&message, &childRender, render ? render->hDC : nullptr, 0,
                         childElement ? childElement->m_BlendMode : 0);
        hr = XuiInvokeRender(XuiGetOuter(child), &message);
        // The alpha pushed above is popped on a failure too.
        if (XUI_FAILED(hr))
            break;
    }
    GLPort::tglPopAlpha();
    return hr;
}

XUIRESULT ISDynamicContainer::OnHittest(XUIMessageHittest* hit, int32_t& handled)
{
    // With no child under the point, hit and handled stay as they came, so this handler does not
    // claim the empty area.
    if (hit && PickChild(tMath::tVector<float, 2>(hit->x, hit->y))) {
        hit->bHit = 1;
        handled = 1;
    }
    return XUI_S_OK;
}

XUIRESULT ISDynamicContainer::OnWantFocus(int32_t* want, int32_t& handled)
{
    handled = 1;
    if (want)
        *want = 1;
    return XUI_S_OK;
}

XUIRESULT ISDynamicContainer::OnInitResources(XUIMessage*, int32_t&)
{
    return XUI_S_OK;
}

XUIRESULT ISDynamicContainer::OnMouseDown(XUIMessageMouse* mouse, int32_t& handled)
{
    // Marked as handled even when no child is under the pointer; the up and move handlers do the
    // same.
    handled = 1;
    return ForwardMouseMessage(mouse, XM_MOUSE_DOWN);
}

XUIRESULT ISDynamicContainer::OnMouseUp(XUIMessageMouse* mouse, int32_t& handled)
{
    handled = 1;
    return ForwardMouseMessage(mouse, XM_MOUSE_UP);
}

XUIRESULT ISDynamicContainer::OnMouseMove(XUIMessageMouse* mouse, int32_t& handled)
{
    handled = 1;
    return ForwardMouseMessage(mouse, XM_MOUSE_MOVE);
}

bool ISBeginChildrenDraw(XUIMessageRender* render, _XUIOBJ* hObj)
{
    XuiElement* element = XuiElementFromHandle(hObj);
    if (!element || !element->m_Show || !element->m_bShowState ||
        std::fabs(element->m_Opacity) < ttyper<float>::Epsilon)
        return false;
    // Updated before the visibility test, so that the test does not judge an old transform.
    element->UpdateXForm(nullptr, 0, nullptr);
    if (!XuiIsElementVisible(render, hObj))
        return false;
    // Pushed after the last test that can fail, so a false result leaves nothing to pop.
    GLPort::tglPushMulAlpha(element->m_Opacity);
    return true;
}

XUIRESULT ISAddControlWithVisual(_XUIOBJ* hObj, const std::string& visual, _XUIOBJ** child)
{
    // An object without the container part also gives XUI_S_OK; only the null child tells the
    // caller.
    if (ISDynamicContainer* container = ISCastTo<ISDynamicContainer>(hObj))
        return container->AddControlWithVisual(visual, child);
    if (child)
        *child = nullptr;
    return XUI_S_OK;
}

tMath::tVector<float, 4> ISChildExtent(_XUIOBJ* container)
{
    // Children at (10, 20) sized 30 x 40 and at (50, 5) sized 20 x 20 give {10, 5, 70, 60}.
    tMath::tVector<float, 4> extent(kNoChildLow, kNoChildLow, kNoChildHigh, kNoChildHigh);
    XuiElement_ForEach(
        container,
        [&](_XUIOBJ* child) {
            XuiElement* e = XuiElementFromHandle(child);
            if (!e)
                return;
            extent.x = std::min(extent.x, e->m_Position.x);
            extent.y = std::min(extent.y, e->m_Position.y);
            extent.z = std::max(extent.z, e->m_Position.x + e->m_Width);
            extent.w = std::max(extent.w, e->m_Position.y + e->m_Height);
        },
        false);
    return extent;
}

}  // namespace IStage
