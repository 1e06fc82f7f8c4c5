/*
 * Hides a placed item instead of parking it when its catch or fade ends, so that the same object
 * can be put back later. The place is recorded on the first timer call; action 14 returns the item
 * there, and actions 16 and 4 take it through the flash and the fall.
 */
#include "MiniGames/CatchObject/Item/CatchObjectClickableItem.h"

#include "xui/Class/XuiElementClass.h"

void CatchObjectClickableItem::FirstRun()
{
    XUIVector p = {};
    XuiElementGetPosition(mObj, &p);
    mRecordedPos = tMath::tVector<float, 3>(p.x, p.y, p.z);
    CatchObjectNormal::FirstRun();
}

int CatchObjectClickableItem::OnTimelineEnd(_XUIOBJ* owner, int32_t& handled)
{
    if (mItemState == State_Caught || mItemState == State_Disappearing) {
        DoAction(3);
        return 0;
    }
    return CatchObjectNormal::OnTimelineEnd(owner, handled);
}

void CatchObjectClickableItem::DoAction(int action)
{
    switch (action) {
    case 3:
        mItemState = State_Taken;
        SetShown(0);
        return;
    case 4:
        // The base sets the falling state and speed and starts the Normal range; the Fall range
        // has to come after it to replace that one.
        CatchObjectNormal::DoAction(4);
        PlayRange("Fall", "EndFall");
        return;
    case 13:
        return;
    case 14: {
        mItemState = State_Reset;
        const XUIVector p = {mRecordedPos.x, mRecordedPos.y, mRecordedPos.z};
        XuiElementSetPosition(mObj, &p);
        mHotPoint = tMath::tVector<float, 3>(mRecordedPos.x + mHotPointOffset.x, mRecordedPos.y + mHotPointOffset.y,
                                             mRecordedPos.z + mHotPointOffset.z);
        SetShown(1);
        mVelocity = tMath::tVector<float, 3>(0.0f, 0.0f, 0.0f);
        mPaused = 0;
        mStopped = 0;
        PlayRange("Reset", "EndReset");
        return;
    }
    case 16:
        mItemState = State_EffectBeforeFall;
        if (mScore < 0)
            PlayRange("EffectMid", "EndEffect", "Effect");
        else
            PlayRange("Effect", "EndEffect");
        return;
    default:
        CatchObjectNormal::DoAction(action);
        return;
    }
}
