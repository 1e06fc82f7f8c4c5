#include "Tomora/ActivityState/DragAndDropState.h"

namespace Tomora {

void DragAndDropState::onEnter()
{
    if (!enterCurriculum())
        return;
}

void DragAndDropState::onExit() { notify_callbacks(); }

bool DragAndDropState::replay() { return false; }

bool DragAndDropState::terminate() { return false; }

} // namespace Tomora
