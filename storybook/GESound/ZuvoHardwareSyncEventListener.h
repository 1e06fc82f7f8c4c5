// Turns the platform's audio timing events into one call that subclasses
// implement (the stage synchronises its sound cues with it).
#pragma once
#include "Selk/AudioMPI.h"

namespace GESound {

class ZuvoHardwareSyncEventListener : public Quorvel::Selk::IEventListener {
public:
    ZuvoHardwareSyncEventListener();
    ~ZuvoHardwareSyncEventListener() override;

    // A time event passes its record; the done event passes null.
    bool Notify(const Quorvel::Selk::IEventMessage& message) override;
    virtual void Notify(const Quorvel::Selk::tAudioMsgTimeEvent* event) = 0;
};

} // namespace GESound
