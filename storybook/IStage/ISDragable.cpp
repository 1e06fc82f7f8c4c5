/*
 * Gives scripts plain functions over a draggable control's handle. Each call casts the handle
 * again and then reads or writes the control's fields or forwards to its methods, so no state is
 * kept here. Dragging and moving are carried out by the control itself. The collision test is
 * worked out here, from the control's collision rectangle and the bounds of a scene child found by
 * its id, and the search for a collided object repeats that test over the control's list of names.
 */
#include "IStage/ISDragable.h"

#include <string>

#include "GEBase/trace.h"
#include "IStage/ISCore.h"
#include "IStage/ISDialog.h"
#include "IStage/ISDragableControl.h"
#include "IStage/ISObjectCast.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XuiObject.h"

namespace {

// The drag hint of the page's indicator.
const int kIndicatorDrag = 1;

IStage::ISDragableControl* Control(_XUIOBJ* obj) { return IStage::ISObjectCast<IStage::ISDragableControl>(obj); }

// Building a std::string from a null pointer is undefined, so null becomes the empty name here.
std::string NameOrNone(const char* name) { return name ? name : ""; }

// x from left to right, y from top to bottom.
struct Box {
    float left, top, right, bottom;
};

bool Overlap(const Box& a, const Box& b)
{
    return !(a.right < b.left || b.right < a.left || a.bottom < b.top || b.bottom < a.top);
}

}  // namespace

void ISDragable_EnableDragable(_XUIOBJ* obj, int enable)
{
    IStage::ISDragableControl* control = Control(obj);
    if (!control)
        return;
    control->m_bDragable = enable;
    // The drag hint is reported done only when a drag was really running; clearing the flag first
    // keeps a second disable from reporting it again.
    if (!enable && control->m_bDraging) {
        control->m_bDraging = 0;
        ISCore_NotifyIndicatorDone(kIndicatorDrag);
    }
}

bool ISDragable_IsDragable(_XUIOBJ* obj)
{
    IStage::ISDragableControl* control = Control(obj);
    // The stored number is compared with 1, so callers have to pass exactly 1 to enable dragging.
    return control && control->m_bDragable == 1;
}

bool ISDragable_IsDraging(_XUIOBJ* obj)
{
    IStage::ISDragableControl* control = Control(obj);
    return control && control->m_bDraging;
}

void ISDragable_DragSpeed(_XUIOBJ* obj, tMath::tVector<float, 3>& speed)
{
    IStage::ISDragableControl* control = Control(obj);
    if (control && control->m_bDraging)
        speed = control->m_DragSpeed;
}

void ISDragable_SetDragArea(_XUIOBJ* obj, float x, float y, float w, float h)
{
    if (IStage::ISDragableControl* control = Control(obj)) {
        // Kept as edges, not as a size: x 10 and w 100 store 10 and 110. Setting the area does not
        // switch the limit on; that is a separate call.
        control->m_DragArea[0] = x;
        control->m_DragArea[1] = y;
        control->m_DragArea[2] = x + w;
        control->m_DragArea[3] = y + h;
    }
}

void ISDragable_EnableLimitDragArea(_XUIOBJ* obj, int on)
{
    if (IStage::ISDragableControl* control = Control(obj))
        control->m_bLimitDragArea = on;
}

void ISDragable_SetCollisionRect(_XUIOBJ* obj, XUIRect rect)
{
    if (IStage::ISDragableControl* control = Control(obj)) {
        // Unlike the drag area this keeps width and height, and x and y are offsets from the
        // control's position, so the rectangle follows the control as it moves.
        control->m_CollisionRect[0] = rect.x;
        control->m_CollisionRect[1] = rect.y;
        control->m_CollisionRect[2] = rect.width;
        control->m_CollisionRect[3] = rect.height;
    }
}

void ISDragable_SetReleaseDragAction(_XUIOBJ* obj, int action)
{
    if (IStage::ISDragableControl* control = Control(obj))
        control->m_ReleaseAction = action;
}

