/*
 * Drives one playback of the audio service through its id. start takes over an id already
 * obtained, commit turns dirty parameters into platform values, and update either commits or finds
 * that the playback is over. A stop, a release and a natural end all pass through endPlayback,
 * which frees the channel for another sound. Without an id, update, stop, release, pause and
 * resume return SND_EMPTY_POINTERS.
 */
#include "GESound/GESoundChannel_ZUVO.h"

#include "GESound/GESoundSystem_ZUVO.h"

#include "Selk/AudioMPI.h"

namespace GESound {

using namespace Quorvel::Selk;

GESoundChannel_ZUVO::GESoundChannel_ZUVO(GESoundSystem_ZUVO* system, int index,
                                         eSoundChannelHardwareType hardwareType)
    : GESoundChannel(system, index, hardwareType), mAudioId(kNoAudioID)
{
}

CAudioMPI* GESoundChannel_ZUVO::getMPI() const
{
    return static_cast<GESoundSystem_ZUVO*>(mSystem)->getMPI();
}

// The products are taken in float as the device does, so that 255 on both
// sides is exactly 100 and 128 of 255 is 50.
int GESoundChannel_ZUVO::platformVolume(unsigned volume, unsigned fader)
{
    // The two volumes multiply: 128 for the channel and 128 for the fader give 25.19, cut to 25.
    return static_cast<int>(float(volume) / 255.0f * float(fader) / 255.0f * 100.0f) & 0xFF;
}

int GESoundChannel_ZUVO::platformPriority(int priority)
{
    return static_cast<int>(float(priority) / 255.0f * 255.0f) & 0xFF;
}

signed char GESoundChannel_ZUVO::platformPan(int pan)
{
    // 0.0078125 is 1/128, so 128 becomes 100 and 20 becomes 15.625, cut to 15; -20 gives -15.
    return static_cast<signed char>(static_cast<int>(float(pan) * 0.0078125f * 100.0f));
}

void GESoundChannel_ZUVO::start(long audioId, int useId, GESoundBuffer* buffer, const PlayParams& params,
                                SoundEventCallback callback)
{
    mUseId = useId;
    mAudioId = audioId;
    mEventCallback = callback;
    mBuffer = buffer;
    mInUse = true;
    mInitParams = params;
    setInitParams();
    mPlaying = true;
    // Must follow setInitParams, which would put the volume back; mInitParams still holds the
    // volume asked for.
    if (params.startSilent)
        setVolume(0);
    // Everything is sent at once, so the sound starts at its real volume (or
    // silent: the platform start itself is always silent).
    mDirty |= kDirtyVolume | kDirtyPriority | kDirtyPan | kDirtyPlayType | kDirtyAll;
    commit();
}

int GESoundChannel_ZUVO::commit()
{
    if (!mDirty)
        return SND_OK;
    if (mAudioId == kNoAudioID)
        return SND_EMPTY_POINTERS;
    CAudioMPI* audio = getMPI();
    if (mDirty & (kDirtyVolume | kDirtyGlobalVolume | kDirtyAll)) {
        // The channel volume is scaled by the current global volume of its type, so a fader change
        // is heard only once a volume bit such as kDirtyGlobalVolume is marked.
        const unsigned fader = mSystem->getFader(static_cast<eSoundType>(mInitParams.soundType)).current;
        audio->SetAudioVolume(mAudioId, static_cast<uint8_t>(platformVolume(mVolume, fader)));
    }
    if (mDirty & kDirtyPriority)
        audio->SetAudioPriority(mAudioId, static_cast<uint8_t>(platformPriority(mPriority)));
    if (mDirty & (kDirtyPan | kDirtyAll))
        audio->SetAudioPan(mAudioId, platformPan(mPan));
    // The play type bit sends nothing above and is cleared with the rest.
    mDirty = 0;
    return SND_OK;
}

void GESoundChannel_ZUVO::endPlayback(bool notifyStop)
{
    getMPI()->StopAudio(mAudioId, false);
    // The callback runs while the channel still counts as in use and holds its buffer, so it can
    // read which sound ended. Clearing the fields first would make getState fail inside it.
    if (notifyStop)
        notifyEvent(SoundEventMessage::kStopped);
    mAudioId = kNoAudioID;
    mPlaying = false;
    mInUse = false;
    mBuffer = nullptr;
}

int GESoundChannel_ZUVO::update()
{
    if (mAudioId == kNoAudioID)
        return SND_EMPTY_POINTERS;
    CAudioMPI* audio = getMPI();
    if (audio->IsAudioPlaying(mAudioId))
        return commit();
    // The service no longer reports the sound as playing, so it ended without a call to stop; the
    // callback hears the same kStopped as for a stop.
    endPlayback(true);
    return SND_OK;
}

int GESoundChannel_ZUVO::stop()
{
    if (mAudioId == kNoAudioID)
        return SND_EMPTY_POINTERS;
    getMPI()->SetAudioVolume(mAudioId, 0);
    endPlayback(true);
    return SND_OK;
}

int GESoundChannel_ZUVO::release()
{
    if (mAudioId == kNoAudioID)
        return SND_EMPTY_POINTERS;
    // The argument is worked out before StopAudio runs, so the callback is told only when the
    // playback was really still going.
    endPlayback(getMPI()->IsAudioPlaying(mAudioId));
    return SND_OK;
}

int GESoundChannel_ZUVO::pause()
{
    if (mAudioId == kNoAudioID)
        return SND_EMPTY_POINTERS;
    getMPI()->PauseAudio(mAudioId);
    mPlaying = false;
    notifyEvent(SoundEventMessage::kPaused);
    return SND_OK;
}

int GESoundChannel_ZUVO::resume()
{
    if (mAudioId == kNoAudioID)
        return SND_EMPTY_POINTERS;
    getMPI()->ResumeAudio(mAudioId);
    mPlaying = true;
    notifyEvent(SoundEventMessage::kResumed);
    return SND_OK;
}

int GESoundChannel_ZUVO::getTime(unsigned int*)
{
    return mAudioId == kNoAudioID ? SND_EMPTY_POINTERS : SND_OK;
}

int GESoundChannel_ZUVO::reset()
{
    return mAudioId == kNoAudioID ? SND_EMPTY_POINTERS : SND_OK;
}

} // namespace GESound
