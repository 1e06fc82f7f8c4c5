/*
 * Lets the user drag a duplicate of a control's visual while the control itself stays in place. A
 * press loads the duplicate and records where it was grabbed, moves shift it and can start a
 * rocking swing, and a release offers the item to containers with a bubbled XM_DRAG_ENTER before
 * the duplicate is destroyed. While m_Dragging is set, OnRender draws the base and then the
 * duplicate, at once or through a deferred command. m_DragXForm holds the drag's own transform; it
 * is rebuilt when m_bDragXFormChanged is set and lent to the element just while the duplicate
 * draws.
 */
#include "xui/Class/XuiDragableItemClass.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "GEBase/Math/tQuaternion.h"
#include "GEBase/Math/tQuaternionConst.h"
#include "GEBase/Math/ttyper.h"
#include "GEBase/trace.h"
#include "xui/Class/XuiButtonClass.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Class/XuiVisualClass.h"
#include "xui/Core/XuiFocus.h"
#include "xui/Core/XuiModule.h"
#include "xui/Core/XuiNameTable.h"
#include "xui/Core/XuiRender.h"

using namespace Xui;

namespace {

constexpr const char* kDragableItemSource = "Class/XuiDragableItemClass.cpp";
// Serves as the tolerance for rotations too: a scale of 1.00005 counts as 1 and its matrix step is
// skipped.
constexpr float kScaleEpsilon = 1e-4f;

// What a deferred command carries: the item and the render data it got.
struct DeferredDuplicate {
    // A plain pointer, so the item has to stay alive until the command has run.
    XuiDragableItem* item;
    XUIMessageRender render;
};

void ScaleColumn(XUIMatrix& m, int column, float s)
{
    // Row 3 holds the translation and is scaled as well, so the shift by the pivot made beforehand
    // scales along with the axes.
    for (int row = 0; row < 4; ++row)
        m[row][column] *= s;
}

bool IsIdentityRotation(const XUIQuaternion& q)
{
    const float e = kScaleEpsilon;
    // The sign of w is ignored because q and -q describe the same rotation.
    return std::fabs(q.x) < e && std::fabs(q.y) < e && std::fabs(q.z) < e && std::fabs(std::fabs(q.w) - 1.0f) < e;
}

}  // namespace

const XUIElementPropDef* Xui::XuiDragableItem::_GetPropDef(uint32_t* count)
{
    static XUIElementPropDef table[3];
    static bool filled = false;
    if (!filled) {
        table[0] = XuiPropDef<XuiDragableItem>(XuiSharedPropName("Dragging"), XUI_EPT_BOOL,
            &XuiDragableItem::m_Dragging, XuiDefault_False(), "lineedit string");
        table[1] = XuiPropDef<XuiDragableItem>(XuiSharedPropName("RockEnabled"), XUI_EPT_BOOL,
            &XuiDragableItem::m_RockEnabled, XuiDefault_False(), "lineedit string");
        table[2] = XuiPropDef<XuiDragableItem>(XuiSharedPropName("Tag"), XUI_EPT_STRING, &XuiDragableItem::m_Tag,
            XuiDefault_EmptyString(), "lineedit string");
        // Both accessors are set before the sort, which may move Tag away from row 2.
        table[2].pfnGetProp = &XuiDragableItem_GetTag;
        table[2].pfnSetProp = &XuiDragableItem_SetTag;
        XuiSortPropDefs(table, 3);
        filled = true;
    }
    *count = 3;
    return table;
}

XUIRESULT Xui::XuiDragableItem_GetTag(uint32_t, void* instance, XUIElementPropVal* value)
{
    return XUIElementPropVal_SetString(value, static_cast<XuiDragableItem*>(instance)->m_Tag.c_str());
}

