/*
 * Runs the vehicle's actions as a state machine over a transition table. InitBase fills the table
 * and the visual ranges, ChangeAction looks up whether a request switches, waits or is dropped,
 * and Action_End starts the waiting action or calls ActionFinished. Ended codes lie outside the
 * table, so the request after an ended action always switches.
 */
#include "MiniGames/CatchObject/FrameWork/CatchObjectVehicleBase.h"

#include "xui/Class/XuiControlClass.h"
#include "xui/Core/XuiObject.h"
#include "xui/Core/XuiTimer.h"

namespace {

struct ActionRange {
    const char* start;
    const char* end;
};

// Indexed by action number, so the order must match the Action enum. It covers 0 to 16; actions 17
// to 22 pass InTable and become current, but play nothing.
const ActionRange kActionRanges[] = {
    {"NormalLeft", "EndNormalLeft"},
    {"NormalRight", "EndNormalRight"},
    {"MoveLeft", "EndMoveLeft"},
    {"MoveRight", "EndMoveRight"},
    {"CatchObjectLeft", "EndCatchObjectLeft"},
    {"CatchObjectRight", "EndCatchObjectRight"},
    {"TurnR2L", "EndTurnR2L"},
    {"TurnL2R", "EndTurnL2R"},
    {"State1", "EndState1"},
    {"State2", "EndState2"},
    {"State3", "EndState3"},
    {"State4", "EndState4"},
    {"State5", "EndState5"},
    {"LightLeft", "EndLightRight"},
    {"Normal", "EndNormal"},
    {"Up", "EndUp"},
    {"Down", "EndDown"},
};

bool InTable(int action) { return action >= 0 && action < CatchObjectVehicleBase::kActionCount; }

}  // namespace

int CatchObjectVehicleBase::ChangeStateAction(int action)
{
    if (IsStateAction(action))
        ChangeAction(action);
    return 0;
}

void CatchObjectVehicleBase::ChangeAction(int action)
{
    // Requests beyond the table are refused: they index it.
    if (!InTable(action))
        return;
    const bool ended = mCurrentAction == Action_EndedLeft || mCurrentAction == Action_EndedRight;
    const int entry = ended || !InTable(mCurrentAction) ? Switch : mTransitions[mCurrentAction][action];
    if (entry == Queue) {
        // Only the latest waiting request survives, though AddAction can still line up several.
        mQueue.clear();
        mQueue.push_back(action);
        return;
    }
    if (entry != Switch)
        return;
    mCurrentAction = action;
    if (size_t(action) < mActions.size() && mHandle && *mHandle)
        XuiControlPlayVisualRange(XuiGetOuter(*mHandle), mActions[action].start.c_str(), nullptr,
                                  mActions[action].end.c_str());
}

void CatchObjectVehicleBase::Action_End()
{
    // State actions keep their number after ending, so GetState still reports them and the table
    // still rules the next request.
    if (!IsStateAction(mCurrentAction))
        mCurrentAction = mCurrentAction % 2 == 0 ? Action_EndedRight : Action_EndedLeft;
    if (!mQueue.empty()) {
        const int next = mQueue.front();
        mQueue.pop_front();
        ChangeAction(next);
        return;
    }
    ActionFinished();
}

void CatchObjectVehicleBase::InitBase()
{
    mCurrentAction = Action_State3;
    mPaused = 0;
    if (mHandle && *mHandle)
        XuiSetTimer(*mHandle, 0, 0);
    for (auto& row : mTransitions)
        for (int& entry : row)
            entry = Switch;
    // A catch or turn plays out before a normal or move action of its own side: MoveLeft waits for
    // CatchObjectLeft, while MoveRight cuts it short.
    for (int current : {Action_CatchObjectLeft, Action_TurnR2L})
        for (int requested : {Action_NormalLeft, Action_MoveLeft})
            mTransitions[current][requested] = Queue;
    for (int current : {Action_CatchObjectRight, Action_TurnL2R})
        for (int requested : {Action_NormalRight, Action_MoveRight})
            mTransitions[current][requested] = Queue;
    for (int same : {0, 1, 2, 3, 8, 12})
        mTransitions[same][same] = Refuse;
    // A direct reversal is dropped, but the flags remain, so the new direction starts when the
    // running range ends.
    mTransitions[Action_Up][Action_Down] = Refuse;
    mTransitions[Action_Down][Action_Up] = Refuse;
    // Keeps a repeated InitBase from appending a second set of ranges.
    mActions.clear();
    for (const ActionRange& range : kActionRanges)
        mActions.push_back(ActionData{0, range.start, range.end});
}
