/*
 * Runs the sound engine on the platform's audio service. initialize creates the service and the
 * channel table, and release undoes both. play finds a channel of the buffer's source type,
 * translates the play parameters into a platform payload and flags, starts the file, and hands the
 * audio id it gets to the channel. From there the base class's frame step follows the channel.
 */
#include "GESound/GESoundSystem_ZUVO.h"

#include "GESound/GESoundBuffer.h"
#include "GESound/GESoundChannel_ZUVO.h"
#include "GESound/GESoundFXBank.h"
#include "GESound/ZuvoHardwareSyncEventListener.h"

#include "GEBase/File.h"
#include "GEBase/trace.h"

#include "Selk/AudioMPI.h"

namespace GESound {

using namespace Quorvel::Selk;

namespace {

// The channel table: positions 0-2 play Ogg, 3-18 WAV, 19 MIDI.
eSoundChannelHardwareType channelTypeAt(int position)
{
    if (position < 3)
        return eSoundChannel_Ogg;
    return position < 19 ? eSoundChannel_Wav : eSoundChannel_Midi;
}

// The sync period asked of the platform, in milliseconds.
const tAudioPayload kSyncPayload = 40;

} // namespace

GESoundSystem_ZUVO::GESoundSystem_ZUVO() : mSyncListener(nullptr), mAudio(nullptr) {}

GESoundSystem_ZUVO::~GESoundSystem_ZUVO()
{
    release();
}

int GESoundSystem_ZUVO::initialize(void*)
{
    // The service pointer marks the system as set up. release sets it back to null, so initialize
    // works again after a release.
    if (mAudio)
        return SND_FAIL;
    mAudio = new CAudioMPI(nullptr);
    for (int i = 0; i < kSoundChannelCount; ++i)
        mChannels[i] = new GESoundChannel_ZUVO(this, i, channelTypeAt(i));
    mInitialized = true;
    mAudio->SetMasterVolume(100);
    return SND_OK;
}

int GESoundSystem_ZUVO::release()
{
    if (!mInitialized)
        return SND_FAIL;
    // The channels go before the audio service, because dropping their playback still needs it.
    for (GESoundChannel*& channel : mChannels) {
        if (!channel)
            continue;
        // Drops the platform playback too, which the device would otherwise
        // keep playing.
        channel->release();
        delete channel;
        channel = nullptr;
    }
    // File sounds still playing hold buffers of the bank's pool.
    for (GESoundFXInstance& instance : mInstances) {
        // Buffers have to go back before the bank is deleted below, since their pool belongs to
        // it.
        if (instance.buffer && mBank)
            mBank->freeMemory(instance.buffer);
        instance.buffer = nullptr;
    }
    delete mBank;
    mBank = nullptr;
    delete mAudio;
    mAudio = nullptr;
    mInitialized = false;
    return SND_OK;
}

int GESoundSystem_ZUVO::update(const float& dt)
{
    if (!mAudio)
        return SND_EMPTY_POINTERS;
    GESoundSystem::update(dt);
    return SND_OK;
}

int GESoundSystem_ZUVO::suspend()
{
    if (mAudio)
        mAudio->PauseAudioSystem();
    return SND_OK;
}

int GESoundSystem_ZUVO::resume()
{
    if (mAudio)
        mAudio->ResumeAudioSystem();
    return SND_OK;
}

HSndErr GESoundSystem_ZUVO::play(GESoundBuffer* buffer, const PlayParams* params, GESoundChannel** out,
                                 SoundEventCallback callback)
{
    if (!mAudio || !buffer || !params)
        return SND_EMPTY_POINTERS;
    const eSoundChannelHardwareType type = static_cast<eSoundChannelHardwareType>(buffer->getSourceType());
    GESoundChannel* channel = findEmptyChannel(type);
    if (!channel) {
        // With every channel of the type busy, one below priority 255 is taken over and its sound
        // stopped. MIDI has a single channel, so a second MIDI sound replaces the first, or gets
        // SND_NO_FREE_CHANNELS when the first plays at 255.
        channel = findLowestPriorityChannel(type);
        if (!channel)
            return SND_NO_FREE_CHANNELS;
        if (channel->stop() < 0)
            return SND_FAIL;
    }
    channel->release();

    tAudioPayload payload = 0;
    tAudioOptionsFlags flags = 0;
    if (params->playType == eSoundPlayType_Loop) {
        payload = kAudioRepeatForever;
        flags = kAudioOptionsLooped;
    } else if (params->playType == eSoundPlayType_Repeat) {
        // The platform is told the repeats after the first pass: a loopCount of 3 gives a payload
        // of 2.
        payload = static_cast<tAudioPayload>(params->loopCount - 1);
        flags = kAudioOptionsLooped;
    }
    IEventListener* listener = nullptr;
    if (mSyncListener && params->sync) {
        listener = mSyncListener;
        // For a synchronised sound the payload carries the timing period instead, which overwrites
        // the repeat value set above.
        payload = kSyncPayload;
        flags = params->playType == eSoundPlayType_Once
                    ? (kAudioOptionsTimeEvent | kAudioOptionsDoneMsgAfterComplete)
                    : (kAudioOptionsTimeEvent | kAudioOptionsLooped | kAudioOptionsDoneMsgAfterComplete);
    }

    const char* path = buffer->getFileName();
    // Stays at kNoAudioID when the file is missing, so that case and a refused start leave through
    // the same failure exit. A sound stopped to free the channel is not brought back.
    tAudioID id = kNoAudioID;
    if (!path || !File::isFileExist(path))
        TRACE_ALWAYS("GESound : no file found for  %s!", path ? path : "");
    else
        id = mAudio->StartAudio(path, 0, static_cast<uint8_t>(GESoundChannel_ZUVO::platformPriority(params->priority)),
                                GESoundChannel_ZUVO::platformPan(params->pan), listener, payload, flags);
    if (id == kNoAudioID) {
        TRACE_ALWAYS("GESound : play %s sound faild!", path ? path : "");
        return SND_FAIL;
    }
    auto* zuvo = static_cast<GESoundChannel_ZUVO*>(channel);
    // Without this mark the frame step would skip the channel and not notice its sound ending.
    markChannelBusy(channel);
    // Each start draws a new use id, so an instance that still holds the channel's earlier id no
    // longer matches it once the channel is reused.
    zuvo->start(id, nextChannelUseId(), buffer, *params, callback);
    if (out)
        *out = channel;
    return SND_OK;
}

} // namespace GESound
