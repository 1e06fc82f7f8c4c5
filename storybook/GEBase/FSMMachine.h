// States that pick their successor by id every frame, and the machine that
// runs them. A machine is itself a state, so machines nest (mini-game flow,
// character movement).
#pragma once

#include <map>

class FSMState {
public:
    explicit FSMState(int id) : mId(id) {}
    virtual ~FSMState();

    virtual void enter();
    virtual void exit();
    virtual void update(float dt);
    virtual void init();
    // The id of the state to go to; a state that wants to stay returns its
    // own id.
    virtual int checkTransitions(float dt);

    int getId() const { return mId; }

protected:
    int mId;
};

class FSMMachine : public FSMState {
public:
    explicit FSMMachine(int id);
    ~FSMMachine() override;

    void update(float dt) override;

    // Takes ownership; a state whose id is already present is not taken.
    virtual void addState(FSMState* state);
    virtual void setDefaultState(FSMState* state);
    // The next update enters the default state again, without exiting the
    // current one.
    virtual void reset();
    // Chooses the pending state; false when no state has that id.
    virtual bool transitionState(int id);
    // Makes the state current at once (exit and enter run only when another
    // state was current); false when no state has that id.
    bool switchState(int id);

    FSMState* getCurrentState() const { return mCurrentState; }
    FSMState* getPreviousState() const { return mPreviousState; }
    FSMState* getDefaultState() const { return mDefaultState; }

private:
    FSMMachine(const FSMMachine&) = delete;
    FSMMachine& operator=(const FSMMachine&) = delete;

    void changeTo(FSMState* state);

    std::map<int, FSMState*> mStates;
    FSMState* mPreviousState;
    FSMState* mCurrentState;
    FSMState* mDefaultState;
    FSMState* mPendingState;
};
