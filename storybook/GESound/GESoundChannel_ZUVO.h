// A sound channel holding one playback of the device's audio service.
#pragma once
#include "GESound/GESoundChannel.h"

namespace Quorvel {
namespace Selk {
class CAudioMPI;
}
}

namespace GESound {

class GESoundSystem_ZUVO;

class GESoundChannel_ZUVO : public GESoundChannel {
public:
    GESoundChannel_ZUVO(GESoundSystem_ZUVO* system, int index, eSoundChannelHardwareType hardwareType);

    int update() override;
    int getTime(unsigned int* ms) override;
    int release() override;
    int commit() override;
    int stop() override;
    int pause() override;
    int resume() override;
    int reset() override;

    // Takes the platform playback just started for a buffer: the use id, the
    // initial parameters, and a first commit of everything.
    void start(long audioId, int useId, GESoundBuffer* buffer, const PlayParams& params,
               SoundEventCallback callback);

    Quorvel::Selk::CAudioMPI* getMPI() const;
    long getAudioId() const { return mAudioId; }

    // The platform values of the channel parameters (volume 0 to 100 from the
    // channel volume and the global volume of its type, pan -100 to 100).
    static int platformVolume(unsigned volume, unsigned fader);
    static int platformPriority(int priority);
    static signed char platformPan(int pan);

private:
    // Stops the platform playback, tells the event callback when asked, and
    // forgets the playback.
    void endPlayback(bool notifyStop);

    long mAudioId;   // -1 when nothing is started
};

} // namespace GESound
