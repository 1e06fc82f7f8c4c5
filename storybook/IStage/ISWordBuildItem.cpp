/*
 * Handles presses and drops on word-builder tiles, where a visual name is a letter plus a suffix
 * for the tile's role. An accepted drop goes from OnDragEnter through TakeDrop to SwapVisual,
 * which exchanges letters and roles.
 */
#include "IStage/ISWordBuildItem.h"

#include "xui/Class/XuiControlClass.h"
#include "xui/Core/XuiFocus.h"

#include <algorithm>
#include <utility>

namespace IStage {

namespace {

// The letter text with the suffix of the role that will show it.
std::string WithSuffix(std::string text, int32_t role)
{
    // The suffix is not the role's number: Role_Locked is 3 but adds "2", while gaps and fixed
    // tiles add nothing.
    if (role == ISWordBuildItem::Role_Movable)
        text += "1";
    else if (role == ISWordBuildItem::Role_Locked)
        text += "2";
    return text;
}

} // namespace

void ISWordBuildItem::RemovePostFix(std::string& text)
{
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '1' || c == '2'; }), text.end());
}

XUIRESULT ISWordBuildItem::OnMouseDown(XUIMessageMouse* mouse, int32_t& handled)
{
    handled = 1;
    // Not handled: the draggable part makes the duplicate, the grab point and
    // the hang angle, and reports the press.
    if (m_Role != Role_Locked && CheckPress(mouse) == Press_Drag)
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

bool ISWordBuildItem::Takes(_XUIOBJ*) const { return XuiControlIsEnabled(XuiGetOuter(m_hObj)); }

XUIRESULT ISWordBuildItem::OnDragEnter(XUIMessage* message, int32_t& handled)
{
    if (ISWordBuildItem* item = TakeDrop(message, handled))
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
    // Each letter gets the suffix of the role it moves to, so both names are built before the
    // roles swap. Dropping "A1" (movable) on "Empty" (gap) gives this tile "A1" and the dragged
    // one "Empty", which then docks.
    dst = WithSuffix(dst, m_Role);
    Xui::XuiControlSetVisual(item->m_hObj, dst.c_str());
    UnDock();
    Xui::XuiControlSetVisual(m_hObj, WithSuffix(src, item->m_Role).c_str());
    std::swap(m_Role, item->m_Role);
    if (dst == "Empty")
        item->Dock();
}

}  // namespace IStage
