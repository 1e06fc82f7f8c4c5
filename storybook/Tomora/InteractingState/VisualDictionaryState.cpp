#include "Tomora/InteractingState/VisualDictionaryState.h"

namespace Tomora {

void VisualDictionaryState::onEnter() {}

void VisualDictionaryState::onExit() {}

void VisualDictionaryState::onUpdate(const int&) {}

bool VisualDictionaryState::onInit() { return true; }

void VisualDictionaryState::onDestroy() {}

} // namespace Tomora
