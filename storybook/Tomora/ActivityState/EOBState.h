// The end-of-book activity: the questions about the story.
// Activity sub-state 4 of the activity page state.
#pragma once
#include "Tomora/tSpreadState.h"

namespace Tomora {

class EOBState : public tActivitySubState<4> {
public:
    void onEnter() override;
    void onExit() override;

    // HUD commands; true when handled.
    bool replay();
    bool terminate();
};

} // namespace Tomora