XUIRESULT Xui::XuiStoreTag(std::string* tag, const XUIElementPropVal* value)
{
    // A value of another type leaves the old tag as it was; a null string clears it.
    if (!value || value->type != XUI_EPT_STRING)
        return XUI_E_PROPERTY_TYPE;
    *tag = value->strVal ? value->strVal : "";
    return XUI_S_OK;
}

XUIRESULT Xui::XuiDragableItem_SetTag(uint32_t, void* instance, const XUIElementPropVal* value)
{
    return XuiStoreTag(&static_cast<XuiDragableItem*>(instance)->m_Tag, value);
}

XUIRESULT XuiDragableItem::OnCreate()
{
    m_hObj->renderDelegate.Bind<XuiDragableItem, &XuiDragableItem::OnRender>(this);
    m_Dragging = 0;
    m_RockEnabled = 0;
    // The rock starts with swings of up to 45 degrees. The step is an angle in radians added per
    // drawing of the duplicate, not per unit of time, and the damping multiplies the amplitude at
    // each turning point.
    m_fRockAmplitudeLimit = ttyper<float>::PiDiv4;
    m_fRockStep = 0.1f;
    m_fRockDamping = 0.6f;
    m_fRockAmplitude = 0.0f;
    m_fRockAngle = 0.0f;
    m_nRockDirection = 0;
    m_fHangAngle = 0.0f;
    m_DragXForm = XFormContext();
    m_bDragXFormChanged = 0;
    m_hDuplicate = nullptr;
    return XUI_S_OK;
}

// Transforms

void XuiDragableItem::GetXFormContext(XuiElement* element, XFormContext* context)
{
    // Must cover the same fields as SetXFormContext: RenderDuplicate saves and restores the
    // element with this pair, and a field missing from one of them would not survive the drawing.
    context->pivot = element->m_Pivot;
    context->position = element->m_Position;
    context->scale = element->m_Scale;
    context->rotation = element->m_Rotation;
    context->local = element->m_LocalXForm;
    context->intermediate = element->m_CachedXForm;
    context->full = element->m_FullXForm;
}

void XuiDragableItem::SetXFormContext(XuiElement* element, const XFormContext* context)
{
    element->m_Pivot = context->pivot;
    element->m_Position = context->position;
    element->m_Scale = context->scale;
    element->m_Rotation = context->rotation;
    element->m_LocalXForm = context->local;
    element->m_CachedXForm = context->intermediate;
    element->m_FullXForm = context->full;
}

void XuiDragableItem::UpdateDuplicateXForm(XuiElement*)
{
    if (!m_bDragXFormChanged)
        return;
    // Moves and rock steps only set the flag, so several of them between two drawings cost one
    // rebuild.
    m_bDragXFormChanged = 0;
    XFormContext& c = m_DragXForm;
    XUIMatrix a;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            a[row][column] = row == column ? 1.0f : 0.0f;
    // The order is pivot to origin, scale, rotate, then back by pivot plus position, which keeps
    // the pivot fixed under scale and turn. With pivot x 10, scale 2 and position x 100, the pivot
    // lands at 0 * 2 + 110 = 110 and a point at x 15 lands at 5 * 2 + 110 = 120.
    a[3][0] = -c.pivot.x;
    a[3][1] = -c.pivot.y;
    a[3][2] = -c.pivot.z;
    if (std::fabs(c.scale.x - 1.0f) >= kScaleEpsilon)
        ScaleColumn(a, 0, c.scale.x);
    if (std::fabs(c.scale.y - 1.0f) >= kScaleEpsilon)
        ScaleColumn(a, 1, c.scale.y);
    if (!IsIdentityRotation(c.rotation)) {
        tMath::tVector<float, 4> q(c.rotation.x, c.rotation.y, c.rotation.z, c.rotation.w);
        XUIMatrix rotated;
        tMath::tMatrixMultiply(rotated, a, tMath::tQuaternionRotationMatrix4(q));
        a = rotated;
    }
    c.intermediate = a;
    c.local = a;
    c.local[3][0] += c.pivot.x + c.position.x;
    c.local[3][1] += c.pivot.y + c.position.y;
    c.full = c.local;
}

