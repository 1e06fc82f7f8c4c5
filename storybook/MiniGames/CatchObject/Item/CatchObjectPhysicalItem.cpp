/*
 * Adds acceleration to a curving item's velocity before the normal move, so that a frame already
 * moves with its new speed. An effect carrier is judged by the control's own bounds, other items
 * by their visual's.
 */
#include "MiniGames/CatchObject/Item/CatchObjectPhysicalItem.h"

#include "GEBase/sys.h"

int CatchObjectPhysicalItem::OnTimer(XUIMessageTimer* timer, int32_t& handled)
{
    if (mItemState == State_Curving && !mPaused) {
        const float step = sys::getElapsedTime();
        mVelocity.x += mAccelerate.x * step;
        mVelocity.y += mAccelerate.y * step;
    }
    return CatchObjectNormal::OnTimer(timer, handled);
}

void CatchObjectPhysicalItem::GetJudgeAAWH(tMath::tVector<float, 3>& corner, tMath::tVector<float, 3>& size)
{
    if (mEffectCarrier) {
        NormalJudgeBox(corner, size);
        return;
    }
    _XUIOBJ* visual = Visual();
    if (!visual)
        return;
    corner = mHotPoint;
    ScaledBounds(visual, size);
}

void CatchObjectPhysicalItem::DoAction(int action)
{
    switch (action) {
    case 11:
        mItemState = State_Curving;
        return;
    case 0:
        mItemState = State_Moving;
        return;
    case 15:
        if (!mEffectCarrier || mItemState == State_Disappearing || mItemState == State_EffectEnd)
            return;
        // Leaves State_Caught first, since action 10 refuses a caught item; that action then sets
        // State_Disappearing, which turns a repeat away above.
        mItemState = State_EffectEnd;
        DoAction(10);
        return;
    default:
        CatchObjectNormal::DoAction(action);
        return;
    }
}
