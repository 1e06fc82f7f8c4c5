#include "Tomora/ActivityState/MarksmanState.h"

namespace Tomora {

void MarksmanState::onEnter()
{
    if (!enterCurriculum())
        return;
}

void MarksmanState::onExit() { notify_callbacks(); }

bool MarksmanState::replay() { return false; }

bool MarksmanState::terminate() { return false; }

} // namespace Tomora
