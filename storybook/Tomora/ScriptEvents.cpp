/*
 * Passes script events to the stage's queue, setting only each event's type.
 */
#include "Tomora/ScriptEvents.h"

#include "IStage/ISEvent.h"

namespace Tomora {

void pushScriptEvent(int type)
{
    ISEvent event;
    event.mType = type;
    ISEQueue_Push(&event);
}

void clearScriptEvents() { ISEQueue_Clear(); }

} // namespace Tomora
