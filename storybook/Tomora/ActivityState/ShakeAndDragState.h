// The shake-and-drag activity: the answers of a sentence fall out on a shake and
// are dragged back into its gaps.
// Activity sub-state 3 of the activity page state.
#pragma once
#include "Tomora/tSpreadState.h"

namespace Tomora {

class ShakeAndDragState : public tActivitySubState<3> {
public:
    void onEnter() override;
    void onExit() override;

    // HUD commands; true when handled.
    bool replay();
    bool terminate();
    bool skipped();
};

} // namespace Tomora
