/*
 * Turns pointer drags and key presses into the vehicle's height and its current action.
 * OnInitResources sets the hot point and has the base build its action tables, so it must run
 * before an action can play. A press sets the anchor, moves shift the element and the hot point by
 * the same distance, and the release snaps both to a lane. Keys and drags share the direction
 * flags, which UpdateByInput turns into a ChangeAction request. The same flags choose what follows
 * an ended range when nothing is queued.
 */
#include "MiniGames/CatchObject/FrameWork/CatchObjectVehicle.h"

#include "IStage/ISCore.h"
#include "IStage/IStageModule.h"
#include "MiniGames/CatchObject/FrameWork/CatchObjectParamReader.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XuiMessage.h"
#include "xui/Core/XuiTimer.h"

namespace {

// The keys as the game maps them onto its flags (the UI gives the codes 1 to 4
// to the up, down, left and right buttons).
enum Key { Key_Right = 1, Key_Left = 2, Key_Up = 3, Key_Down = 4 };

// A drag that starts strictly inside obj's box.
bool StrictlyInside(_XUIOBJ* obj, float x, float y)
{
    XUIVector position = {0.0f, 0.0f, 0.0f};
    // Zero at first, so a bounds message that goes unanswered leaves an empty box with no point
    // inside.
    XUIMessageGetBounds bounds = {0.0f, 0.0f};
    if (XUI_FAILED(XuiElementGetPosition(obj, &position)))
        return false;
    XuiSendMessageData(obj, XM_GET_BOUNDS, &bounds, sizeof(bounds));
    return position.x < x && x < position.x + bounds.width && position.y < y && y < position.y + bounds.height;
}

}  // namespace

XUIRESULT CatchObjectVehicle::OnCreate()
{
    mObj = m_hObj;
    mHandle = &mObj;
    mLastMoveAction = Action_Normal;
    return XUI_S_OK;
}

XUIRESULT CatchObjectVehicle::OnDestroy()
{
    XuiKillTimer(m_hObj, 0);
    return XUI_S_OK;
}

XUIRESULT CatchObjectVehicle::OnTimelineEnd(_XUIOBJ*, int32_t&)
{
    Action_End();
    return XUI_S_OK;
}

XUIRESULT CatchObjectVehicle::OnKeyDown(XUIMessageInput* input, int32_t& handled)
{
    handled = 1;
    if (mPaused || IsStunned())
        return kRefused;
    const CatchObjectParamGame& game = CatchObjectParams::instance().mGame;
    switch (input ? input->dwKeyCode : 0) {
    case Key_Left: mLeft = game.mEnableLeft; break;
    case Key_Right: mRight = game.mEnableRight; break;
    case Key_Up: mUp = game.mEnableUp; break;
    case Key_Down: mDown = game.mEnableDown; break;
    default: break;
    }
    UpdateByInput();
    return XUI_S_OK;
}

// Not refused during a pause, unlike OnKeyDown, so a key let go meanwhile does not leave its flag
// set.
XUIRESULT CatchObjectVehicle::OnKeyUp(XUIMessageInput* input, int32_t& handled)
{
    handled = 1;
    if (IsStunned())
        return kRefused;
    switch (input ? input->dwKeyCode : 0) {
    case Key_Left: mLeft = 0; break;
    case Key_Right: mRight = 0; break;
    case Key_Up: mUp = 0; break;
    case Key_Down: mDown = 0; break;
    default: break;
    }
    UpdateByInput();
    return XUI_S_OK;
}

XUIRESULT CatchObjectVehicle::OnInitResources(XUIMessage*, int32_t&)
{
    const CatchObjectParamGame& game = CatchObjectParams::instance().mGame;
    ClearFlags();
    mHotPoint = tMath::tVector<float, 3>(float(game.mVehicleStartPosX), float(game.mVehicleStartPosY), 0.0f);
    mStartHotX = mHotPoint.x;
    mStartHotY = mHotPoint.y;
    mResourcesReady = 1;
    XUIVector position = {0.0f, 0.0f, 0.0f};
    XuiElementGetPosition(Outer(), &position);
    mStartPosition = tMath::tVector<float, 3>(position.x, position.y, position.z);
    InitBase();
    return XUI_S_OK;
}

