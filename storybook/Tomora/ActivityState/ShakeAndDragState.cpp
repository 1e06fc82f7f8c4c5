#include "Tomora/ActivityState/ShakeAndDragState.h"

namespace Tomora {

void ShakeAndDragState::onEnter()
{
    if (!enterCurriculum())
        return;
}

void ShakeAndDragState::onExit() { notify_callbacks(); }

bool ShakeAndDragState::replay() { return false; }

bool ShakeAndDragState::terminate() { return false; }

bool ShakeAndDragState::skipped() { return false; }

} // namespace Tomora
