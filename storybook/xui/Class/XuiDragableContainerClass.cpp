/*
 * Decides whether a dragged item may land on a container. OnDragEnter compares the Tags first,
 * then the geometry through IsOver, and reports success by writing into the message data that the
 * item reads back after the message has bubbled. The item accepted last is kept as an id path, not
 * as a handle, so it is looked up again under the scene when the next item arrives.
 */
#include "xui/Class/XuiDragableContainerClass.h"

#include <algorithm>
#include <cmath>

#include "xui/Class/XuiDragableItemClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Class/XuiSceneClass.h"
#include "xui/Core/XuiNameTable.h"
#include "xui/Core/XuiPropVal.h"

using namespace Xui;

namespace {

// The axis-aligned world box of the rectangle (0, 0) to (width, height)
// placed by the matrix.
struct Box {
    float minX, minY, maxX, maxY;
};

Box WorldBox(float width, float height, const XUIMatrix& m)
{
    // Only the centre goes through the full matrix; the half sizes are spread by the absolute
    // values of its x and y terms, which bounds a turned rectangle without visiting its corners. A
    // 100 by 40 rectangle turned by 90 degrees gets ex = 0 * 50 + 1 * 20 = 20 and ey = 50, a box
    // 40 wide and 100 high.
    const float hx = width * 0.5f, hy = height * 0.5f;
    const XUIVector c = XuiTransformCoord(XUIVector{hx, hy, 0.0f}, m);
    const float ex = std::fabs(m[0][0]) * hx + std::fabs(m[1][0]) * hy;
    const float ey = std::fabs(m[0][1]) * hx + std::fabs(m[1][1]) * hy;
    return Box{c.x - ex, c.y - ey, c.x + ex, c.y + ey};
}

// Touching borders count as overlap.
bool Overlap(const Box& a, const Box& b)
{
    return a.minX <= b.maxX && b.minX <= a.maxX && a.minY <= b.maxY && b.minY <= a.maxY;
}

// The item's Tag through its property; empty when it has none.
std::string TagOf(_XUIOBJ* hItem)
{
    uint32_t id = 0;
    if (XUI_FAILED(XuiObjectGetPropertyId(hItem, "Tag", &id)))
        return std::string();
    XUIElementPropVal value;
    XUIElementPropVal_Construct(&value);
    // Takes a copy of the text, because the value is destructed before the return.
    std::string tag;
    if (XUI_SUCCEEDED(XuiObjectGetProperty(hItem, id, 0, &value)) && value.type == XUI_EPT_STRING && value.strVal)
        tag = value.strVal;
    XUIElementPropVal_Destruct(&value);
    return tag;
}

// The item's id, with the ids of its ancestors below the first scene.
std::string DockedPath(_XUIOBJ* hItem)
{
    XuiElement* item = XuiElementFromHandle(hItem);
    if (!item)
        return std::string();
    std::string path = item->m_Id;
    // Parents go in front: an item "gem" in a group "tray" of the scene gives "tray/gem". The
    // scene's own id stays out, as OnDragEnter starts its search at the scene.
    for (XuiElement* up = item->m_pParent; up && !XuiIsInstanceOf(up->m_hObj, XuiScene::s_hClass); up = up->m_pParent)
        path = up->m_Id + "/" + path;
    return path;
}

}  // namespace

const XUIElementPropDef* Xui::XuiDragableContainer::_GetPropDef(uint32_t* count)
{
    static XUIElementPropDef table[2];
    static bool filled = false;
    if (!filled) {
        table[0] = XuiPropDef<XuiDragableContainer>(XuiSharedPropName("Tag"), XUI_EPT_STRING,
            &XuiDragableContainer::m_Tag, XuiDefault_EmptyString(), "lineedit string");
        // Must come before the sort, while Tag is still known to be row 0.
        table[0].pfnSetProp = &XuiDragableContainer_SetTag;
        table[1] = XuiPropDef<XuiDragableContainer>(XuiSharedPropName("UsePointedIntersection"), XUI_EPT_BOOL,
            &XuiDragableContainer::m_UsePointedIntersection, XuiDefault_False(), "checkbox bool");
        XuiSortPropDefs(table, 2);
        filled = true;
    }
    *count = 2;
    return table;
}

