/*
 * Decides how a letter tile is drawn, pressed and dropped on, as template code shared by two tile
 * classes. The docked flag ties the parts together: while it is set nothing is drawn and a press
 * is ignored, and undocking clears it along with the draggable part's own state. The press and
 * drop checks move no letter themselves; they hand a verdict or the dropped tile back to their
 * caller.
 */
#include "IStage/ISWordTile.h"

#include "GEBase/trace.h"
#include "IStage/ISCastTo.h"
#include "IStage/ISWordBuildItem.h"
#include "IStage/ISWordBuildItemOri.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiDragableItemClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XuiFocus.h"

namespace IStage {

namespace {

// Whether a tile's element is shown, by itself and by its state.
bool IsTileShown(const Xui::XuiElement* element) { return element && element->m_Show && element->m_bShowState; }

}  // namespace

template <class T>
XUIRESULT ISWordTile<T>::OnCreate()
{
    this->m_hObj->renderDelegate.template Bind<ISWordTile, &ISWordTile::OnRender>(this);
    return XUI_S_OK;
}

template <class T>
XUIRESULT ISWordTile<T>::OnRender(XUIMessageRender* render, int32_t& handled)
{
    // Claiming the message without drawing is what hides a docked tile; with handled left alone
    // the base would still draw it.
    if (m_Docked) {
        handled = 1;
        return XUI_S_OK;
    }
    Xui::XuiDragableItem* dragable = Dragable();
    Xui::XuiElement* element = Xui::XuiElementFromHandle(this->m_hObj);
    if (!dragable || !dragable->m_Dragging || !IsTileShown(element))
        return XUI_S_OK;
    // Handled: the draggable base would draw the tile at its place as well.
    handled = 1;
    dragable->UpdateDuplicateXForm(element);
    dragable->RenderDuplicate(render);
    return XUI_S_OK;
}

template <class T>
void ISWordTile<T>::UnDock()
{
    m_Docked = 0;
    if (Xui::XuiDragableItem* dragable = Dragable())
        dragable->UnDock();
}

template <class T>
std::string ISWordTile<T>::VisualName() const
{
    const Xui::XuiControl* control = Xui::XuiControlFromHandle(this->m_hObj);
    return control && control->m_Visual != XUI_NO_VISUAL ? control->m_Visual : std::string();
}

template <class T>
Xui::XuiDragableItem* ISWordTile<T>::Dragable() const
{
    return ISCastTo<Xui::XuiDragableItem>(this->m_hObj);
}

template <class T>
typename ISWordTile<T>::Press ISWordTile<T>::CheckPress(const XUIMessageMouse* mouse)
{
    Xui::XuiDragableItem* dragable = Dragable();
    Xui::XuiElement* element = Xui::XuiElementFromHandle(this->m_hObj);
    if (!mouse || !dragable || !IsTileShown(element) || m_Docked)
        return Press_Ignored;
    // Cleared ahead of the remaining checks, so a press refused below also leaves the tile not
    // dragging.
    dragable->m_Dragging = 0;
    m_Docked = 0;
    if (!XuiControlIsEnabled(XuiGetOuter(this->m_hObj)))
        return Press_Disabled;
    const Xui::XuiControl* control = Xui::XuiControlFromHandle(this->m_hObj);
    // A tile without a visual has no letter to drag. Docking it makes OnRender skip it and stops
    // later presses at the first check.
    if (!control || !control->m_hVisual) {
        m_Docked = 1;
        return Press_Ignored;
    }
    if (!element->m_pParent) {
        TRACE_ALWAYS("%s %s has no parent element; it is not dragged", T::kClassName, element->m_Id.c_str());
        return Press_Ignored;
    }
    return Press_Drag;
}

template <class T>
T* ISWordTile<T>::TakeDrop(XUIMessage* message, int32_t& handled)
{
    XUIMessageDragEnter* enter = message ? static_cast<XUIMessageDragEnter*>(message->pvData) : nullptr;
    Xui::XuiElement* element = Xui::XuiElementFromHandle(this->m_hObj);
    _XUIOBJ* outer = XuiGetOuter(this->m_hObj);
    if (!enter || !enter->hItem || !IsTileShown(element) || !static_cast<const T*>(this)->Takes(enter->hItem))
        return nullptr;
    // Edges count as on the tile.
    element->UpdateXForm(nullptr, 0, nullptr);
    if (!element->HitTest(XUIVector{enter->x, enter->y, 0.0f}))
        return nullptr;
    // The same outer object means the tile was dropped on itself: the message ends here, but
    // bAccepted is not set.
    if (XuiGetOuter(enter->hItem) == outer) {
        handled = 1;
        return nullptr;
    }
    T* item = ISCastTo<T>(enter->hItem);
    if (!item)
        return nullptr;
    enter->bAccepted = 1;
    enter->hContainer = this->m_hObj;
    return item;
}

// The member bodies exist only in this source file, so a further tile class needs its own line
// here to link.
template class ISWordTile<ISWordBuildItem>;
template class ISWordTile<ISWordBuildItemOri>;

}  // namespace IStage
