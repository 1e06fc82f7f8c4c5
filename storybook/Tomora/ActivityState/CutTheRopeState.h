// The cut-the-rope activity.
// Activity sub-state 6 of the activity page state.
#pragma once
#include "Tomora/tSpreadState.h"

namespace Tomora {

class CutTheRopeState : public tActivitySubState<6> {
public:
    void onEnter() override;
    void onExit() override;

    // HUD commands; true when handled.
    bool replay();
    bool terminate();
};

} // namespace Tomora