bool XuiDragableItem::GetDuplicateXForm(XUIMatrix* world)
{
    XuiElement* element = XuiElementFromHandle(m_hObj);
    XuiElement* duplicate = XuiElementFromHandle(m_hDuplicate);
    if (!element || !duplicate)
        return false;
    // The item comes first, because its full matrix is the parent matrix for the duplicate's
    // update.
    element->UpdateXForm(nullptr, 0, nullptr);
    duplicate->UpdateXForm(&element->m_FullXForm, 0, nullptr);
    *world = duplicate->m_FullXForm;
    return true;
}

void XuiDragableItem::UnDock()
{
    // Only the drag flag is cleared; a duplicate that still exists is kept for the next press or
    // for OnDestroy.
    m_Dragging = 0;
    if (XuiElement* element = XuiElementFromHandle(m_hObj))
        element->SetTransfromInfoChangeBits(XUI_XFORM_ANCESTOR);
}

void XuiDragableItem::DirtyVisual()
{
    XuiControl* control = XuiControlFromHandle(m_hObj);
    if (XuiElement* visual = control ? XuiElementFromHandle(control->m_hVisual) : nullptr)
        visual->SetTransfromInfoChangeBits(XUI_XFORM_ALL);
}

void XuiDragableItem::DestroyDuplicate()
{
    _XUIOBJ* duplicate = m_hDuplicate;
    // The member is cleared before the destruction, so code that runs during it finds no handle to
    // a dying object.
    m_hDuplicate = nullptr;
    if (duplicate)
        XuiDestroyObject(duplicate);
}

// Drawing

XUIRESULT XuiDragableItem::OnRender(XUIMessageRender* render, int32_t& handled)
{
    XuiElement* element = XuiElementFromHandle(m_hObj);
    // Returning with handled untouched leaves the drawing of a resting or hidden item to the base
    // class.
    if (!m_Dragging || !element || !element->m_Show || !element->m_bShowState)
        return XUI_S_OK;
    UpdateDuplicateXForm(element);
    // From here on the base class is no longer reached by itself, so it is invoked by hand below.
    // That fixes the order: the item in its place first, the duplicate after it.
    handled = 1;
    DirtyVisual();
    _XUIOBJ* base = nullptr;
    XuiGetBaseObject(m_hObj, &base);
    void* dc = render ? render->hDC : nullptr;
    XUIMessageRender own;
    XUIMessage message;
    XuiMessageRender(&message, &own, dc, 0, element->m_BlendMode);
    XuiInvokeRender(base, &message);

    XUIMessageRender received = {};
    if (render)
        received = *render;
    _XUIDC* context = static_cast<_XUIDC*>(dc);
    if (XuiIsDeferredRenderEnabled(context)) {
        DeferredCallee command = {};
        command.pfnCallee = &_DeferredRenderCall;
        // Carries the render data by value, since the message it came from need not exist any more
        // when the command runs.
        DeferredDuplicate payload = {this, received};
        command.dwWord = sizeof(payload);
        static_assert(sizeof(payload) <= sizeof(command.payload), "deferred payload too large");
        memcpy(command.payload, &payload, sizeof(payload));
        XuiPushDeferredRenderCommand(context, &command);
    } else {
        RenderDuplicate(&received);
    }
    return XUI_S_OK;
}

void Xui::_DeferredRenderCall(void* payload, uint32_t size)
{
    // A payload too short for the struct is ignored rather than read past its end.
    if (!payload || size < sizeof(DeferredDuplicate))
        return;
    DeferredDuplicate command;
    // Copied instead of cast, as the payload bytes need not be aligned for the struct.
    memcpy(&command, payload, sizeof(command));
    if (command.item)
        command.item->RenderDuplicate(&command.render);
}

