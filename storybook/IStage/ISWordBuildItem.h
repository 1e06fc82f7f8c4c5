// "ISWordBuildItem": a letter tile or a gap of the word-builder board. A tile
// is dragged as a duplicate of its visual (the draggable item it derives
// from); dropped on another shown, enabled item of the board, the two
// exchange their visuals and roles. A docked item is neither drawn nor picked
// up until it is undocked.
#pragma once
#include <cstdint>
#include <string>

#include "IStage/ISWordTile.h"

namespace IStage {

class ISWordBuildItem : public ISWordTile<ISWordBuildItem> {
public:
    static constexpr const char* kClassName = "ISWordBuildItem";

    // What the board makes of an item.
    enum Role { Role_EmptyGap = 0, Role_Movable = 1, Role_Fixed = 2, Role_Locked = 3 };

    XUIRESULT OnMouseDown(XUIMessageMouse* mouse, int32_t& handled);
    XUIRESULT OnMouseUp(XUIMessageMouse* mouse, int32_t& handled);
    XUIRESULT OnMouseMove(XUIMessageMouse* mouse, int32_t& handled);
    XUIRESULT OnDragEnter(XUIMessage* message, int32_t& handled);

    // The exchange with item, the dragged tile: visuals (with the suffix of
    // each side's role) and roles change places; a tile that takes over the
    // visual "Empty" docks.
    void SwapVisual(ISWordBuildItem* item);
    // Takes every '1' and '2' out of text: the letter a visual name shows.
    static void RemovePostFix(std::string& text);
    // Only an enabled tile takes a drop.
    bool Takes(_XUIOBJ* dragged) const;

    int32_t m_Role = Role_Movable;
};

}  // namespace IStage
