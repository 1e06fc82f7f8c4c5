// The sound system on the device's audio service: 3 Ogg, 16 WAV and 1 MIDI
// channels, starts with the platform's payloads and flags, and the optional
// listener for the platform's audio timing events.
#pragma once
#include "GESound/GESoundSystem.h"

namespace Quorvel {
namespace Selk {
class CAudioMPI;
}
}

namespace GESound {

class ZuvoHardwareSyncEventListener;

class GESoundSystem_ZUVO : public GESoundSystem {
public:
    GESoundSystem_ZUVO();
    ~GESoundSystem_ZUVO() override;

    // Creates the audio service and the channels; -1 when already done.
    int initialize(void* param) override;
    int update(const float& dt) override;
    int suspend() override;
    int resume() override;
    using GESoundSystem::play;
    HSndErr play(GESoundBuffer* buffer, const PlayParams* params, GESoundChannel** channel,
                 SoundEventCallback callback) override;
    // Deletes the channels, the effect bank and the audio service; -1 when
    // not initialised.
    virtual int release();

    void setSyncListener(ZuvoHardwareSyncEventListener* listener) { mSyncListener = listener; }
    ZuvoHardwareSyncEventListener* getSyncListener() const { return mSyncListener; }
    Quorvel::Selk::CAudioMPI* getMPI() const { return mAudio; }

private:
    ZuvoHardwareSyncEventListener* mSyncListener;   // not owned
    Quorvel::Selk::CAudioMPI* mAudio;               // owned
};

} // namespace GESound
