#include "Tomora/ActivityState/CutTheRopeState.h"

namespace Tomora {

void CutTheRopeState::onEnter()
{
    if (!enterCurriculum())
        return;
}

void CutTheRopeState::onExit() { notify_callbacks(); }

bool CutTheRopeState::replay() { return false; }

bool CutTheRopeState::terminate() { return false; }

} // namespace Tomora
