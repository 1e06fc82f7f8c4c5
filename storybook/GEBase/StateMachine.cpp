/*
 * Runs a numbered state with a parameter and an optional timer. The set functions differ only in
 * the flags they hand to request, which lets allowed decide and change do the work; the canBeSet
 * functions ask allowed alone, so a query and its matching request apply the same checks. Timed
 * states move on only in updateMachine, which also begins a new frame for the last state and the
 * just-changed mark. Anything reading those two has to do so between a change and the next update.
 */
#include "GEBase/StateMachine.h"

// The one way up into the script manager: registering the script class.
#include "ScriptManager/ScriptApi.h"
#include "ScriptManager/lua_tinker.h"

StateMachine::StateMachine() : StateMachine(nullptr) {}

// The rules object is only borrowed: the destructor leaves it alone, so it must outlive the
// machine's use of it. State 0 is entered here without an onStateEnter call.
StateMachine::StateMachine(ITransationInfo* rules)
    : mLastState(0), mCurrentState(0), mCurrentParam(0), mRemainingTime(0.0f), mNextDuration(0.0f),
      mNextState(0), mNextParam(0), mJustChanged(false), mInTransition(false), mRules(rules)
{
}

StateMachine::~StateMachine() = default;

bool StateMachine::allowed(unsigned kind, unsigned state, unsigned param)
{
    // With (3, 1) current, a request for (3, 2) counts as a change unless kStateOnly is set; a
    // request for (3, 1) is refused for every kind, the Force forms included.
    const bool unchanged = state == mCurrentState && ((kind & kStateOnly) || param == mCurrentParam);
    if (unchanged || ((kind & kWaitForTimer) && mInTransition)) {
        return false;
    }
    // The rules see state numbers only, so a change of parameter alone asks them about a state
    // going to itself.
    return !(kind & kAskRules) || mRules == nullptr || mRules->getStateTransitionInfo(mCurrentState, state);
}

bool StateMachine::request(unsigned kind, unsigned state, unsigned param, float duration, unsigned nextState,
                           unsigned nextParam, float nextDuration)
{
    if (!allowed(kind, state, param)) {
        // A refused request for the current state with another parameter
        // still tells the owner that the state was asked for again.
        if (state == mCurrentState && param != mCurrentParam) {
            mJustChanged = true;
        }
        return false;
    }
    change(state, param, duration, nextState, nextParam, nextDuration);
    return true;
}

void StateMachine::change(unsigned state, unsigned param, float duration, unsigned nextState,
                          unsigned nextParam, float nextDuration)
{
    // The pending hand-over is dropped before onStateExit runs, so the callback already sees a
    // machine that is not in transition.
    mNextParam = 0;
    mInTransition = false;
    mNextState = 0;
    mRemainingTime = 0.0f;
    if (mRules != nullptr) {
        mRules->onStateExit(mCurrentState, mCurrentParam);
    }
    mLastState = mCurrentState;
    mCurrentParam = param;
    mCurrentState = state;
    mJustChanged = true;
    // Only exactly zero means untimed; a negative duration still starts a timer, which runs out at
    // the next update with a non-negative dt.
    if (duration != 0.0f) {
        mInTransition = true;
        mRemainingTime = duration;
        mNextState = nextState;
        mNextParam = nextParam;
        mNextDuration = nextDuration;
    }
    // Called last, so the callback sees the finished new state, and a request it makes is not
    // overwritten here.
    if (mRules != nullptr) {
        mRules->onStateEnter(state, param);
    }
}

bool StateMachine::setState(unsigned state, unsigned param, float duration, unsigned nextState, unsigned nextParam,
                    float nextDuration)
{
    return request(kWaitForTimer | kAskRules, state, param, duration, nextState, nextParam, nextDuration);
}

bool StateMachine::setStatePromptly(unsigned state, unsigned param, float duration, unsigned nextState, unsigned nextParam,
                    float nextDuration)
{
    return request(kAskRules, state, param, duration, nextState, nextParam, nextDuration);
}

bool StateMachine::setStateForce(unsigned state, unsigned param, float duration, unsigned nextState, unsigned nextParam,
                    float nextDuration)
{
    return request(0, state, param, duration, nextState, nextParam, nextDuration);
}

