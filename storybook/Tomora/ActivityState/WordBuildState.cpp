#include "Tomora/ActivityState/WordBuildState.h"

namespace Tomora {

void WordBuildState::onEnter()
{
    if (!enterCurriculum())
        return;
}

void WordBuildState::onExit() { notify_callbacks(); }

bool WordBuildState::replay() { return false; }

bool WordBuildState::terminate() { return false; }

} // namespace Tomora
