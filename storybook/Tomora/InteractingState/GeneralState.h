// Interacting sub-state 1: nothing special going on.
#pragma once
#include "Tomora/tSpreadState.h"

namespace Tomora {

class GeneralState : public tInteractingSubState<EISS_General> {
public:
    void onEnter() override;
    void onExit() override;
    void onUpdate(const int& ms) override;
    bool onInit() override;
    void onDestroy() override;
};

} // namespace Tomora