XUIRESULT Xui::XuiDragableContainer_SetTag(uint32_t, void* instance, const XUIElementPropVal* value)
{
    return XuiStoreTag(&static_cast<XuiDragableContainer*>(instance)->m_Tag, value);
}

XUIRESULT XuiDragableContainer::OnCreate()
{
    // Draws nothing of its own: the control's drawing follows.
    m_hObj->renderDelegate.Bind<XuiDragableContainer, &XuiDragableContainer::OnRender>(this);
    m_DockedItemPath.clear();
    m_UsePointedIntersection = 0;
    return XUI_S_OK;
}

XUIRESULT XuiDragableContainer::OnRender(XUIMessageRender*, int32_t&)
{
    return XUI_S_OK;
}

bool XuiDragableContainer::IsOver(_XUIOBJ* hItem, float x, float y)
{
    XuiElement* element = XuiElementFromHandle(m_hObj);
    element->UpdateXForm(nullptr, 0, nullptr);
    // With this flag the pointer alone decides, however much of the item lies over the container.
    if (m_UsePointedIntersection)
        return element->HitTest(XUIVector{x, y, 0.0f});

    _XUIOBJ* part = XuiDynamicCast(hItem, XuiDragableItem::s_hClass);
    XuiDragableItem* item = part ? static_cast<XuiDragableItem*>(part->pInstance) : nullptr;
    XuiElement* itemElement = XuiElementFromHandle(hItem);
    if (!item || !itemElement)
        return false;
    // Where the item is being dragged; an item without a duplicate is
    // judged where it stands.
    XUIMatrix placed;
    if (!item->GetDuplicateXForm(&placed)) {
        itemElement->UpdateXForm(nullptr, 0, nullptr);
        placed = itemElement->m_FullXForm;
    }
    return Overlap(WorldBox(itemElement->m_Width, itemElement->m_Height, placed),
                   WorldBox(element->m_Width, element->m_Height, element->m_FullXForm));
}

XUIRESULT XuiDragableContainer::OnDragEnter(XUIMessage* message, int32_t&)
{
    XUIMessageDragEnter* enter = message ? static_cast<XUIMessageDragEnter*>(message->pvData) : nullptr;
    if (!enter || !enter->hItem)
        return XUI_S_OK;
    void* itemInstance = nullptr;
    XUIRESULT hr = XuiObjectFromHandle(enter->hItem, &itemInstance);
    // An empty container Tag matches an item whose Tag is empty or absent, since TagOf gives an
    // empty string for both.
    if (m_Tag != XUI_CONTAINER_TAG_ANY && m_Tag != TagOf(enter->hItem))
        return hr;
    if (!IsOver(enter->hItem, enter->x, enter->y))
        return hr;

    // The item sends XM_DRAG_DROP, naming this container, only if it finds bAccepted set.
    enter->bAccepted = 1;
    enter->hContainer = m_hObj;
    // The old path has to be resolved before the new one replaces it. If it no longer leads to a
    // draggable item, nothing is undocked.
    if (!m_DockedItemPath.empty()) {
        _XUIOBJ* scene = XuiFindParent(m_hObj, XuiScene::s_hClass);
        _XUIOBJ* docked = scene ? XuiFindChild(scene, m_DockedItemPath.c_str(), nullptr) : nullptr;
        _XUIOBJ* dockedPart = XuiDynamicCast(docked, XuiDragableItem::s_hClass);
        if (dockedPart && dockedPart->pInstance)
            static_cast<XuiDragableItem*>(dockedPart->pInstance)->UnDock();
    }
    m_DockedItemPath = DockedPath(enter->hItem);
    return hr;
}
