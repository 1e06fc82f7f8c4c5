// A short visual effect of the catch game (a caught item's sparkle, a score
// sign): it plays its ranges on demand and parks itself when done. Never caught.
#pragma once
#include "MiniGames/CatchObject/Item/CatchObjectItemBase.h"

class CatchObjectEffect : public CatchObjectItemBase {
public:
    // Shows its frame.
    int OnInit(XUIMessageInit* init, int32_t& handled) override;
    int OnTimelineEnd(_XUIOBJ* owner, int32_t& handled) override;
    void GetJudgeAAWH(tMath::tVector<float, 3>& corner, tMath::tVector<float, 3>& size) override;
    void DoAction(int action) override;

    tMath::tVector<float, 2> mHotPointDelta{0.0f, 0.0f};
    int mEffectState = 0;
};
