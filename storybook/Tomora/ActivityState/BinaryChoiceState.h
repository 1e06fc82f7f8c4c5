// The binary-choice activity, run by its stage popup.
// Activity sub-state 10 of the activity page state.
#pragma once
#include "Tomora/ActivityState/PopupActivityState.h"

namespace Tomora {

class BinaryChoiceState : public tPopupActivityState<10> {
public:
    BinaryChoiceState();

    // HUD commands; true when handled.
    bool replay() override;
    bool terminate() override;
};

} // namespace Tomora
