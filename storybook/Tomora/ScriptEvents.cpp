#include "Tomora/ScriptEvents.h"

// The stage's event queue arrives with the stage's dialog and event unit;
// until it is part of the build the engine's events have nowhere to go.
#if __has_include("IStage/ISEvent.h")
#include "IStage/ISEvent.h"
#define TOMORA_HAS_EVENT_QUEUE 1
#endif

namespace Tomora {

void pushScriptEvent(int type)
{
#ifdef TOMORA_HAS_EVENT_QUEUE
    ISEvent event;
    event.mType = type;
    ISEQueue_Push(&event);
#else
    (void)type;
#endif
}

void clearScriptEvents()
{
#ifdef TOMORA_HAS_EVENT_QUEUE
    ISEQueue_Clear();
#endif
}

} // namespace Tomora