void XuiDragableItem::RenderDuplicate(const XUIMessageRender* render)
{
    XuiElement* element = XuiElementFromHandle(m_hObj);
    // A drag can be flagged while no duplicate exists (the property, or a
    // duplicate that could not be made): nothing to draw then.
    if (!element || !m_hDuplicate)
        return;
    XFormContext saved;
    // The element lends its transform fields to the duplicate's drawing; they are restored at the
    // end, so the item itself does not move. An early return added in between would have to
    // restore them too.
    GetXFormContext(element, &saved);

    if (m_RockEnabled && m_nRockDirection != 0) {
        m_fRockAngle += float(m_nRockDirection) * m_fRockStep;
        // At the limit the swing shrinks, snaps to the new limit and turns round. From 0 with a
        // step of 0.1 and a limit of 0.785, the eighth step reaches 0.8: the amplitude becomes
        // 0.471, the angle 0.471, and the next steps run towards -0.471.
        if (m_fRockAmplitude <= std::fabs(m_fRockAngle)) {
            m_fRockAmplitude *= m_fRockDamping;
            // An amplitude of zero ends the rock; the two assignments after this block then leave
            // angle and direction at zero.
            if (m_fRockAmplitude <= 0.0f) {
                m_nRockDirection = 0;
                m_fRockAngle = 0.0f;
            }
            m_fRockAngle = m_fRockAngle > 0.0f ? m_fRockAmplitude : -m_fRockAmplitude;
            m_nRockDirection = -m_nRockDirection;
        }
        // A quaternion about z takes half the angle. The hang angle enters here alone, so it has
        // no effect unless a rock is running.
        const float half = (m_fRockAngle + m_fHangAngle) * 0.5f;
        m_DragXForm.rotation = XUIQuaternion{0.0f, 0.0f, std::sin(half), std::cos(half)};
        // The matrices of m_DragXForm follow at the next OnRender, as UpdateDuplicateXForm has
        // already run for this one.
        m_bDragXFormChanged = 1;
    }

    SetXFormContext(element, &m_DragXForm);
    XuiElement* duplicate = XuiElementFromHandle(m_hDuplicate);
    // Uses the saved full matrix as parent, because the element's own fields now hold the drag
    // transform.
    duplicate->UpdateXForm(&saved.full, 0, nullptr);
    XUIMessageRender data;
    XUIMessage message;
    XuiMessageRender(&message, &data, render ? render->hDC : nullptr, 0, element->m_BlendMode);
    XuiInvokeRender(m_hDuplicate, &message);
    SetXFormContext(element, &saved);
}

// Messages

XUIRESULT XuiDragableItem::OnDestroy()
{
    DestroyDuplicate();
    return XUI_S_OK;
}

XUIRESULT XuiDragableItem::OnInit(XUIMessageInit*, int32_t&)
{
    XUIMessageGetBounds bounds = {0.0f, 0.0f};
    XUIMessage message;
    XuiMessage(&message, XM_GET_BOUNDS);
    message.cbData = sizeof(bounds);
    message.pvData = &bounds;
    XuiSendMessage(m_hObj, &message);
    // Without an answer to XM_GET_BOUNDS the initial size keeps its former value.
    if (message.bHandled)
        m_InitialSize = Point{bounds.width, bounds.height};
    return XUI_S_OK;
}

