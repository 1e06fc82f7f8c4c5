#include "IStage/ISWordBuildItem.h"

#include "GEBase/trace.h"
#include "IStage/ISCastTo.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiDragableItemClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XuiFocus.h"

#include <algorithm>
#include <utility>

namespace IStage {

bool IsTileShown(const Xui::XuiElement* element) { return element && element->m_Show && element->m_bShowState; }

XUIRESULT RenderTile(_XUIOBJ* hObj, int32_t docked, XUIMessageRender* render, int32_t& handled)
{
    if (docked) {
        handled = 1;
        return XUI_S_OK;
    }
    Xui::XuiDragableItem* dragable = ISCastTo<Xui::XuiDragableItem>(hObj);
    Xui::XuiElement* element = Xui::XuiElementFromHandle(hObj);
    if (!dragable || !dragable->m_Dragging || !IsTileShown(element))
        return XUI_S_OK;
    // Handled: the draggable base would draw the tile at its place as well.
    handled = 1;
    dragable->UpdateDuplicateXForm(element);
    dragable->RenderDuplicate(render);
    return XUI_S_OK;
}

namespace {

// The letter text with the suffix of the role that will show it.
std::string WithSuffix(std::string text, int32_t role)
{
    if (role == ISWordBuildItem::Role_Movable)
        text += "1";
    else if (role == ISWordBuildItem::Role_Locked)
        text += "2";
    return text;
}

} // namespace

XUIRESULT ISWordBuildItem::OnCreate()
{
    m_hObj->renderDelegate.Bind<ISWordBuildItem, &ISWordBuildItem::OnRender>(this);
    return XUI_S_OK;
}

Xui::XuiDragableItem* ISWordBuildItem::Dragable() const { return ISCastTo<Xui::XuiDragableItem>(m_hObj); }

std::string ISWordBuildItem::VisualName() const
{
    const Xui::XuiControl* control = Xui::XuiControlFromHandle(m_hObj);
    return control && control->m_Visual != XUI_NO_VISUAL ? control->m_Visual : std::string();
}

void ISWordBuildItem::RemovePostFix(std::string& text)
{
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '1' || c == '2'; }), text.end());
}

void ISWordBuildItem::UnDock()
{
    m_Docked = 0;
    if (Xui::XuiDragableItem* dragable = Dragable())
        dragable->UnDock();
}

XUIRESULT ISWordBuildItem::OnRender(XUIMessageRender* render, int32_t& handled)
{
    return RenderTile(m_hObj, m_Docked, render, handled);
}

XUIRESULT ISWordBuildItem::OnMouseDown(XUIMessageMouse* mouse, int32_t& handled)
{
    handled = 1;
    Xui::XuiDragableItem* dragable = Dragable();
    Xui::XuiElement* element = Xui::XuiElementFromHandle(m_hObj);
    if (!mouse || !dragable || !IsTileShown(element) || m_Role == Role_Locked || m_Docked)
        return XUI_S_OK;
    dragable->m_Dragging = 0;
    m_Docked = 0;
    if (!XuiControlIsEnabled(XuiGetOuter(m_hObj)))
        return XUI_S_OK;
    const Xui::XuiControl* control = Xui::XuiControlFromHandle(m_hObj);
    if (!control || !control->m_hVisual) {
        // An empty gap has nothing to drag: it stays docked until a letter comes.
        m_Docked = 1;
        return XUI_S_OK;
    }
    if (!element->m_pParent) {
        TRACE_ALWAYS("ISWordBuildItem %s has no parent element; it is not dragged", element->m_Id.c_str());
        return XUI_S_OK;
    }
    // The draggable part makes the duplicate, the grab point and the hang
    // angle, and reports the press.
    handled = 0;
    return XUI_S_OK;
}

XUIRESULT ISWordBuildItem::OnMouseMove(XUIMessageMouse*, int32_t& handled)
{
    if (m_Role == Role_Locked)
        handled = 1;
    return XUI_S_OK;
}

XUIRESULT ISWordBuildItem::OnMouseUp(XUIMessageMouse*, int32_t& handled)
{
    if (m_Role == Role_Locked)
        handled = 1;
    return XUI_S_OK;
}

XUIRESULT ISWordBuildItem::OnDragEnter(XUIMessage* message, int32_t& handled)
{
    XUIMessageDragEnter* enter = message ? static_cast<XUIMessageDragEnter*>(message->pvData) : nullptr;
    Xui::XuiElement* element = Xui::XuiElementFromHandle(m_hObj);
    _XUIOBJ* outer = XuiGetOuter(m_hObj);
    if (!enter || !enter->hItem || !IsTileShown(element) || !XuiControlIsEnabled(outer))
        return XUI_S_OK;
    // Edges count as on the tile.
    element->UpdateXForm(nullptr, 0, nullptr);
    if (!element->HitTest(XUIVector{enter->x, enter->y, 0.0f}))
        return XUI_S_OK;
    if (XuiGetOuter(enter->hItem) == outer) {
        // Dropped back on its own place: not accepted.
        handled = 1;
        return XUI_S_OK;
    }
    ISWordBuildItem* item = ISCastTo<ISWordBuildItem>(enter->hItem);
    if (!item)
        return XUI_S_OK;
    enter->bAccepted = 1;
    enter->hContainer = m_hObj;
    SwapVisual(item);
    return XUI_S_OK;
}

void ISWordBuildItem::SwapVisual(ISWordBuildItem* item)
{
    if (!item || item == this)
        return;
    std::string src = item->VisualName();
    std::string dst = VisualName();
    RemovePostFix(src);
    RemovePostFix(dst);
    dst = WithSuffix(dst, m_Role);
    Xui::XuiControlSetVisual(item->m_hObj, dst.c_str());
    UnDock();
    Xui::XuiControlSetVisual(m_hObj, WithSuffix(src, item->m_Role).c_str());
    std::swap(m_Role, item->m_Role);
    if (dst == "Empty")
        item->Dock();
}

}  // namespace IStage
