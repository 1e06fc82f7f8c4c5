#include "Tomora/ActivityState/TracingState.h"

namespace Tomora {

void TracingState::onEnter()
{
    if (!enterCurriculum())
        return;
}

void TracingState::onExit() { notify_callbacks(); }

bool TracingState::replay() { return false; }

bool TracingState::terminate() { return false; }

} // namespace Tomora