bool StateMachine::setState2(unsigned state, unsigned param, float duration, unsigned nextState, unsigned nextParam,
                    float nextDuration)
{
    return request(kStateOnly | kWaitForTimer | kAskRules, state, param, duration, nextState, nextParam, nextDuration);
}

bool StateMachine::setStatePromptly2(unsigned state, unsigned param, float duration, unsigned nextState, unsigned nextParam,
                    float nextDuration)
{
    return request(kStateOnly | kAskRules, state, param, duration, nextState, nextParam, nextDuration);
}

bool StateMachine::setStateForce2(unsigned state, unsigned param, float duration, unsigned nextState, unsigned nextParam,
                    float nextDuration)
{
    return request(kStateOnly, state, param, duration, nextState, nextParam, nextDuration);
}

bool StateMachine::canBeSet(unsigned state, unsigned param)
{
    return allowed(kWaitForTimer | kAskRules, state, param);
}

bool StateMachine::canBeSetPromptly(unsigned state, unsigned param)
{
    return allowed(kAskRules, state, param);
}

bool StateMachine::canBeSetPromptly2(unsigned state)
{
    // The 0 is a filler: kStateOnly keeps the parameter from being compared.
    return allowed(kStateOnly | kAskRules, state, 0);
}

bool StateMachine::updateMachine(float dt)
{
    // Both flags describe what happened since the previous frame's update.
    mJustChanged = false;
    // The last state therefore differs from the current one only until the update after a change.
    mLastState = mCurrentState;
    if (!mInTransition) {
        return false;
    }
    mRemainingTime -= dt;
    if (mRemainingTime > 0.0f) {
        return false;
    }
    // A hand-over does not ask getStateTransitionInfo; the owner is only notified.
    if (mRules != nullptr) {
        mRules->onStateExit(mCurrentState, mCurrentParam);
    }
    // With duration 1.0 and nextDuration 0.5, two updates of 0.6 leave -0.2; the follow-up still
    // gets its full 0.5, as the overshoot is dropped. Since the next values are then zeroed, the
    // end of that second period leads to state 0, parameter 0, untimed.
    mRemainingTime = mNextDuration;
    mNextDuration = 0.0f;
    mCurrentParam = mNextParam;
    mLastState = mCurrentState;
    mInTransition = mRemainingTime != 0.0f;
    mCurrentState = mNextState;
    if (mRules != nullptr) {
        mRules->onStateEnter(mCurrentState, mCurrentParam);
    }
    mNextState = 0;
    mNextParam = 0;
    return true;
}

// Goes back to the constructed values without calling onStateExit or onStateEnter; the rules stay
// attached.
void StateMachine::resetMachine()
{
    mLastState = 0;
    mCurrentState = 0;
    mCurrentParam = 0;
    mRemainingTime = 0.0f;
    mNextDuration = 0.0f;
    mNextState = 0;
    mNextParam = 0;
    mJustChanged = false;
    mInTransition = false;
}

void StateMachine::clearLastState()
{
    mLastState = mCurrentState;
}

void StateMachine::InitializeHook()
{
    lua_State* L = crim::_internal::_current_lua_context();
    // The class is added before its methods, which are registered under its name in the same
    // context.
    lua_tinker::class_add<StateMachine>(L, "StateMachine");
    lua_tinker::class_def<StateMachine>(L, "getCurrentState", &StateMachine::getCurrentState);
    lua_tinker::class_def<StateMachine>(L, "getCurrentStateParam", &StateMachine::getCurrentStateParam);
    lua_tinker::class_def<StateMachine>(L, "getLastState", &StateMachine::getLastState);
    lua_tinker::class_def<StateMachine>(L, "isStateInTransition", &StateMachine::isStateInTransition);
    lua_tinker::class_def<StateMachine>(L, "canBeSet", &StateMachine::canBeSet);
    lua_tinker::class_def<StateMachine>(L, "canBeSetPromptly", &StateMachine::canBeSetPromptly);
    lua_tinker::class_def<StateMachine>(L, "setState", &StateMachine::setState);
    lua_tinker::class_def<StateMachine>(L, "setStatePromptly", &StateMachine::setStatePromptly);
    lua_tinker::class_def<StateMachine>(L, "setStateForce", &StateMachine::setStateForce);
    lua_tinker::class_def<StateMachine>(L, "isStateJustChanged", &StateMachine::isStateJustChanged);
}