XUIRESULT XuiDragableItem::OnMouseDown(XUIMessageMouse* mouse, int32_t& handled)
{
    handled = 1;
    // A press on a disabled item, or one without mouse data, also ends a drag that was still
    // flagged.
    m_Dragging = 0;
    _XUIOBJ* outer = XuiGetOuter(m_hObj);
    XuiElement* element = XuiElementFromHandle(m_hObj);
    if (!mouse || !element || !XuiControlIsEnabled(outer))
        return XUI_S_OK;

    m_Dragging = 1;
    // A duplicate left over from an earlier drag is used again instead of loading a second one.
    if (!m_hDuplicate) {
        XUIRESULT hr = XuiLoadControlVisual(XuiDynamicCast(m_hObj, XuiControl::s_hClass), &m_hDuplicate, 0);
        if (XUI_FAILED(hr) || !m_hDuplicate) {
            // Without a duplicate there is nothing to drag: the press ends here.
            m_Dragging = 0;
            m_hDuplicate = nullptr;
            trace(kDragableItemSource, __LINE__, false, false, false, "XuiDragableItem %s: no duplicate of its visual (0x%08x)",
                  XuiElementGetAbsPath(outer), unsigned(hr));
            return XUI_FAILED(hr) ? hr : XUI_S_OK;
        }
    }
    XuiVisualPlayRange(m_hDuplicate, "Drag", "Drag", "EndDrag");
    XuiElement* duplicate = XuiElementFromHandle(m_hDuplicate);
    duplicate->UpdateXForm(nullptr, 0, nullptr);

    // In front of the draggable siblings; the others keep their places.
    if (element->m_pParent) {
        // Walks back from the last child to the last draggable one and swaps it with this item. If
        // A, C and D are draggable and B is not, pressing A turns the order A B C D into D B C A.
        for (XuiElement* child = element->m_pParent->m_pLastChild; child; child = child->m_pPrev) {
            if (!XuiDynamicCast(child->m_hObj, s_hClass))
                continue;
            if (child != element)
                XuiSwapOrder(child->m_hObj, m_hObj);
            break;
        }
    }

    // The matrices are refreshed before they are copied into the drag context. Position and pivot
    // are then replaced: the pivot becomes the grabbed point, so that the duplicate turns about
    // the pointer.
    element->UpdateXForm(nullptr, 0, nullptr);
    GetXFormContext(element, &m_DragXForm);
    XuiElementGetDerivedPosition(m_hObj, &m_DragXForm.position);
    m_LastPointer = Point{mouse->x, mouse->y};
    XuiElement_GetLocalHotPoint(element, mouse->x, mouse->y, &m_DragXForm.pivot.x, &m_DragXForm.pivot.y);

    XUIMatrix both;
    // Takes the pointer back through the item's and the duplicate's matrices to find the grabbed
    // point. OnMouseMove subtracts this offset, which keeps the duplicate from jumping to the
    // pointer with its origin.
    tMath::tMatrixMultiply(both, element->m_FullXForm, duplicate->m_FullXForm);
    XUIVector grab = XuiTransformCoord(XUIVector{mouse->x, mouse->y, 0.0f}, tMath::tMatrixInvert(both));
    m_GrabOffset = Point{grab.x, grab.y};
    duplicate->SetTransfromInfoChangeBits(XUI_XFORM_POSITION);

    // The turn that hangs the duplicate below the grab point.
    XUIMessageGetBounds bounds = {0.0f, 0.0f};
    XuiSendMessageData(m_hObj, XM_GET_BOUNDS, &bounds, sizeof(bounds));
    // The min and max allow for negative sizes: a width of -80 puts the centre at -40.
    const float cx = (std::min(0.0f, bounds.width) + std::max(0.0f, bounds.width)) * 0.5f;
    const float cy = (std::min(0.0f, bounds.height) + std::max(0.0f, bounds.height)) * 0.5f;
    const float dx = m_DragXForm.pivot.x - cx, dy = m_DragXForm.pivot.y - cy, dz = m_DragXForm.pivot.z;
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    m_fHangAngle = 0.0f;
    // A grab at the very centre gives no direction to hang in, and dividing by its length would
    // fail, so the angle stays 0.
    if (length >= tMath::tQuaternionConst<float>::unitEpsilon) {
        // The clamp catches rounding just beyond 1, for which acos returns NaN. For bounds of 100
        // by 40, a grab at (50, 0) gives dy = -20, down = 1 and no turn; a grab at (100, 20) gives
        // dx = 50, down = 0 and, after the sign change, minus 90 degrees.
        const float down = std::max(-1.0f, std::min(1.0f, -dy / length));
        m_fHangAngle = std::acos(down);
        if (dx / length > 0.0f)
            m_fHangAngle = -m_fHangAngle;
    }

    m_bDragXFormChanged = 1;
    return XuiBubblePointerNotify(m_hObj, XN_PRESS);
}

