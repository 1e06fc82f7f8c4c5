/*
 * Moves an element by pointer or by timer. Mouse-down records the start and sets m_bDraging,
 * mouse-moves go through DragStep, and mouse-up ends the drag and runs the release action, which
 * may itself start a timed move. MoveToWithSpeed sets such a move up, and MoveStep carries it on
 * at each tick of the move timer until it lands on the target. m_bDraging gates the pointer path
 * and m_bMoving the timer path; starting a drag clears m_bMoving.
 */
#include "IStage/ISDragableControl.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "BaseFramework/AppGameManager.h"
#include "GEBase/trace.h"
#include "IStage/ISAnim.h"
#include "IStage/ISCore.h"
#include "IStage/ISDialog.h"
#include "IStage/ISScene.h"
#include "IStage/ISTouchAnimation.h"
#include "IStage/ISCastTo.h"
#include "xui/Class/XuiButtonClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XuiMessage.h"
#include "xui/Core/XuiProperty.h"
#include "xui/Core/XuiTimer.h"

namespace IStage {

namespace {

// Counts the ticks a short release counts as a tap.
constexpr uint32_t kTapTimer = 238;
// Advances a move.
constexpr uint32_t kMoveTimer = 254;
constexpr int kTapTicks = 2;
// A release this close to where the drag started is a tap.
constexpr float kTapDistance = 2.0f;
constexpr float kDefaultMoveSpeed = 40.0f;
// Compared on each axis; a smaller gap on all three counts as already there and starts no move.
constexpr float kSamePosition = 1e-6f;
// The drag hint of the page's indicator.
constexpr int kIndicatorDrag = 1;

int g_MovementInstance = 0;

tMath::tVector<float, 3> PositionOf(const Xui::XuiElement& element)
{
    return tMath::tVector<float, 3>(element.m_Position.x, element.m_Position.y, element.m_Position.z);
}

float Seconds(int ms) { return static_cast<float>(ms) / 1000.0f; }

}  // namespace

// Increments before returning, so the first id is 1 and -1 stays free to mean that no move began.
int GetMovementInstance() { return ++g_MovementInstance; }

const XUIElementPropDef* ISDragableControl::_GetPropDef(uint32_t* count)
{
    // Static because the caller receives a pointer into it; filled and sorted on the first call
    // only.
    static XUIElementPropDef table[1];
    static bool filled = false;
    if (!filled) {
        table[0] = XuiPropDef<ISDragableControl>("Dragable", XUI_EPT_BOOL, &ISDragableControl::m_bDragable,
                                                 XuiDefault_True(), nullptr);
        Xui::XuiSortPropDefs(table, 1);
        filled = true;
    }
    *count = 1;
    return table;
}

XUIRESULT ISDragableControl::OnCreate()
{
    // A control drags only when its scene file or a script says so.
    m_bDragable = 0;
    return XUI_S_OK;
}

XUIRESULT ISDragableControl::OnDestroy()
{
    // Both are killed whether or not they run, so that no tick reaches a control being destroyed.
    XuiKillTimer(m_hObj, kTapTimer);
    XuiKillTimer(m_hObj, kMoveTimer);
    return XUI_S_OK;
}

XUIRESULT ISDragableControl::OnInitResources(XUIMessage*, int32_t&)
{
    Xui::XuiElement* element = Xui::XuiElementFromHandle(m_hObj);
    if (!element)
        return XUI_S_OK;
    m_CollisionRect[0] = 0.0f;
    m_CollisionRect[1] = 0.0f;
    m_CollisionRect[2] = element->m_Width;
    m_CollisionRect[3] = element->m_Height;
    m_HomePos = PositionOf(*element);
    // These assignments replace earlier values, so a custom speed, release action or drag area has
    // to be set after this message.
    m_fMoveSpeed = kDefaultMoveSpeed;
    m_bLimitDragArea = 1;
    m_ReleaseAction = DragRelease_Stay;
    m_bMoving = 0;
    m_nTouchedState = 0;
    m_DragArea[0] = 0.0f;
    m_DragArea[1] = 0.0f;
    m_DragArea[2] = static_cast<float>(GScreenWidth);
    m_DragArea[3] = static_cast<float>(GScreenHeight);
    return XUI_S_OK;
}

void ISDragableControl::StopAnimation()
{
    if (ISTouchAnimation* animation = ISCastTo<ISTouchAnimation>(XuiGetOuter(m_hObj)))
        animation->Pause();
}

void ISDragableControl::PlayMoveAnimation(const std::string& name, int notifyEnd)
{
    // A false result counts as a missing animation: the touch animation is paused instead of going
    // on with the previous one.
    if (ISAnim_Play(XuiGetOuter(m_hObj), name.c_str(), nullptr, notifyEnd, 0, nullptr))
        return;
    TRACE_ALWAYS("No Name Animation fouond for %s\n", name.c_str());
    StopAnimation();
}

void ISDragableControl::PlayMoveToNormalAnimation()
{
    _XUIOBJ* outer = XuiGetOuter(m_hObj);
    std::string name = NORMAL_NAME;
    // Only a running left or right move animation has an ending of its own; any other animation,
    // none at all, or an empty ending name gives Normal.
    if (ISAnim_IsPlaying(outer, -1)) {
        const char* current = ISAnim_GetCurrentPlayingAnimationName(outer);
        if (current && m_MoveLeftAnimation == current)
            name = m_AfterLeftAnimation;
        else if (current && m_MoveRightAnimation == current)
            name = m_AfterRightAnimation;
        if (name.empty())
            name = NORMAL_NAME;
    }
    ISAnim_Play(outer, name.c_str(), nullptr, 1, 0, nullptr);
}

int ISDragableControl::MoveToWithSpeed(const tMath::tVector<float, 3>& target, float speed)
{
    Xui::XuiElement* element = Xui::XuiElementFromHandle(m_hObj);
    if (!element)
        return -1;
    const tMath::tVector<float, 3> position = PositionOf(*element);
    if (std::fabs(target.x - position.x) < kSamePosition && std::fabs(target.y - position.y) < kSamePosition &&
        std::fabs(target.z - position.z) < kSamePosition) {
        TRACE_ALWAYS("Target Pos is equal to current pos");
        // Also ends a move in progress, whose animation is left as it is.
        m_bMoving = 0;
        return -1;
    }
    m_MoveTarget = target;
    m_fMoveSpeed = speed;
    const double dx = double(target.x) - position.x;
    const double dy = double(target.y) - position.y;
    const double dz = double(target.z) - position.z;
    const float distance = static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
    // From (100, 50, 0) to (400, 450, 0) the distance is 500 and the direction (0.6, 0.8, 0); at
    // 40 pixels per second the trip takes 12.5 seconds.
    if (distance > 0.0f) {
        m_fRemaining = distance;
        m_MoveDirection = tMath::tVector<float, 3>(float(dx / distance), float(dy / distance), float(dz / distance));
        // Already running when a move replaces another.
        XuiSetTimer(m_hObj, kMoveTimer, 1);
        m_bMoving = 1;
        // A purely vertical move has dx 0 and so takes the left animation.
        m_MoveAnimation = dx > 0.0 ? m_MoveRightAnimation : m_MoveLeftAnimation;
        PlayMoveAnimation(m_MoveAnimation, 1);
    }
    m_nMoveId = GetMovementInstance();
    return m_nMoveId;
}

void ISDragableControl::MoveStep()
{
    Xui::XuiElement* element = Xui::XuiElementFromHandle(m_hObj);
    // OnMouseDown clears m_bMoving but leaves the timer running, so ticks can still arrive; they
    // end here.
    if (!m_bMoving || !element)
        return;
    // Scaled by the frame time, so the speed does not depend on the tick rate: 50 ms at 40 pixels
    // per second is a step of 2.
    const float step = Seconds(ISCore_GetFrameDeltaTime()) * m_fMoveSpeed;
    // With 2 pixels left and a step of 2 the difference is 0, so the control is put exactly on the
    // target below. That avoids overshoot and drops the rounding gathered over the steps.
    if (m_fRemaining - step > 0.0f) {
        m_fRemaining -= step;
        element->m_Position.x += step * m_MoveDirection.x;
        element->m_Position.y += step * m_MoveDirection.y;
        element->m_Position.z += step * m_MoveDirection.z;
        element->SetTransfromInfoChangeBits(Xui::XUI_XFORM_POSITION);
        return;
    }
    m_bMoving = 0;
    m_fRemaining = 0.0f;
    element->m_Position.x = m_MoveTarget.x;
    element->m_Position.y = m_MoveTarget.y;
    element->m_Position.z = m_MoveTarget.z;
    element->SetTransfromInfoChangeBits(Xui::XUI_XFORM_POSITION);
    PlayMoveToNormalAnimation();
    XuiKillTimer(m_hObj, kMoveTimer);
}

XUIRESULT ISDragableControl::OnTimer(XUIMessageTimer* timer, int32_t& handled)
{
    handled = 1;
    if (!timer)
        return XUI_S_OK;
    if (timer->nId == kTapTimer) {
        // A tap loads 2: the first tick leaves 1, the second reaches 0 and stops the timer.
        if (--m_nTouchedState <= 0)
            XuiKillTimer(m_hObj, kTapTimer);
    } else if (timer->nId == kMoveTimer) {
        MoveStep();
    }
    return XUI_S_OK;
}

XUIRESULT ISDragableControl::OnMouseDown(XUIMessageMouse* mouse, int32_t&)
{
    if (m_nTouchedState > 0) {
        m_nTouchedState = 0;
        XuiKillTimer(m_hObj, kTapTimer);
    }
    Xui::XuiElement* element = Xui::XuiElementFromHandle(m_hObj);
    if (!element || !mouse)
        return XUI_S_OK;
    m_DragStartPos = PositionOf(*element);
    if (m_bDraging || !m_bDragable)
        return XUI_S_OK;
    // Paired with the disabling call in OnMouseUp, which runs only while m_bDraging is set.
    ISInput_SweepEnable(1);
    m_bDraging = 1;
    // A running move stops where it is.
    m_bMoving = 0;
    m_LastPointer = tMath::tVector<float, 2>(mouse->x, mouse->y);
    return XUI_S_OK;
}

void ISDragableControl::DragStep(float x, float y)
{
    Xui::XuiElement* element = Xui::XuiElementFromHandle(m_hObj);
    if (!element)
        return;
    _XUIOBJ* outer = XuiGetOuter(m_hObj);
    const float dx = x - m_LastPointer.x;
    const float dy = y - m_LastPointer.y;
    // Remembered before the area test, so a dropped step is not made up later. With a right limit
    // of 800 and the right edge at 790, a pointer step of +20 is dropped whole, its y part
    // included, and a following -5 takes the edge to 785.
    m_LastPointer = tMath::tVector<float, 2>(x, y);
    const XUIVector moved = {element->m_Position.x + dx, element->m_Position.y + dy, element->m_Position.z};
    if (m_bLimitDragArea) {
        // The area is in screen pixels: both corners are taken there through
        // the page scene, and a step that would leave the area is dropped.
        _XUIOBJ* reference = ISScene::s_hClass ? Xui::XuiFindParent(outer, ISScene::s_hClass) : nullptr;
        // Without a scene above, the parent does the conversion; with neither, the coordinates are
        // compared unconverted.
        if (!reference && element->m_pParent)
            reference = XuiGetOuter(element->m_pParent->m_hObj);
        tMath::tVector<float, 2> first(moved.x, moved.y);
        tMath::tVector<float, 2> second(moved.x + element->m_Width, moved.y + element->m_Height);
        if (reference) {
            Xui::XuiTransformPosition_ElementToScreen(first, reference);
            Xui::XuiTransformPosition_ElementToScreen(second, reference);
        }
        if (first.x < m_DragArea[0] || first.y < m_DragArea[1] || second.x > m_DragArea[2] ||
            second.y > m_DragArea[3])
            return;
    }
    XuiElementSetPosition(outer, &moved);
    const float seconds = Seconds(ISCore_GetFrameDeltaTime());
    // 4 pixels in a 20 ms frame make 200 pixels per second; a frame time of 0 gives speed 0
    // instead of a division by zero.
    m_DragSpeed = seconds > 0.0f ? tMath::tVector<float, 3>(dx / seconds, dy / seconds, 0.0f)
                                 : tMath::tVector<float, 3>(0.0f, 0.0f, 0.0f);
    if (m_DragSpeed.x == 0.0f)
        return;
    const char* playing = ISAnim_GetCurrentPlayingAnimationName(outer);
    const std::string current = playing ? playing : NORMAL_NAME;
    const std::string& wanted = m_DragSpeed.x < 0.0f ? m_MoveLeftAnimation : m_MoveRightAnimation;
    const std::string& other = m_DragSpeed.x < 0.0f ? m_MoveRightAnimation : m_MoveLeftAnimation;
    // Switches only from Normal or from the opposite direction: the wanted animation is not
    // restarted at every step, and any other one is left to play.
    if (current != wanted && (current == NORMAL_NAME || current == other))
        PlayMoveAnimation(wanted, 1);
}

XUIRESULT ISDragableControl::OnMouseMove(XUIMessageMouse* mouse, int32_t& handled)
{
    handled = 1;
    // m_bDragable is tested again, so clearing it in mid-drag freezes the control, while the drag
    // itself lasts until mouse-up.
    if (mouse && m_bDraging && m_bDragable)
        DragStep(mouse->x, mouse->y);
    return XUI_S_OK;
}

XUIRESULT ISDragableControl::OnMouseUp(XUIMessageMouse*, int32_t& handled)
{
    handled = 1;
    Xui::XuiElement* element = Xui::XuiElementFromHandle(m_hObj);
    if (!m_bDraging || !element)
        return XUI_S_OK;
    ISCore_NotifyIndicatorDone(kIndicatorDrag);
    ISInput_SweepEnable(0);
    m_bDraging = 0;
    const tMath::tVector<float, 3> position = PositionOf(*element);
    const double dx = double(position.x) - m_DragStartPos.x;
    const double dy = double(position.y) - m_DragStartPos.y;
    const double dz = double(position.z) - m_DragStartPos.z;
    // Only the start and end points count, not the path: an offset of (1, 1) is 1.41 and a tap,
    // (2, 1) is 2.24 and not. The release action below runs in both cases.
    if (std::sqrt(dx * dx + dy * dy + dz * dz) <= kTapDistance) {
        m_nTouchedState = kTapTicks;
        XuiSetTimer(m_hObj, kTapTimer, 1);
    }
    switch (m_ReleaseAction) {
    case DragRelease_Stay:
        PlayMoveToNormalAnimation();
        break;
    case DragRelease_MoveBack:
        // Reuses the stored speed, which is 40 until something sets another; at that speed 120
        // pixels take 3 seconds.
        MoveToWithSpeed(m_HomePos, m_fMoveSpeed);
        break;
    case DragRelease_ResetPos: {
        const XUIVector home = {m_HomePos.x, m_HomePos.y, m_HomePos.z};
        XuiElementSetPosition(XuiGetOuter(m_hObj), &home);
        // A jump goes straight to Normal and skips the after-left and after-right animations.
        ISAnim_Play(XuiGetOuter(m_hObj), NORMAL_NAME, nullptr, 1, 0, nullptr);
        break;
    }
    default:
        break;
    }
    return XUI_S_OK;
}

XUIRESULT ISDragableControl::OnPress(XUIMessagePress* press, int32_t& handled)
{
    handled = 1;
    // Only the low 8 bits of dwUser are passed on, or 0 without a message. The notification gets a
    // pointer to this local, so the byte is good only during the call.
    uint8_t user = press ? static_cast<uint8_t>(press->dwUser) : 0;
    return XuiBubbleNotify(XuiGetOuter(m_hObj), XN_PRESS, XuiGetOuter(m_hObj), 1, &user);
}

void ISDragableControl::AddCollidableObject(const char* name)
{
    // Compares the text, not the pointers; null is tested first because a string cannot be
    // compared with it.
    if (!name || std::find(m_CollidableObjects.begin(), m_CollidableObjects.end(), name) != m_CollidableObjects.end())
        return;
    m_CollidableObjects.push_back(name);
}

void ISDragableControl::RemoveCollidableObject(const char* name)
{
    if (!name)
        return;
    auto it = std::find(m_CollidableObjects.begin(), m_CollidableObjects.end(), name);
    if (it != m_CollidableObjects.end())
        m_CollidableObjects.erase(it);
}

void ISDragableControl::RemoveAllCollidableObject() { m_CollidableObjects.clear(); }

}  // namespace IStage
