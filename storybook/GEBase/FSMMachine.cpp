/*
 * Runs one current state out of a map keyed by id. Each update first asks the current state for
 * its successor's id, moves there if that id is registered, then updates whichever state is now
 * current. States and a default must be set before the first update, which enters the default.
 */
#include "GEBase/FSMMachine.h"

#include "GEBase/trace.h"

FSMState::~FSMState() = default;
void FSMState::enter() {}
void FSMState::exit() {}
void FSMState::update(float) {}
void FSMState::init() {}
// Zero is an ordinary id: a state keeping this default moves to state 0 if one is registered, and
// otherwise stays.
int FSMState::checkTransitions(float) { return 0; }

// The id -1 marks a state that never hands over, whatever it returns.
static const int kNoTransitionId = -1;

FSMMachine::FSMMachine(int id)
    : FSMState(id), mPreviousState(nullptr), mCurrentState(nullptr), mDefaultState(nullptr),
      mPendingState(nullptr)
{
}

FSMMachine::~FSMMachine()
{
    for (auto& entry : mStates) {
        delete entry.second;
    }
    mStates.clear();
}

void FSMMachine::addState(FSMState* state)
{
    if (state == nullptr) {
        return;
    }
    mStates.insert(std::make_pair(state->getId(), state));
}

void FSMMachine::setDefaultState(FSMState* state)
{
    // Only stores the pointer; the destructor deletes just the states held in the map.
    mDefaultState = state;
}

void FSMMachine::reset()
{
    mCurrentState = nullptr;
    mPendingState = nullptr;
}

bool FSMMachine::transitionState(int id)
{
    auto it = mStates.find(id);
    if (it == mStates.end()) {
        return false;
    }
    mPendingState = it->second;
    return true;
}

bool FSMMachine::switchState(int id)
{
    auto it = mStates.find(id);
    if (it == mStates.end() || it->second == nullptr) {
        return false;
    }
    FSMState* state = it->second;
    if (state != mCurrentState && mCurrentState != nullptr) {
        changeTo(state);
    } else {
        mCurrentState = state;
    }
    return true;
}

void FSMMachine::changeTo(FSMState* state)
{
    // Needs a non-null current state, which both callers ensure. exit() still sees the old state
    // as current, while enter() sees the new one, with the old as previous.
    mCurrentState->exit();
    mPreviousState = mCurrentState;
    mCurrentState = state;
    mCurrentState->enter();
}

void FSMMachine::update(float dt)
{
    if (mStates.empty()) {
        return;
    }
    if (mCurrentState == nullptr) {
        // The first frame enters the default state and already runs it; the
        // choice of its checkTransitions waits for the next frame.
        mCurrentState = mDefaultState;
        if (mCurrentState == nullptr) {
            trace(__FILE__, __LINE__, false, false, false, "FSMMachine %d: no default state to enter", mId);
        } else {
            mCurrentState->enter();
            mCurrentState->checkTransitions(dt);
            mCurrentState->update(dt);
        }
        return;
    }
    int id = mCurrentState->getId();
    int next = mCurrentState->checkTransitions(dt);
    // If state 2 returns 5, state 2 exits, 5 enters and 5 is updated in this same frame; with no
    // state 5, state 2 carries on.
    if (next != id && id != kNoTransitionId && transitionState(next)) {
        changeTo(mPendingState);
    }
    mCurrentState->update(dt);
}