void ISDragable_AddCollidableObject(_XUIOBJ* obj, const char* id)
{
    // The name is matched to a scene child when a collision is tested, not at this point.
    if (IStage::ISDragableControl* control = Control(obj))
        control->AddCollidableObject(id);
}

void ISDragable_RemoveCollidableObject(_XUIOBJ* obj, const char* id)
{
    if (IStage::ISDragableControl* control = Control(obj))
        control->RemoveCollidableObject(id);
}

void ISDragable_RemoveAllCollidableObject(_XUIOBJ* obj)
{
    if (IStage::ISDragableControl* control = Control(obj))
        control->RemoveAllCollidableObject();
}

// Both positions are compared as stored, with no conversion between parents, so the control and
// the target need to share a coordinate space. A missing control, scene or child is traced and
// answers false, while a hidden one answers false without a trace.
bool ISDragable_IsCollideWith(_XUIOBJ* obj, const char* id)
{
    IStage::ISDragableControl* control = Control(obj);
    _XUIOBJ* spread = ISCore_GetSpread();
    _XUIOBJ* target = nullptr;
    if (spread && id)
        XuiElementGetChildById(spread, id, &target);
    Xui::XuiElement* element = control ? Xui::XuiElementFromHandle(obj) : nullptr;
    Xui::XuiElement* other = target ? Xui::XuiElementFromHandle(target) : nullptr;
    if (!element || !other) {
        TRACE_ALWAYS("H");
        return false;
    }
    if (!XuiElementIsShown(obj) || !XuiElementIsShown(target))
        return false;
    const float* rect = control->m_CollisionRect;
    // A control at x 100 with a rectangle x of 10 and width of 50 covers 110 to 160; a target
    // starting at 160 touches it and counts as a hit.
    const float left = element->m_Position.x + rect[0];
    const float top = element->m_Position.y + rect[1];
    const Box mine = {left, top, left + rect[2], top + rect[3]};
    const Box theirs = {other->m_Position.x, other->m_Position.y, other->m_Position.x + other->m_Width,
                        other->m_Position.y + other->m_Height};
    return Overlap(mine, theirs);
}

const char* ISDragable_GetCollideObject(_XUIOBJ* obj)
{
    IStage::ISDragableControl* control = Control(obj);
    if (!control)
        return nullptr;
    // List order decides when several names overlap. The pointer returned belongs to a string in
    // the control's list, so copy the name before changing that list. A listed name with no child
    // in the scene is traced each time the search reaches it.
    for (const std::string& name : control->m_CollidableObjects)
        if (ISDragable_IsCollideWith(obj, name.c_str()))
            return name.c_str();
    return nullptr;
}

int ISDragable_MoveTo(_XUIOBJ* obj, float x, float y, float z, float speed)
{
    IStage::ISDragableControl* control = Control(obj);
    if (!control)
        return -1;
    return control->MoveToWithSpeed(tMath::tVector<float, 3>(x, y, z), speed);
}

bool ISDragable_IsMoving(_XUIOBJ* obj, int moveId)
{
    IStage::ISDragableControl* control = Control(obj);
    // Here -1 asks about any move. A -1 returned by the move call, if passed on unchecked,
    // therefore matches whatever move is running instead of none.
    return control && control->m_bMoving && (moveId == -1 || moveId == control->m_nMoveId);
}

void ISDragable_SetMoveAnimation(_XUIOBJ* obj, const char* left, const char* right)
{
    if (IStage::ISDragableControl* control = Control(obj)) {
        control->m_MoveLeftAnimation = NameOrNone(left);
        control->m_MoveRightAnimation = NameOrNone(right);
    }
}

void ISDragable_SetMoveToNormalAnimation(_XUIOBJ* obj, const char* afterLeft, const char* afterRight)
{
    if (IStage::ISDragableControl* control = Control(obj)) {
        control->m_AfterLeftAnimation = NameOrNone(afterLeft);
        control->m_AfterRightAnimation = NameOrNone(afterRight);
    }
}