XUIRESULT XuiDragableItem::OnMouseMove(XUIMessageMouse* mouse, int32_t& handled)
{
    handled = 1;
    if (!m_Dragging || !mouse)
        return XUI_S_OK;
    const float dx = mouse->x - m_LastPointer.x;
    const float dy = mouse->y - m_LastPointer.y;
    m_DragXForm.position.x += dx;
    m_DragXForm.position.y += dy;
    m_bDragXFormChanged = 1;
    m_LastPointer = Point{mouse->x, mouse->y};
    if (m_RockEnabled && dx != 0.0f) {
        // Each sideways move restores the full swing, but angle and direction are set only from
        // rest, so a running rock goes on without a jump. A first dx of -3 starts it with
        // direction -1.
        m_fRockAmplitude = m_fRockAmplitudeLimit;
        if (m_nRockDirection == 0) {
            m_fRockAngle = 0.0f;
            m_nRockDirection = dx < 0.0f ? -1 : 1;
        }
    }
    XuiElement* element = XuiElementFromHandle(m_hObj);
    if (!m_hDuplicate || !element)
        return XUI_S_OK;
    XUIVector p = element->TransToLocalCoord(XUIVector{mouse->x, mouse->y, 0.0f});
    // A pointer at local x 30 with a grab offset of 12 puts the duplicate at x 18.
    XUIVector position = {p.x - m_GrabOffset.x, p.y - m_GrabOffset.y, 0.0f};
    return XuiElementSetPosition(m_hDuplicate, &position);
}

XUIRESULT XuiDragableItem::OnMouseUp(XUIMessageMouse* mouse, int32_t& handled)
{
    handled = 1;
    if (!m_Dragging || !mouse)
        return XUI_S_OK;
    // Cleared before the messages go out, so a drawing they cause shows the item at rest.
    m_Dragging = 0;
    _XUIOBJ* outer = XuiGetOuter(m_hObj);
    const uint32_t user = XuiGetMouseUser();
    // Compares the outer objects, since the focus may sit on another part of the same object.
    if (XuiGetOuter(XuiElementGetUserFocus(user)) == outer)
        XuiElementSetUserFocus(nullptr, user);

    XUIMessageDragEnter enter = {mouse->x, mouse->y, 0, m_hObj, nullptr};
    XUIMessage message;
    XuiMessage(&message, XM_DRAG_ENTER);
    message.cbData = sizeof(enter);
    message.pvData = &enter;
    // The duplicate must still exist here: a container calls GetDuplicateXForm while it handles
    // this message, to judge the item by where it was dragged.
    XuiBubbleMessage(m_hObj, &message);

    if (XuiElement* element = XuiElementFromHandle(m_hObj))
        element->SetTransfromInfoChangeBits(XUI_XFORM_ANCESTOR);
    // With no container accepting, no drop is announced and the drag simply ends.
    if (enter.bAccepted) {
        XUIMessageDragDrop drop = {mouse->x, mouse->y, m_hObj, enter.hContainer};
        XuiMessage(&message, XM_DRAG_DROP);
        message.cbData = sizeof(drop);
        message.pvData = &drop;
        XuiBubbleMessage(m_hObj, &message);
    }
    _XUIOBJ* duplicate = m_hDuplicate;
    m_hDuplicate = nullptr;
    return duplicate ? XuiDestroyObject(duplicate) : XUI_S_OK;
}
