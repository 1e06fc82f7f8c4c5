// The drag-and-drop activity, run by its stage popup.
// Activity sub-state 7 of the activity page state.
#pragma once
#include "Tomora/ActivityState/PopupActivityState.h"

namespace Tomora {

class DragAndDropState : public tPopupActivityState<7> {
public:
    DragAndDropState();

    // HUD commands; true when handled.
    bool replay() override;
    bool terminate() override;
};

} // namespace Tomora
