// Page state 7, which hosts the learning activity of the page: an inner
// machine over the activity types runs the sub-state of the page's activity,
// the HUD's terminate, replay and skip go to it, and when the activity is left
// without a next state's enter value the book goes on to the next page (or
// back to where a HUD jump came from).
#pragma once
#include "Tomora/tSpreadState.h"

#include <vector>

struct _XUIOBJ;

namespace Tomora {

typedef tFSMachine<EActivityType, int, void> ActivitySubStateMachine;

class ActivityState : public tSpreadState<ESS_Activity> {
public:
    // Creates General, the inner default, and a sub-state of each activity
    // kind.
    ActivityState();

    // Connects the HUD's activity requests and chooses the sub-state by the
    // enter value (General without one); the sub-state is entered by the
    // first update.
    void onEnter() override;
    // Exits the sub-state, takes away whatever popup the activity left open,
    // drops the requests, forgets the sub-state and navigates unless the next
    // state was handed a value.
    void onExit() override;
    void onUpdate(const int& ms) override;

    bool onTerminate();
    bool onReplay();
    bool onSkipped();

    // The current sub-state's id; General when none is current.
    EActivityType getCurrentActivityState() const;

    ActivitySubStateMachine& subStates() { return mSubStates; }

private:
    // Takes every popup of the activity layers that was not open at the
    // activity's start off the screen, unless it is on its way out already.
    void dismissActivityPopups();

    ActivitySubStateMachine mSubStates;
    // The popups open on the activity layers when the activity began; only
    // compared, never followed (they may have gone since).
    std::vector<const _XUIOBJ*> mPopupsBefore;
};

} // namespace Tomora
