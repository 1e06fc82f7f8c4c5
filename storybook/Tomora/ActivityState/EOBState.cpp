#include "Tomora/ActivityState/EOBState.h"

namespace Tomora {

void EOBState::onEnter()
{
    if (!enterCurriculum())
        return;
}

void EOBState::onExit() { notify_callbacks(); }

bool EOBState::replay() { return false; }

bool EOBState::terminate() { return false; }

} // namespace Tomora
