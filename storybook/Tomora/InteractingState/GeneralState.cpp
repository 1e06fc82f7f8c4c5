/*
 * Supplies empty hooks for the idle sub-state; onInit reports success with true.
 */
#include "Tomora/InteractingState/GeneralState.h"

namespace Tomora {

void GeneralState::onEnter() {}

void GeneralState::onExit() {}

void GeneralState::onUpdate(const int&) {}

bool GeneralState::onInit() { return true; }

void GeneralState::onDestroy() {}

} // namespace Tomora
