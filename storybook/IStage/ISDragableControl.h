// "ISDragableControl": a touch animation the child can drag over the page; it
// moves back or on by itself and reports collisions with named objects.
// "ISDragableImage" and "ISDragableContainer" put the framework's draggable
// item and container under stage names without changing them.
#pragma once
#include <string>
#include <vector>

#include "GEBase/Math/tVector.h"
#include "xui/Core/XuiObjectImplBase.h"

struct XUIMessagePress;

namespace IStage {

// What a released control does (the scripts' "DragRelease_" constants).
enum DragReleaseAction { DragRelease_Stay = 0, DragRelease_MoveBack = 1, DragRelease_ResetPos = 2 };

// The next move id of the process: 1, 2, 3 ...
int GetMovementInstance();

class ISDragableControl : public XuiObjectImplBase<ISDragableControl> {
public:
    static constexpr const char* kClassName = "ISDragableControl";
    static constexpr const char* kBaseClassName = "ISTouchAnimation";
    // The rest pose's animation.
    static constexpr const char* NORMAL_NAME = "Normal";

    // "Dragable".
    static const XUIElementPropDef* _GetPropDef(uint32_t* count);

    // Moves to target (parent coordinates) at speed pixels per second; the
    // new move id, -1 when the control is at the target already.
    int MoveToWithSpeed(const tMath::tVector<float, 3>& target, float speed);
    // Appends a copy of the name unless it is null or listed already.
    void AddCollidableObject(const char* name);
    // Removes the first entry of that name.
    void RemoveCollidableObject(const char* name);
    void RemoveAllCollidableObject();
    // Plays the animation that ends the running move animation: the
    // after-left or after-right one, else "Normal".
    void PlayMoveToNormalAnimation();
    // The touch animation part stops counting as playing.
    void StopAnimation();

    XUIRESULT OnCreate();
    XUIRESULT OnDestroy();
    XUIRESULT OnTimer(XUIMessageTimer* timer, int32_t& handled);
    XUIRESULT OnInitResources(XUIMessage* message, int32_t& handled);
    XUIRESULT OnMouseDown(XUIMessageMouse* mouse, int32_t& handled);
    XUIRESULT OnMouseUp(XUIMessageMouse* mouse, int32_t& handled);
    XUIRESULT OnMouseMove(XUIMessageMouse* mouse, int32_t& handled);
    XUIRESULT OnPress(XUIMessagePress* press, int32_t& handled);

    // Offsets from the element's position, then width and height.
    float m_CollisionRect[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    tMath::tVector<float, 2> m_LastPointer = {0.0f, 0.0f};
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
    // Where the control stood at InitResources and at the last touch.
    tMath::tVector<float, 3> m_HomePos = {0.0f, 0.0f, 0.0f};
    tMath::tVector<float, 3> m_DragStartPos = {0.0f, 0.0f, 0.0f};
    int m_ReleaseAction = DragRelease_Stay;
    int m_bDragable = 0;
    int m_bMoving = 0;
    int m_nMoveId = -1;
    tMath::tVector<float, 3> m_MoveTarget = {0.0f, 0.0f, 0.0f};
    // Unit length.
    tMath::tVector<float, 3> m_MoveDirection = {0.0f, 0.0f, 0.0f};
    float m_fRemaining = 0.0f;
    // Pixels per second.
    float m_fMoveSpeed = 0.0f;
    std::string m_MoveAnimation;
    // Above 0 while the control counts as tapped (ticks of the tap timer).
    int m_nTouchedState = 0;
    // Left, top, right, bottom in screen pixels.
    float m_DragArea[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    std::vector<std::string> m_CollidableObjects;

private:
    // Plays a move animation; a missing one is traced and the control idles.
    void PlayMoveAnimation(const std::string& name, int notifyEnd);
    void DragStep(float x, float y);
    void MoveStep();
};

// The framework's draggable item and container under stage names; every
// message goes on to their base.
class ISDragableImage : public XuiObjectImplBase<ISDragableImage> {
public:
    static constexpr const char* kClassName = "ISDragableImage";
    static constexpr const char* kBaseClassName = "XuiDragableItem";
};

class ISDragableContainer : public XuiObjectImplBase<ISDragableContainer> {
public:
    static constexpr const char* kClassName = "ISDragableContainer";
    static constexpr const char* kBaseClassName = "XuiDragableContainer";
};

}  // namespace IStage
