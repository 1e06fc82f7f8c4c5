// The moving catch item: it moves its frame by its velocity once per frame,
// runs into the auto-action boxes of the parameter file and plays the
// visual of each action (caught, jump, fall, turn back, disappear...).
#pragma once
#include <string>

#include "MiniGames/CatchObject/Item/AutoActionChange.h"
#include "MiniGames/CatchObject/Item/CatchObjectItemBase.h"
#include "MiniGames/CatchObject/Item/FixHotPoint.h"

class CatchObjectNormal : public CatchObjectItemBase {
public:
    // Item states.
    enum {
        State_Moving = 0,
        State_Caught = 1,
        State_Jumping = 2,
        State_Taken = 3,
        State_Falling = 4,
        State_TurnedBack = 6,
        State_Halted = 8,
        State_Disappearing = 10,
        State_Curving = 11,
        State_Reset = 14,
        State_EffectEnd = 15,
        State_EffectBeforeFall = 16,
    };

    int OnTimer(XUIMessageTimer* timer, int32_t& handled) override;
    // Takes the auto actions and the speed multiplier of the loaded parameters.
    int OnInit(XUIMessageInit* init, int32_t& handled) override;
    int OnTimelineEnd(_XUIOBJ* owner, int32_t& handled) override;
    void GetJudgeAAWH(tMath::tVector<float, 3>& corner, tMath::tVector<float, 3>& size) override;
    void DoAction(int action) override;
    virtual void FirstRun();
    virtual void AutoChangeCheck();
    // This frame's movement: zero while paused or jumping.
    virtual tMath::tVector<float, 3> GetDeltaPosition();

    int getItemState() const { return mItemState; }

    tMath::tVector<float, 3> mVelocity{0.0f, 0.0f, 0.0f};  // units per second
    tMath::tVector<float, 3> mBaseSpeed{0.0f, 0.0f, 0.0f};
    tMath::tVector<float, 3> mFallSpeed{0.0f, 0.0f, 0.0f};
    float mSpeedMultiplier = 1.0f;
    int mSpeedUp = 0;
    int mScore = 0;
    int mTimeBonus = 0;
    std::string mSound;
    int mItemState = State_Moving;
    int mFirstRun = 1;
    AutoActionChange mAutoAction;
    FixHotPoint mFixHotPoint;

protected:
    // The judge box of the item's own bounds, from the hot point.
    void NormalJudgeBox(tMath::tVector<float, 3>& corner, tMath::tVector<float, 3>& size);
    // The delta of the frame in progress, for the auto-action check.
    tMath::tVector<float, 3> mDelta{0.0f, 0.0f, 0.0f};
};
