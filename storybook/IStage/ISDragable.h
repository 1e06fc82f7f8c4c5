// The draggable page controls for scripts: dragging, drag area, collision
// rectangle and collidable names, release action, moves and their animations.
// The first argument is the control's handle; a null handle or one of another
// class does nothing and answers 0, false or null.
#pragma once
#include "GEBase/Math/tVector.h"

struct _XUIOBJ;

// A rectangle: x and y, then width and height.
struct XUIRect {
    float x;
    float y;
    float width;
    float height;
};

// Disabling a control while it is dragged ends the drag and reports the drag
// hint done.
void ISDragable_EnableDragable(_XUIOBJ* obj, int enable);
bool ISDragable_IsDragable(_XUIOBJ* obj);
bool ISDragable_IsDraging(_XUIOBJ* obj);
// The drag velocity while dragged; speed is left as it is otherwise.
void ISDragable_DragSpeed(_XUIOBJ* obj, tMath::tVector<float, 3>& speed);
void ISDragable_SetDragArea(_XUIOBJ* obj, float x, float y, float w, float h);
void ISDragable_EnableLimitDragArea(_XUIOBJ* obj, int on);
void ISDragable_SetCollisionRect(_XUIOBJ* obj, XUIRect rect);
void ISDragable_SetReleaseDragAction(_XUIOBJ* obj, int action);
void ISDragable_AddCollidableObject(_XUIOBJ* obj, const char* id);
void ISDragable_RemoveCollidableObject(_XUIOBJ* obj, const char* id);
void ISDragable_RemoveAllCollidableObject(_XUIOBJ* obj);
// Whether the control's collision rectangle overlaps the rectangle of the
// book scene's direct child of that id; touching edges overlap, a hidden
// element never does.
bool ISDragable_IsCollideWith(_XUIOBJ* obj, const char* id);
// The first collidable name the control overlaps, or null.
const char* ISDragable_GetCollideObject(_XUIOBJ* obj);
// The move's id, -1 when the control stands at (x, y, z) already.
int ISDragable_MoveTo(_XUIOBJ* obj, float x, float y, float z, float speed);
// A move runs and moveId is -1 or its id.
bool ISDragable_IsMoving(_XUIOBJ* obj, int moveId);
// Null names mean none.
void ISDragable_SetMoveAnimation(_XUIOBJ* obj, const char* left, const char* right);
void ISDragable_SetMoveToNormalAnimation(_XUIOBJ* obj, const char* afterLeft, const char* afterRight);
