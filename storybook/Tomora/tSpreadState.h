// The state bases of the book engine's machines: page states keyed by
// ESpreadState, activity sub-states keyed by EActivityType and interacting
// sub-states keyed by EInteractingSubState. A state that connects slots in its
// onEnter drops them all in its onExit with notify_callbacks(); the trackable
// part also drops them when the state is destroyed.
#pragma once
#include "Tomora/TomoraTypes.h"
#include "Tomora/tFSMachine.h"

#include <sigc++/trackable.h>

class CurriculaBase;

namespace Tomora {

typedef tFSMState<ESpreadState, int, void> SpreadStateBase;
typedef tFSMachine<ESpreadState, int, void> SpreadStateMachine;

template <int N>
class tSpreadState : public SpreadStateBase, public sigc::trackable {
public:
    tSpreadState() : SpreadStateBase(static_cast<ESpreadState>(N)) {}
};

// The curriculum of the current page for an activity of that type, when the
// activity can run on it. An activity whose curriculum did not load (letter
// tracing excepted, which never loads one) would read its questions from an
// empty tree: the call traces, makes the interacting page state pending and
// gives null.
CurriculaBase* activityCurriculumOrLeave(EActivityType type);
// For a curriculum of another reader than the kind's (kindName) in the
// state stateName: traces it and makes the interacting page state pending.
void leaveForeignCurriculum(const CurriculaBase& curriculum, const char* stateName, const char* kindName);
// Makes the interacting page state pending; false when the engine has none.
bool leaveToInteracting();

// What the activity page state asks of its current sub-state: the HUD's
// replay, terminate and skip; each answers true when it handled the request,
// and a kind without the request keeps the default false.
class ActivitySubState : public tFSMState<EActivityType, int, void>, public sigc::trackable {
public:
    explicit ActivitySubState(EActivityType type) : tFSMState<EActivityType, int, void>(type) {}

    virtual bool replay() { return false; }
    virtual bool terminate() { return false; }
    virtual bool skipped() { return false; }
};

template <int N>
class tActivitySubState : public ActivitySubState {
public:
    tActivitySubState() : ActivitySubState(static_cast<EActivityType>(N)) {}

protected:
    // Every sub-state's onEnter starts with it and returns at once on null.
    CurriculaBase* enterCurriculum() const { return activityCurriculumOrLeave(static_cast<EActivityType>(N)); }
    // enterCurriculum for a kind whose question records belong to its own
    // reader C: another reader's would be written through the wrong record,
    // so its curriculum leaves the activity too (null).
    template <class C>
    C* enterOwnCurriculum(const char* stateName, const char* kindName) const
    {
        CurriculaBase* curriculum = enterCurriculum();
        C* own = dynamic_cast<C*>(curriculum);
        if (curriculum && !own)
            leaveForeignCurriculum(*curriculum, stateName, kindName);
        return own;
    }
};

template <int N>
class tInteractingSubState : public tFSMState<EInteractingSubState, int, void>, public sigc::trackable {
public:
    tInteractingSubState() : tFSMState<EInteractingSubState, int, void>(static_cast<EInteractingSubState>(N)) {}
};

// The engine machine's default state, without behaviour.
class DummyState : public tSpreadState<ESS_Dummy> {};

} // namespace Tomora
