// "ISWordBuildItem": a letter tile or a gap of the word-builder board. A tile
// is dragged as a duplicate of its visual (the draggable item it derives
// from); dropped on another shown, enabled item of the board, the two
// exchange their visuals and roles. A docked item is neither drawn nor picked
// up until it is undocked.
#pragma once
#include "xui/Core/XuiObjectImplBase.h"

#include <string>

namespace Xui {
class XuiDragableItem;
class XuiElement;
}

namespace IStage {

// Whether a tile's element is shown, by itself and by its state.
bool IsTileShown(const Xui::XuiElement* element);
// The drawing of a tile: a docked tile is not drawn; a dragged one is drawn
// only as its duplicate, which follows the finger, and not at its place.
XUIRESULT RenderTile(_XUIOBJ* hObj, int32_t docked, XUIMessageRender* render, int32_t& handled);

class ISWordBuildItem : public XuiObjectImplBase<ISWordBuildItem> {
public:
    static constexpr const char* kClassName = "ISWordBuildItem";
    static constexpr const char* kBaseClassName = "XuiDragableItem";

    // What the board makes of an item.
    enum Role { Role_EmptyGap = 0, Role_Movable = 1, Role_Fixed = 2, Role_Locked = 3 };

    XUIRESULT OnCreate();
    XUIRESULT OnRender(XUIMessageRender* render, int32_t& handled);
    XUIRESULT OnMouseDown(XUIMessageMouse* mouse, int32_t& handled);
    XUIRESULT OnMouseUp(XUIMessageMouse* mouse, int32_t& handled);
    XUIRESULT OnMouseMove(XUIMessageMouse* mouse, int32_t& handled);
    XUIRESULT OnDragEnter(XUIMessage* message, int32_t& handled);

    void Dock() { m_Docked = 1; }
    // Not dragging, not docked, transform to recompute.
    void UnDock();
    // The exchange with item, the dragged tile: visuals (with the suffix of
    // each side's role) and roles change places; a tile that takes over the
    // visual "Empty" docks.
    void SwapVisual(ISWordBuildItem* item);
    // Takes every '1' and '2' out of text: the letter a visual name shows.
    static void RemovePostFix(std::string& text);

    // The control's visual name, empty without a visual.
    std::string VisualName() const;
    // The draggable item part (dragging flag, duplicate, swing).
    Xui::XuiDragableItem* Dragable() const;

    int32_t m_Docked = 0;
    int32_t m_Role = Role_Movable;
};

}  // namespace IStage
