/*
 * Plays one of three visual ranges on demand and parks the hot point when a range ends or action 3
 * asks for it. Its judge box starts at the element's position, not at the hot point.
 */
#include "MiniGames/CatchObject/Item/CatchObjectEffect.h"

#include "xui/Class/XuiElementClass.h"

int CatchObjectEffect::OnInit(XUIMessageInit*, int32_t&)
{
    XuiElementSetShow(mObj, 1);
    return 0;
}

int CatchObjectEffect::OnTimelineEnd(_XUIOBJ*, int32_t&)
{
    MoveAway();
    return 0;
}

void CatchObjectEffect::GetJudgeAAWH(tMath::tVector<float, 3>& corner, tMath::tVector<float, 3>& size)
{
    _XUIOBJ* visual = Visual();
    if (!visual)
        return;
    XUIVector p = {};
    XuiElementGetPosition(mObj, &p);
    corner = tMath::tVector<float, 3>(p.x, p.y, p.z);
    ScaledBounds(visual, size);
}

void CatchObjectEffect::DoAction(int action)
{
    static const char* const kRanges[3][2] = {{"Normal", "EndNormal"}, {"Left", "EndLeft"}, {"Right", "EndRight"}};
    // The state starts at 0, so action 0 does nothing on a new effect.
    if (action < 0 || action > 3 || action == mEffectState)
        return;
    mEffectState = action;
    if (action == 3)
        MoveAway();
    else
        PlayRange(kRanges[action][0], kRanges[action][1]);
}
