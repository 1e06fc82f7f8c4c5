// The catch game's vehicle as an action machine: a table of visual ranges,
// the rules that switch, refuse or queue a requested action, and the hot
// point that the catch test measures from.
#pragma once
#include <list>
#include <string>
#include <vector>

#include "GEBase/Math/tVector.h"
#include "xui/Core/XuiTypes.h"

class CatchObjectVehicleBase {
public:
    struct ActionData {
        int flag = 0;
        std::string start;
        std::string end;
    };

    enum Action {
        Action_NormalLeft = 0,
        Action_NormalRight = 1,
        Action_MoveLeft = 2,
        Action_MoveRight = 3,
        Action_CatchObjectLeft = 4,
        Action_CatchObjectRight = 5,
        Action_TurnR2L = 6,
        Action_TurnL2R = 7,
        Action_State1 = 8,
        Action_State3 = 10,
        Action_State5 = 12,
        Action_Light = 13,
        Action_Normal = 14,
        Action_Up = 15,
        Action_Down = 16,
        kActionCount = 23,
        Action_EndedLeft = 24,  // after an action ended: 24 odd, 25 even
        Action_EndedRight = 25,
    };
    enum Transition { Switch = 0, Refuse = 1, Queue = 2 };

    virtual ~CatchObjectVehicleBase() = default;
    virtual int ChangeStateAction(int action);
    virtual void ActionFinished() = 0;

    const tMath::tVector<float, 3>& GetHotPoint() const { return mHotPoint; }
    bool GetDirectionIsLeft() const { return mCurrentAction % 2 == 0; }
    void ChangeAction(int action);
    int GetState() const { return IsStateAction(mCurrentAction) ? mCurrentAction : -1; }
    void AddAction(int action) { mQueue.push_back(action); }
    void EndCurrentAction() { Action_End(); }
    void Action_End();

    int mPaused = 0;
    tMath::tVector<float, 3> mHotPoint{0.0f, 0.0f, 0.0f};
    _XUIOBJ** mHandle = nullptr;
    int mCurrentAction = Action_State3;
    std::list<int> mQueue;
    std::vector<ActionData> mActions;
    int mTransitions[kActionCount][kActionCount] = {};

protected:
    static bool IsStateAction(int action) { return action >= Action_State1 && action <= Action_State5; }
    // The tables, the first action and the frame timer.
    void InitBase();
};
