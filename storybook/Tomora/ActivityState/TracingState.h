// The letter-tracing activity.
// Activity sub-state 9 of the activity page state.
#pragma once
#include "Tomora/tSpreadState.h"

namespace Tomora {

class TracingState : public tActivitySubState<9> {
public:
    void onEnter() override;
    void onExit() override;

    // HUD commands; true when handled.
    bool replay();
    bool terminate();
};

} // namespace Tomora