XUIRESULT CatchObjectVehicle::OnMouseDown(XUIMessageMouse* mouse, int32_t& handled)
{
    handled = 1;
    if (mPaused || !mouse)
        return XUI_S_OK;
    if (StrictlyInside(Outer(), mouse->x, mouse->y)) {
        mAnchor = tMath::tVector<float, 3>(mouse->x, mouse->y, 0.0f);
        return XUI_S_OK;
    }
    _XUIOBJ* scene = ISCore_CurrentScene(IStage::NavID_MiniGame);
    _XUIOBJ* box = scene ? Xui::XuiFindChildAll(XuiGetOuter(scene), "Blocker_Control_Style2", nullptr) : nullptr;
    // Anchoring at the hot point makes the next move bring it to the pointer's height, as far as
    // the borders allow: hot point 40 and pointer 100 give a pull of 60.
    if (box && StrictlyInside(XuiGetOuter(box), mouse->x, mouse->y))
        mAnchor = mHotPoint;
    return XUI_S_OK;
}

XUIRESULT CatchObjectVehicle::OnMouseMove(XUIMessageMouse* mouse, int32_t& handled)
{
    handled = 1;
    if (mPaused || !mouse)
        return XUI_S_OK;
    const CatchObjectParamGame& game = CatchObjectParams::instance().mGame;
    XUIVector position = {0.0f, 0.0f, 0.0f};
    XuiElementGetPosition(Outer(), &position);
    const float pull = mouse->y - mAnchor.y;
    mAnchor.y = mouse->y;
    float y = position.y + pull;
    if (y < float(game.mBorderUp))
        y = float(game.mBorderUp);
    else if (y > float(game.mBorderDown))
        y = float(game.mBorderDown);
    // Measured after the clamp, so the hot point follows the real movement. With the lower border
    // at 0, a pull of 30 from -10 moves 10; pulling on gives 0 and Action_Normal.
    const float dy = y - position.y;
    int move = Action_Normal;
    if (dy > 0.0f) {
        mDown = 1;
        mUp = 0;
        move = Action_Down;
    } else if (dy < 0.0f) {
        mUp = 1;
        mDown = 0;
        move = Action_Up;
    } else {
        mUp = mDown = 0;
    }
    mHotPoint.y += dy;
    position.y = y;
    XuiElementSetPosition(Outer(), &position);
    // Asked only on a change: the table lets Up, Down and Normal switch to themselves, so a
    // request on every move would keep restarting the range.
    if (move != mLastMoveAction) {
        UpdateByInput();
        mLastMoveAction = move;
    }
    return XUI_S_OK;
}

// The limits lie midway between the lanes -170, -100 and 0, and a tie goes to the smaller y. A
// release at -120 snaps to -100 and shifts the hot point by 20.
float CatchObjectVehicle::LaneOf(float y)
{
    if (y <= -135.0f)
        return -170.0f;
    if (y <= -50.0f)
        return -100.0f;
    return 0.0f;
}

XUIRESULT CatchObjectVehicle::OnMouseUp(XUIMessageMouse*, int32_t& handled)
{
    handled = 1;
    mAnchor = tMath::tVector<float, 3>(-100.0f, -100.0f, 0.0f);
    XUIVector position = {0.0f, 0.0f, 0.0f};
    XuiElementGetPosition(Outer(), &position);
    const float lane = LaneOf(position.y);
    mHotPoint.y += lane - position.y;
    position.y = lane;
    XuiElementSetPosition(Outer(), &position);
    ClearFlags();
    UpdateByInput();
    return XUI_S_OK;
}

void CatchObjectVehicle::UpdateByInput()
{
    if (mUp)
        ChangeAction(Action_Up);
    else if (mDown)
        ChangeAction(Action_Down);
    else
        ChangeAction(Action_Normal);
}

void CatchObjectVehicle::ChangeVisual(const char* name)
{
    if (name)
        Xui::XuiControlSetVisual(Outer(), name);
}

void CatchObjectVehicle::Reset()
{
    // Must come first: Action_End can reach UpdateByInput, which would start a held direction
    // again.
    ClearFlags();
    Action_End();
    ChangeAction(GetDirectionIsLeft() ? Action_NormalLeft : Action_NormalRight);
}

void CatchObjectVehicle::Stun_Set(float seconds)
{
    mStun.Set(seconds);
    // Key releases are refused during the stun, so a flag left set here would outlast its key.
    ClearFlags();
}
