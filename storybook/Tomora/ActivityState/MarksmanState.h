// The marksman activity, run by its stage popup.
// Activity sub-state 5 of the activity page state.
#pragma once
#include "Tomora/tSpreadState.h"

namespace Tomora {

class MarksmanState : public tActivitySubState<5> {
public:
    void onEnter() override;
    void onExit() override;

    // HUD commands; true when handled.
    bool replay();
    bool terminate();
};

} // namespace Tomora
