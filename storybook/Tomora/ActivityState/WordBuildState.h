// The word-building activity.
// Activity sub-state 8 of the activity page state.
#pragma once
#include "Tomora/tSpreadState.h"

namespace Tomora {

class WordBuildState : public tActivitySubState<8> {
public:
    void onEnter() override;
    void onExit() override;

    // HUD commands; true when handled.
    bool replay();
    bool terminate();
};

} // namespace Tomora
