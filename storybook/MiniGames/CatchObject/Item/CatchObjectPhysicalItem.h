// A moving catch item that can follow an acceleration (state 11, "Curve"),
// and, made as a moving effect, fly across the screen and fade out.
#pragma once
#include "MiniGames/CatchObject/Item/CatchObjectNormal.h"

class CatchObjectPhysicalItem : public CatchObjectNormal {
public:
    int OnTimer(XUIMessageTimer* timer, int32_t& handled) override;
    void GetJudgeAAWH(tMath::tVector<float, 3>& corner, tMath::tVector<float, 3>& size) override;
    void DoAction(int action) override;

    tMath::tVector<float, 2> mAccelerate{0.0f, 0.0f};
    tMath::tVector<float, 2> mHotPointDelta{0.0f, 0.0f};
    int mEffectCarrier = 0;  // 1 for items made as moving effects
};
