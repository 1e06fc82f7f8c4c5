// The letter tile of the word games, on the draggable item: what the
// word-builder's tile and the tile that page scripts drive share (docking,
// drawing, the visual name, and the checks of a press and of a drop).
#pragma once
#include <cstdint>
#include <string>

#include "xui/Core/XuiObjectImplBase.h"

namespace Xui {
class XuiDragableItem;
}

namespace IStage {

// The tile part of class T. T says which dragged items it takes, before the
// drop's hit test: T::Takes(dragged), with the dragged item's handle.
template <class T>
class ISWordTile : public XuiObjectImplBase<T> {
public:
    static constexpr const char* kBaseClassName = "XuiDragableItem";

    XUIRESULT OnCreate();
    // A docked tile is not drawn; a dragged one is drawn only as its
    // duplicate, which follows the finger, and not at its place.
    XUIRESULT OnRender(XUIMessageRender* render, int32_t& handled);

    void Dock() { m_Docked = 1; }
    // Not dragging, not docked, transform to recompute.
    void UnDock();

    // The control's visual name, empty without a visual.
    std::string VisualName() const;
    // The draggable item part (tag, dragging flag, duplicate, swing).
    Xui::XuiDragableItem* Dragable() const;

    int32_t m_Docked = 0;

protected:
    // What a press on the tile allows.
    enum Press { Press_Ignored, Press_Disabled, Press_Drag };
    // A press on a shown tile that is not docked ends its drag; then a
    // disabled tile goes no further, an empty one docks until a letter comes
    // and one without a parent element is traced, else the drag may start.
    Press CheckPress(const XUIMessageMouse* mouse);
    // The tile a drop brings when it lands on this one and T takes it: the
    // drop is accepted here. A drop back on its own place is handled and
    // refused.
    T* TakeDrop(XUIMessage* message, int32_t& handled);
};

}  // namespace IStage
