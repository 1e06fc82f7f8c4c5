#include "IStage/ISWordBuildItemOri.h"

#include <cstdio>
#include <utility>

#include "GEBase/trace.h"
#include "IStage/ISCastTo.h"
#include "IStage/ISSequencer.h"
#include "IStage/ISSndSequencer.h"
#include "IStage/ISWordBuildItem.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiDragableItemClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XuiFocus.h"

namespace IStage {

namespace {

}  // namespace

XUIRESULT ISWordBuildItemOri::OnCreate()
{
    m_hObj->renderDelegate.Bind<ISWordBuildItemOri, &ISWordBuildItemOri::OnRender>(this);
    return XUI_S_OK;
}

Xui::XuiDragableItem* ISWordBuildItemOri::Dragable() const { return ISCastTo<Xui::XuiDragableItem>(m_hObj); }

std::string ISWordBuildItemOri::VisualName() const
{
    const Xui::XuiControl* control = Xui::XuiControlFromHandle(m_hObj);
    return control && control->m_Visual != XUI_NO_VISUAL ? control->m_Visual : std::string();
}

std::string ISWordBuildItemOri::Tag() const
{
    const Xui::XuiDragableItem* dragable = Dragable();
    return dragable ? dragable->m_Tag : std::string();
}

void ISWordBuildItemOri::SetHitSFX(const char* name) { m_HitSFX = name ? name : ""; }

void ISWordBuildItemOri::SetMoveSFX(const char* name) { m_MoveSFX = name ? name : ""; }

uint32_t ISWordBuildItemOri::PlaySound(const std::string& name)
{
    const ISSndSeqPlayParam param = {name.c_str(), 0, -1, 0, 0, nullptr, 1};
    ISSndSeqNotifyDelegates delegates;
    unsigned instance = 0;
    if (ISSnd_PlaySequenceEx(&param, &delegates, &instance) < 0)
        return 0;
    return instance;
}

void ISWordBuildItemOri::PlayDraggingSFX(const ISSequencerStateChanged& changed)
{
    if (changed.newState != 0 || m_MoveSFX.empty())
        return;
    m_nDragSoundId = 0;
    m_nDragSoundId = PlaySound(m_MoveSFX);
    // The next move tries again: the id 0 plays nothing.
    if (m_nDragSoundId == 0)
        TRACE_ALWAYS("ISWordBuildItemOri: play dragging sfx failed!\n");
}

void ISWordBuildItemOri::UnDock()
{
    m_Docked = 0;
    if (Xui::XuiDragableItem* dragable = Dragable())
        dragable->UnDock();
}

XUIRESULT ISWordBuildItemOri::OnRender(XUIMessageRender* render, int32_t& handled)
{
    return RenderTile(m_hObj, m_Docked, render, handled);
}

XUIRESULT ISWordBuildItemOri::OnDestroy()
{
    const Xui::XuiElement* element = Xui::XuiElementFromHandle(m_hObj);
    std::printf("ISWordBuildItemOri::OnDestroy() %s\n", element ? element->m_Id.c_str() : "");
    return XUI_S_OK;
}

XUIRESULT ISWordBuildItemOri::OnMouseDown(XUIMessageMouse* mouse, int32_t& handled)
{
    handled = 1;
    Xui::XuiDragableItem* dragable = Dragable();
    Xui::XuiElement* element = Xui::XuiElementFromHandle(m_hObj);
    if (!mouse || !dragable || !IsTileShown(element) || m_Docked)
        return XUI_S_OK;
    dragable->m_Dragging = 0;
    m_Docked = 0;
    const bool enabled = XuiControlIsEnabled(XuiGetOuter(m_hObj));
    XUIRESULT hr = XUI_S_OK;
    if (enabled) {
        const Xui::XuiControl* control = Xui::XuiControlFromHandle(m_hObj);
        if (!control || !control->m_hVisual) {
            // An empty place has nothing to drag: it stays docked until a
            // letter comes.
            m_Docked = 1;
            return XUI_S_OK;
        }
        if (!element->m_pParent) {
            TRACE_ALWAYS("ISWordBuildItemOri %s has no parent element; it is not dragged", element->m_Id.c_str());
            return XUI_S_OK;
        }
        // The draggable part brings the tile in front of its draggable
        // siblings, makes the duplicate, the grab point and the hang angle,
        // and reports the press.
        XUIMessage message;
        XuiMessage(&message, XM_MOUSE_DOWN);
        message.cbData = sizeof(*mouse);
        message.pvData = mouse;
        hr = XuiSendMessageToBase(m_hObj, &message);
        if (!dragable->m_Dragging)
            return hr;
    }
    // A disabled tile still sounds its letter.
    if (!m_HitSFX.empty())
        PlaySound(m_HitSFX);
    return hr;
}

XUIRESULT ISWordBuildItemOri::OnMouseMove(XUIMessageMouse* mouse, int32_t& handled)
{
    handled = 1;
    Xui::XuiDragableItem* dragable = Dragable();
    if (!mouse || !dragable || !dragable->m_Dragging)
        return XUI_S_OK;
    XUIMessage message;
    XuiMessage(&message, XM_MOUSE_MOVE);
    message.cbData = sizeof(*mouse);
    message.pvData = mouse;
    const XUIRESULT hr = XuiSendMessageToBase(m_hObj, &message);
    if (!m_MoveSFX.empty() && !ISSnd_IsSequencePlayingByInstId(m_nDragSoundId))
        PlayDraggingSFX(ISSequencerStateChanged{});
    return hr;
}

XUIRESULT ISWordBuildItemOri::OnDragEnter(XUIMessage* message, int32_t& handled)
{
    XUIMessageDragEnter* enter = message ? static_cast<XUIMessageDragEnter*>(message->pvData) : nullptr;
    Xui::XuiElement* element = Xui::XuiElementFromHandle(m_hObj);
    if (!enter || !enter->hItem || !IsTileShown(element))
        return XUI_S_OK;
    const Xui::XuiDragableItem* dragged = ISCastTo<Xui::XuiDragableItem>(enter->hItem);
    const std::string tag = Tag();
    if (!dragged || (tag != kAnyTag && tag != dragged->m_Tag))
        return XUI_S_OK;
    // Edges count as on the tile.
    element->UpdateXForm(nullptr, 0, nullptr);
    if (!element->HitTest(XUIVector{enter->x, enter->y, 0.0f}))
        return XUI_S_OK;
    _XUIOBJ* outer = XuiGetOuter(m_hObj);
    if (XuiGetOuter(enter->hItem) == outer) {
        // Dropped back on its own place: not accepted.
        handled = 1;
        return XUI_S_OK;
    }
    ISWordBuildItemOri* item = ISCastTo<ISWordBuildItemOri>(enter->hItem);
    if (!item)
        return XUI_S_OK;
    enter->bAccepted = 1;
    enter->hContainer = m_hObj;
    SwapVisual(item);
    SwapSFX(item);
    return XUI_S_OK;
}

void ISWordBuildItemOri::SwapVisual(ISWordBuildItemOri* item)
{
    if (!item || item == this)
        return;
    const std::string src = item->VisualName();
    const std::string dst = VisualName();
    Xui::XuiControlSetVisual(item->m_hObj, dst.c_str());
    UnDock();
    Xui::XuiControlSetVisual(m_hObj, src.c_str());
    if (dst == "Empty")
        item->Dock();
}

void ISWordBuildItemOri::SwapSFX(ISWordBuildItemOri* item)
{
    if (!item || item == this)
        return;
    std::swap(m_HitSFX, item->m_HitSFX);
    Xui::XuiDragableItem* own = Dragable();
    Xui::XuiDragableItem* other = item->Dragable();
    if (own && other)
        std::swap(own->m_Tag, other->m_Tag);
}

}  // namespace IStage
