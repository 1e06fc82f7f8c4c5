#include "Tomora/ActivityState/BinaryChoiceState.h"

namespace Tomora {

void BinaryChoiceState::onEnter()
{
    if (!enterCurriculum())
        return;
}

void BinaryChoiceState::onExit() { notify_callbacks(); }

bool BinaryChoiceState::replay() { return false; }

bool BinaryChoiceState::terminate() { return false; }

} // namespace Tomora
