// The marksman activity, run by its stage popup.
// Activity sub-state 5 of the activity page state.
#pragma once
#include "Tomora/ActivityState/PopupActivityState.h"

struct ISSequencerStateChanged;

namespace Tomora {

class MarksmanState : public tPopupActivityState<5> {
public:
    MarksmanState();

    // HUD commands; true when handled.
    bool replay() override;
    bool terminate() override;

    void stateChangedCallback(const ISSequencerStateChanged& changed);
};

} // namespace Tomora
