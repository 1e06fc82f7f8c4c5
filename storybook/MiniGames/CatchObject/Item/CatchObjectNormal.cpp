/*
 * Moves an item and its hot point together by velocity times elapsed time, then tests the step
 * against the auto-action boxes. DoAction sets the state, the velocity and the visual range for an
 * action, and OnTimelineEnd finishes the state when that range ends. A jump is the exception: the
 * visual's child moves instead, the hot point follows it, and the object catches up at the end.
 */
#include "MiniGames/CatchObject/Item/CatchObjectNormal.h"

#include <cstring>

#include "GEBase/sys.h"
#include "MiniGames/CatchObject/FrameWork/CatchObjectParamReader.h"
#include "xui/Class/XuiElementClass.h"

namespace {

struct NamedAction {
    const char* name;
    int action;
};

// The numbers are DoAction cases. Normal, Curve and EffectEnd have no case in this class, so they
// act only where a derived class handles them; a name missing here is ignored.
constexpr NamedAction kAutoActions[] = {
    {"FadeOut", 10}, {"Fall", 4}, {"Jump", 2}, {"TurnRight", 5}, {"Normal", 0}, {"Curve", 11}, {"EffectEnd", 15},
};

}  // namespace

int CatchObjectNormal::OnInit(XUIMessageInit*, int32_t&)
{
    const CatchObjectParamReader& params = CatchObjectParams::instance();
    mAutoAction.SetActionChange(params.mAutoActions);
    mSpeedMultiplier = params.mSpeedEx;
    return 0;
}

void CatchObjectNormal::FirstRun()
{
    _XUIOBJ* child = nullptr;
    if (_XUIOBJ* visual = Visual())
        XuiElementGetFirstChild(visual, &child);
    // The fix keeps a pointer to mHotPoint, so the item must stay at one address. Without a visual
    // the child is null and a jump leaves the hot point alone.
    mFixHotPoint.Initial(child, mObj, &mHotPoint);
    mFirstRun = 0;
}

tMath::tVector<float, 3> CatchObjectNormal::GetDeltaPosition()
{
    if (mPaused || mItemState == State_Jumping)
        return tMath::tVector<float, 3>(0.0f, 0.0f, 0.0f);
    float step = sys::getElapsedTime();
    if (mSpeedUp)
        step *= mSpeedMultiplier;
    return tMath::tVector<float, 3>(mVelocity.x * step, mVelocity.y * step, mVelocity.z * step);
}

int CatchObjectNormal::OnTimer(XUIMessageTimer*, int32_t&)
{
    // Comes before the pause test, since placed items start paused and still need their start
    // recorded.
    if (mFirstRun)
        FirstRun();
    if (mItemState == State_Jumping)
        mFixHotPoint.Update();
    if (mPaused || mItemState == State_Jumping)
        return 0;
    mDelta = GetDeltaPosition();
    XUIVector p = {};
    XuiElementGetPosition(mObj, &p);
    p.x += mDelta.x;
    p.y += mDelta.y;
    p.z += mDelta.z;
    XuiElementSetPosition(mObj, &p);
    mHotPoint.x += mDelta.x;
    mHotPoint.y += mDelta.y;
    mHotPoint.z += mDelta.z;
    AutoChangeCheck();
    return 0;
}

void CatchObjectNormal::AutoChangeCheck()
{
    tMath::tVector<float, 3> corner(0.0f, 0.0f, 0.0f);
    tMath::tVector<float, 3> size(0.0f, 0.0f, 0.0f);
    GetJudgeAAWH(corner, size);
    // The box is read after the move, so the step is taken off again: a corner now at 105 with a
    // delta of 5 started at 100.
    const tMath::tVector<float, 3> from(corner.x - mDelta.x, corner.y - mDelta.y, corner.z - mDelta.z);
    const char* name = mAutoAction.ChangeCheck(from, mDelta, size.x, size.y);
    if (!name)
        return;
    for (const NamedAction& entry : kAutoActions) {
        if (strcmp(entry.name, name) == 0) {
            DoAction(entry.action);
            return;
        }
    }
}

void CatchObjectNormal::NormalJudgeBox(tMath::tVector<float, 3>& corner, tMath::tVector<float, 3>& size)
{
    // A control without a visual has no box yet.
    if (!Visual())
        return;
    corner = mHotPoint;
    ScaledBounds(mObj, size);
}

void CatchObjectNormal::GetJudgeAAWH(tMath::tVector<float, 3>& corner, tMath::tVector<float, 3>& size)
{
    NormalJudgeBox(corner, size);
}

void CatchObjectNormal::DoAction(int action)
{
    switch (action) {
    case 1:
        if (mItemState == State_Caught)
            return;
        mStopped = 1;
        mVelocity = tMath::tVector<float, 3>(0.0f, 0.0f, 0.0f);
        mItemState = State_Caught;
        PlayRange("Caught", "EndCaught");
        return;
    case 2:
        if (mItemState == State_Jumping)
            return;
        mItemState = State_Jumping;
        mFixHotPoint.Start();
        PlayRange("Jump", "EndJump");
        return;
    case 3:
        mItemState = State_Taken;
        PlayRange("Caught", "EndCaught");
        return;
    case 4:
        if (mItemState == State_Falling)
            return;
        mItemState = State_Falling;
        PlayRange("Normal", "EndNormal");
        mVelocity = mFallSpeed;
        return;
    case 5:
        // A fall of (0, 120) becomes (120, 0): the falling speed turns into sideways speed.
        mVelocity.x = mVelocity.y;
        mVelocity.y = 0.0f;
        return;
    case 6:
        if (mItemState == State_TurnedBack)
            return;
        mItemState = State_TurnedBack;
        // Goes back by the base speed, whatever the velocity was.
        mVelocity = tMath::tVector<float, 3>(-mBaseSpeed.x, -mBaseSpeed.y, -mBaseSpeed.z);
        PlayRange("TurnBack", "EndTurnBack");
        return;
    case 7:
        mVelocity.x = -mVelocity.x;
        return;
    case 8:
        if (mItemState == State_Halted)
            return;
        mVelocity = tMath::tVector<float, 3>(0.0f, 0.0f, 0.0f);
        mItemState = State_Halted;
        return;
    case 9:
        mSpeedUp = 1;
        return;
    case 10:
        if (mItemState == State_Caught || mItemState == State_Disappearing)
            return;
        mItemState = State_Disappearing;
        mVelocity = tMath::tVector<float, 3>(0.0f, 0.0f, 0.0f);
        mStopped = 1;
        PlayRange("Disappear", "EndDisappear");
        return;
    default:
        return;
    }
}

int CatchObjectNormal::OnTimelineEnd(_XUIOBJ*, int32_t&)
{
    switch (mItemState) {
    case State_Caught:
    case State_Disappearing:
        MoveAway();
        break;
    case State_Jumping:
        mItemState = State_Moving;
        // Has to read the child before action 4 starts another range; the state is already off
        // State_Jumping, so the timer moves the item again.
        mFixHotPoint.End();
        // A jump always ends in a fall.
        DoAction(4);
        break;
    case State_Taken:
        // Unlike a caught item, a taken one keeps its hot point and is only hidden.
        mItemState = State_Moving;
        SetShown(0);
        break;
    default:
        break;
    }
    return 0;
}
