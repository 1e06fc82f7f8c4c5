// A numbered state with a parameter, whose changes an owner approves and
// observes through ITransationInfo, with an optional timed hand-over to a
// follow-up state. Game-world entities own one each and scripts drive it.
#pragma once

// The owner's side of a StateMachine.
class ITransationInfo {
public:
    // May the machine go from state `from` to state `to`?
    virtual bool getStateTransitionInfo(unsigned from, unsigned to) = 0;
    virtual void onStateExit(unsigned state, unsigned param) = 0;
    virtual void onStateEnter(unsigned state, unsigned param) = 0;

protected:
    ~ITransationInfo() = default;
};

class StateMachine {
public:
    StateMachine();
    // Without rules every change is approved and nothing is notified.
    explicit StateMachine(ITransationInfo* rules);
    virtual ~StateMachine();

    // Change requests. A request for the current pair changes nothing; the
    // plain form is refused while a timed state runs, the Promptly form
    // ignores that, and the Force form never asks the rules. A non-zero
    // duration makes the new state timed: when it has run out the machine
    // goes to (nextState, nextParam), itself timed by nextDuration.
    bool setState(unsigned state, unsigned param, float duration, unsigned nextState, unsigned nextParam,
                  float nextDuration);
    bool setStatePromptly(unsigned state, unsigned param, float duration, unsigned nextState,
                          unsigned nextParam, float nextDuration);
    bool setStateForce(unsigned state, unsigned param, float duration, unsigned nextState,
                       unsigned nextParam, float nextDuration);
    // The 2 forms compare the state only: a request for the current state
    // with another parameter only marks the state as just changed.
    bool setState2(unsigned state, unsigned param, float duration, unsigned nextState, unsigned nextParam,
                   float nextDuration);
    bool setStatePromptly2(unsigned state, unsigned param, float duration, unsigned nextState,
                           unsigned nextParam, float nextDuration);
    bool setStateForce2(unsigned state, unsigned param, float duration, unsigned nextState,
                        unsigned nextParam, float nextDuration);

    bool canBeSet(unsigned state, unsigned param);
    bool canBeSetPromptly(unsigned state, unsigned param);
    bool canBeSetPromptly2(unsigned state);

    // Once per frame; true when a timed state handed over in this call.
    bool updateMachine(float dt);
    void resetMachine();
    void clearLastState();

    unsigned getLastState() const { return mLastState; }
    unsigned getCurrentState() const { return mCurrentState; }
    unsigned getCurrentStateParam() const { return mCurrentParam; }
    bool isStateInTransition() const { return mInTransition; }
    bool isStateJustChanged() const { return mJustChanged; }

    // Registers "StateMachine" and its methods with the current script context.
    static void InitializeHook();

private:
    // What a change request, or the question whether one would pass, checks
    // before the state changes.
    enum : unsigned {
        kStateOnly = 1,     // compare the state only, not the parameter
        kWaitForTimer = 2,  // refused while a timed state runs
        kAskRules = 4,
    };

    // Whether a request of this kind would change the state; asks the rules
    // only when the other checks pass.
    bool allowed(unsigned kind, unsigned state, unsigned param);
    bool request(unsigned kind, unsigned state, unsigned param, float duration, unsigned nextState,
                 unsigned nextParam, float nextDuration);
    void change(unsigned state, unsigned param, float duration, unsigned nextState, unsigned nextParam,
                float nextDuration);

    unsigned mLastState;
    unsigned mCurrentState;
    unsigned mCurrentParam;
    float mRemainingTime;
    float mNextDuration;
    unsigned mNextState;
    unsigned mNextParam;
    bool mJustChanged;
    bool mInTransition;
    ITransationInfo* mRules;
};
