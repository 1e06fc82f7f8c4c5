/*
 * Drives letter tiles that exchange visual, hit sound and tag when one is dropped on another. The
 * mouse handlers mark their messages as handled and pass them on to the draggable base part
 * themselves, so that they can check its dragging state before playing a sound. A drop runs from
 * OnDragEnter through TakeDrop to SwapVisual and SwapSFX.
 */
#include "IStage/ISWordBuildItemOri.h"

#include <cstdio>
#include <utility>

#include "GEBase/trace.h"
#include "IStage/ISCastTo.h"
#include "IStage/ISSequencer.h"
#include "IStage/ISSndSequencer.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiDragableItemClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XuiFocus.h"

namespace IStage {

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
    // OnMouseMove passes a value-initialized record, whose newState of 0 gets through this test.
    if (changed.newState != 0 || m_MoveSFX.empty())
        return;
    m_nDragSoundId = 0;
    m_nDragSoundId = PlaySound(m_MoveSFX);
    // The next move tries again: the id 0 plays nothing.
    if (m_nDragSoundId == 0)
        TRACE_ALWAYS("ISWordBuildItemOri: play dragging sfx failed!\n");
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
    const Press press = CheckPress(mouse);
    if (press == Press_Ignored)
        return XUI_S_OK;
    XUIRESULT hr = XUI_S_OK;
    if (press == Press_Drag) {
        // The draggable part brings the tile in front of its draggable
        // siblings, makes the duplicate, the grab point and the hang angle,
        // and reports the press.
        XUIMessage message;
        XuiMessage(&message, XM_MOUSE_DOWN);
        message.cbData = sizeof(*mouse);
        message.pvData = mouse;
        // Sent explicitly because m_Dragging is only meaningful after the base part has seen the
        // press. If no drag began, the tile stays silent.
        hr = XuiSendMessageToBase(m_hObj, &message);
        const Xui::XuiDragableItem* dragable = Dragable();
        if (!dragable || !dragable->m_Dragging)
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
    // Starts the move sound again only after the last instance has ended, so a long drag repeats
    // it without overlap.
    if (!m_MoveSFX.empty() && !ISSnd_IsSequencePlayingByInstId(m_nDragSoundId))
        PlayDraggingSFX(ISSequencerStateChanged{});
    return hr;
}

bool ISWordBuildItemOri::Takes(_XUIOBJ* dragged) const
{
    const Xui::XuiDragableItem* other = ISCastTo<Xui::XuiDragableItem>(dragged);
    const std::string tag = Tag();
    // The tag of the receiving tile decides: a tile tagged "<any>" takes one tagged "a", but "a"
    // does not take "<any>". Two tiles with empty tags match.
    return other && (tag == kAnyTag || tag == other->m_Tag);
}

XUIRESULT ISWordBuildItemOri::OnDragEnter(XUIMessage* message, int32_t& handled)
{
    if (ISWordBuildItemOri* item = TakeDrop(message, handled)) {
        SwapVisual(item);
        SwapSFX(item);
    }
    return XUI_S_OK;
}

void ISWordBuildItemOri::SwapVisual(ISWordBuildItemOri* item)
{
    if (!item || item == this)
        return;
    // Both names are copied before either visual changes. With "A" dropped on "Empty", the dragged
    // tile becomes "Empty" and docks, while this one is undocked and shows "A".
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
    // The tag travels with the letter and so changes what each tile takes next: after "a" is
    // dropped on "<any>", this tile has "a" and the dragged one "<any>". The move sounds stay
    // where they are.
    if (own && other)
        std::swap(own->m_Tag, other->m_Tag);
}

}  // namespace IStage
