// "ISDragableControl": a touch animation the child can drag over the page; it
// moves back or on by itself and reports collisions with named objects.
#pragma once
#include <string>
#include <vector>

#include "GEBase/Math/tVector.h"
#include "xui/Core/XuiObjectImplBase.h"

namespace IStage {

// What a released control does (the scripts' "DragRelease_" constants).
enum DragReleaseAction { DragRelease_Stay = 0, DragRelease_MoveBack = 1, DragRelease_ResetPos = 2 };

class ISDragableControl : public XuiObjectImplBase<ISDragableControl> {
public:
    static constexpr const char* kClassName = "ISDragableControl";
    static constexpr const char* kBaseClassName = "ISTouchAnimation";

    // Moves to target (parent coordinates) at speed pixels per second; the
    // new move id, -1 when the control is at the target already.
    int MoveToWithSpeed(const tMath::tVector<float, 3>& target, float speed);
    // Appends a copy of the name unless it is null or listed already.
    void AddCollidableObject(const char* name);
    // Removes the first entry of that name.
    void RemoveCollidableObject(const char* name);
    void RemoveAllCollidableObject();

    // Offsets from the element's position, then width and height.
    float m_CollisionRect[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    int m_bDraging = 0;
    // Pixels per second while dragged; z stays 0.
    tMath::tVector<float, 3> m_DragSpeed = {0.0f, 0.0f, 0.0f};
    int m_bLimitDragArea = 0;
    // Played while moving towards smaller and larger x.
    std::string m_MoveLeftAnimation;
    std::string m_MoveRightAnimation;
    // Played when a move that played the left or right animation ends.
    std::string m_AfterLeftAnimation;
    std::string m_AfterRightAnimation;
    int m_ReleaseAction = DragRelease_Stay;
    int m_bDragable = 0;
    int m_bMoving = 0;
    int m_nMoveId = -1;
    // Left, top, right, bottom in screen pixels.
    float m_DragArea[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Above 0 while the control reacts to a touch.
    int m_nTouchedState = 0;
    std::vector<std::string> m_CollidableObjects;
};

}  // namespace IStage
