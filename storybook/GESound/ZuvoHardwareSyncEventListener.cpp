/*
 * Registers for two audio message types and sorts arrivals by type before the downcast, so only a
 * time event is read as an audio message.
 */
#include "GESound/ZuvoHardwareSyncEventListener.h"

namespace GESound {

using namespace Quorvel::Selk;

namespace {
// The constructor passes the length 2 separately, so both must change together.
const tEventType kSyncEventTypes[] = {kAudioTimeEventMsg, kAudioCompletedMsg};
}

ZuvoHardwareSyncEventListener::ZuvoHardwareSyncEventListener() : IEventListener(kSyncEventTypes, 2) {}

ZuvoHardwareSyncEventListener::~ZuvoHardwareSyncEventListener() {}

bool ZuvoHardwareSyncEventListener::Notify(const IEventMessage& message)
{
    if (message.GetEventType() == kAudioTimeEventMsg)
        Notify(&static_cast<const CAudioEventMessage&>(message).GetAudioTimeEvent());
    else if (message.GetEventType() == kAudioCompletedMsg)
        Notify(static_cast<const tAudioMsgTimeEvent*>(nullptr));
    return true;
}

} // namespace GESound
