/*
 * Starts, stops and queries sounds for the stage on top of the sound system, and tells a target
 * element about each state change. A play copies the caller's payload into a pool and attaches the
 * copy to the sound; one shared listener reads it back, sends the message and frees the copy when
 * the sound stops. The address of that listener also marks a sound as the stage's own, which most
 * of the stop functions check first. Stopping usually detaches the copy beforehand, so the target
 * hears nothing of it.
 */
#include "IStage/ISSound.h"

#include "GEBase/LiveObjects.h"
#include "GEBase/MemoryPool.h"
#include "GEBase/sys.h"
#include "GEBase/trace.h"
#include "GESound/GESoundAPI.h"
#include "GESound/GESoundSystem.h"
#include "GESound/ZuvoHardwareSyncEventListener.h"
#include "IStage/ISMessageIds.h"
#include "xui/Core/XuiMessage.h"

#include <cstring>

using GESound::GESoundFXInstance;

namespace {

const unsigned kPayloadCopies = 32;
const int kDefaultFadeTime = 1000;
// The volume of a play without a payload, in percent.
const int kDefaultVolume = 128;

// The stage's copy of a payload: the target is named by its handle and the
// live-table generation it had when the sound started, and looked up before
// each message, so that a target destroyed before its sound ends hears nothing.
struct PayloadCopy {
    ISSndPlayPayload payload;
    uint32_t targetGeneration;
};

FXMemoryPool_Simple& PayloadPool()
{
    static FXMemoryPool_Simple pool(sizeof(PayloadCopy), kPayloadCopies);
    return pool;
}

int loopAudioFadeTime = kDefaultFadeTime;

void SendState(const PayloadCopy& copy, int type, int state)
{
    if (!copy.payload.target)
        return;
    if (!LiveObjects::IsAlive(copy.payload.target, copy.targetGeneration)) {
        TRACE_ALWAYS("ISSnd: the target of sound state %d was destroyed; nothing sent", state);
        return;
    }
    ISSoundStateChanged change = {copy.payload.userValue, type, state};
    XuiSendMessageData(copy.payload.target, XM_IS_SOUND_STATE_CHANGED, &change, sizeof change);
}

void ReleasePayload(PayloadCopy* copy)
{
    // The size acts as a tag: ISSnd_Play writes it into each copy, and a block without it is not
    // given back to the pool.
    if (copy && copy->payload.size == static_cast<int32_t>(sizeof(ISSndPlayPayload)))
        PayloadPool().Free(copy);
}

// Reports every state change of a stage-started sound to its payload's
// target; the copy goes back to the pool when the sound ends.
class ISSndListener : public GESound::GESoundFXListener {
public:
    void Notify(const GESoundFXInstance* instance, GESound::eSFXCallbackMsgType message,
                GESound::GESoundFXNotifyInfo*) override
    {
        auto* copy = static_cast<PayloadCopy*>(instance ? instance->userData : nullptr);
        if (!copy)
            return;
        // The type and state must be sent before the release, since the message is built from the
        // copy.
        SendState(*copy, instance->getSoundType(), message);
        if (message == GESound::eSFXCallback_Stopped)
            ReleasePayload(copy);
    }
};

ISSndListener& StageListener()
{
    static ISSndListener listener;
    return listener;
}

// The instance of a sound that the stage started, or null.
GESoundFXInstance* StageSound(int handle)
{
    const GESoundFXInstance* instance = GESound::sndFindInstInfo(handle);
    if (!instance || instance->listener != &StageListener())
        return nullptr;
    // The record is the sound system's own; only its user data is changed here.
    return const_cast<GESoundFXInstance*>(instance);
}

// Releases the sound's payload copy and detaches it, so that the target
// hears nothing more of the sound.
void DetachPayload(GESoundFXInstance* instance)
{
    // The pointer is cleared together with the release; otherwise the listener's next call would
    // read a freed copy and free it again on the stopped message.
    ReleasePayload(static_cast<PayloadCopy*>(instance->userData));
    instance->userData = nullptr;
}

// The size is left out of the comparison, because the stage overwrites it in its own copy and the
// caller's value may differ.
bool SamePayload(const ISSndPlayPayload& a, const ISSndPlayPayload& b)
{
    return a.userValue == b.userValue && a.volume == b.volume && a.loop == b.loop && a.restore == b.restore &&
           a.target == b.target;
}

// True spares a sound. Stage music and ambient are spared as well, because ISSnd_StopAll has
// already sent them through ISSnd_Stop, which fades them out; stopping them here would cut the
// fade.
bool KeepUnlessStageEffectOrSpeech(const GESoundFXInstance& instance)
{
    const GESound::eSoundType type = instance.getSoundType();
    return instance.listener != &StageListener() ||
           (type != GESound::eSoundType_Normal && type != GESound::eSoundType_Speech);
}

bool KeepUnlessStageSound(const GESoundFXInstance& instance) { return instance.listener != &StageListener(); }

// Stops the current sound of the type when the stage started it: at once, or
// by a fade over the loop-audio fade time.
int StopCurrent(int handle, GESound::eSoundType type, bool fade)
{
    // The type is checked besides the owner, so a handle that names a sound of another type stops
    // nothing and gives 0.
    GESoundFXInstance* instance = StageSound(handle);
    if (!instance || instance->getSoundType() != type)
        return 0;
    DetachPayload(instance);
    if (fade)
        GESound::fadeGlobalSoundVolume(type, 0, loopAudioFadeTime, true, true);
    else if (type == GESound::eSoundType_Music)
        GESound::sndStopMusic(true);
    else
        GESound::sndStopAmbient(true);
    return 1;
}

// Audio synchronisation, fed by the platform's audio timing events while
// enabled (nothing enables it).
struct SyncState {
    bool enabled = false;
    int offset = 0;
    int position = 0;
    int stamp = 0;
    bool pending = false;
    int lastPosition = 0;
};

SyncState syncState;

class ISSndSyncEventListener : public GESound::ZuvoHardwareSyncEventListener {
public:
    using GESound::ZuvoHardwareSyncEventListener::Notify;
    void Notify(const Quorvel::Selk::tAudioMsgTimeEvent* event) override
    {
        if (!syncState.enabled)
            return;
        const int now = static_cast<int>(sys::getTimeMS());
        if (event) {
            // A play time of 500 with an offset of 20 gives a position of 520; the stamp records
            // when that was true.
            syncState.position = static_cast<int>(event->playTimeMs) + syncState.offset;
            syncState.stamp = now;
            syncState.pending = true;
        } else {
            syncState.pending = true;
            syncState.position += now - syncState.stamp;
            syncState.lastPosition = syncState.position;
        }
    }
};

}  // namespace

int ISSnd_Play(const char* file, GESound::eSoundType type, ISSndPlayPayload* payload)
{
    PayloadCopy* copy = nullptr;
    // The copy lets the caller's payload go out of scope while the sound plays. Without a payload
    // the sound plays once at the default volume and nobody is notified.
    if (payload) {
        copy = static_cast<PayloadCopy*>(PayloadPool().Malloc());
        if (!copy) {
            TRACE_ALWAYS("ISSnd_Play failed: no memory!");
            return -1;
        }
        copy->payload = *payload;
        copy->payload.size = static_cast<int32_t>(sizeof(ISSndPlayPayload));
        // The generation is taken now, while the caller still names a live target; a later element
        // at the same handle is told apart by it.
        copy->targetGeneration = LiveObjects::Generation(payload->target);
    }

    GESound::PlayParams params;
    params.playType = copy && copy->payload.loop ? GESound::eSoundPlayType_Loop : GESound::eSoundPlayType_Once;
    // Percentages above 100 would convert beyond the sound system's range.
    const unsigned volume = GESound::sndConvertToLocalVolumeRange(copy ? copy->payload.volume : kDefaultVolume);
    params.volume = static_cast<int>(volume > 255u ? 255u : volume);
    params.priority = 128;
    params.pan = 0;
    params.loopCount = 0;
    params.soundType = type;
    params.startSilent = false;
    params.valid = copy && copy->payload.restore;
    params.sync = false;

    const int handle = GESound::sndPlayByFileName(file, &params, &StageListener(), 0, 0, 0, 0, -1, copy);
    // A sound that could not start is reported to the target as stopped, so code waiting for its
    // end goes on. The copy is released here because no sound exists to do it. When the pool has
    // no room, the earlier return sends no message.
    if (handle == -1 && copy) {
        SendState(*copy, type, GESound::eSFXCallback_Stopped);
        ReleasePayload(copy);
    }
    return handle;
}

int ISSnd_PlaySFX(const char* file, ISSndPlayPayload* payload)
{
    return ISSnd_Play(file, GESound::eSoundType_Normal, payload);
}

int ISSnd_PlayMusic(const char* file, ISSndPlayPayload* payload)
{
    return ISSnd_Play(file, GESound::eSoundType_Music, payload);
}

int ISSnd_PlaySpeech(const char* file, ISSndPlayPayload* payload)
{
    return ISSnd_Play(file, GESound::eSoundType_Speech, payload);
}

int ISSnd_PlayAmbient(const char* file, ISSndPlayPayload* payload)
{
    const int current = GESound::sndGetAmbientHandle();
    const GESoundFXInstance* instance = StageSound(current);
    // Asking again for the ambient sound that is already playing, with the same file and an equal
    // payload, returns its handle instead of restarting it. A call without a payload starts the
    // sound anew.
    if (payload && file && instance && instance->fileName && std::strcmp(instance->fileName, file) == 0 &&
        instance->userData && SamePayload(static_cast<const PayloadCopy*>(instance->userData)->payload, *payload))
        return current;
    return ISSnd_Play(file, GESound::eSoundType_Ambient, payload);
}

int ISSnd_Stop(int handle, int keepPayload)
{
    GESoundFXInstance* instance = StageSound(handle);
    if (!instance)
        return 0;
    // With keepPayload set, the target still hears the sound end, and the listener releases the
    // copy then.
    if (!keepPayload)
        DetachPayload(instance);
    // The type is read before any stop call, after which the instance may no longer exist.
    const GESound::eSoundType type = instance->getSoundType();
    switch (type) {
    case GESound::eSoundType_Normal:
        GESound::sndStopSound(handle, true);
        break;
    case GESound::eSoundType_Speech:
        GESound::sndStopSound(handle, true);
        if (GESound::sndFindInstInfo(handle))
            GESound::sndStopSound(handle, true);
        break;
    default:
        // Music and ambient end here. The fade is given the sound type rather than the handle, and
        // runs over the time set by ISSnd_SetLoopAudioFadeTime.
        GESound::fadeGlobalSoundVolume(type, 0, loopAudioFadeTime, true, true);
        break;
    }
    return 1;
}

int ISSnd_StopMusic() { return StopCurrent(GESound::sndGetMusicHandle(), GESound::eSoundType_Music, false); }

int ISSnd_StopAmbient() { return StopCurrent(GESound::sndGetAmbientHandle(), GESound::eSoundType_Ambient, false); }

int ISSnd_FadeOutMusic() { return StopCurrent(GESound::sndGetMusicHandle(), GESound::eSoundType_Music, true); }

int ISSnd_FadeOutAmbient()
{
    return StopCurrent(GESound::sndGetAmbientHandle(), GESound::eSoundType_Ambient, true);
}

// Neither this nor ISSnd_StopSFX checks who started a sound, so sounds from outside the stage are
// stopped too.
void ISSnd_StopSpeech() { GESound::sndStopSpeech(true); }

void ISSnd_StopSFX() { GESound::sndStopNormalSounds(); }

int ISSnd_StopAll()
{
    // Music and ambient lose their payloads here, so their targets hear nothing more. Effects and
    // speech, stopped by the last call, are not detached first.
    ISSnd_Stop(GESound::sndGetMusicHandle(), 0);
    ISSnd_Stop(GESound::sndGetAmbientHandle(), 0);
    GESound::sndStopAll(true, KeepUnlessStageEffectOrSpeech);
    return 0;
}

// Unlike ISSnd_StopAll this takes stage music and ambient along without a fade, and detaches no
// payloads beforehand.
void ISSnd_TerminateAll() { GESound::sndStopAll(true, KeepUnlessStageSound); }

void ISSnd_PauseAll() { GESound::sndPauseAll(true); }

void ISSnd_ResumeAll() { GESound::sndUnPauseAll(true); }

void ISSnd_Pause(int handle) { GESound::sndPause(handle, true, true); }

void ISSnd_Resume(int handle) { GESound::sndPause(handle, false, true); }

int ISSnd_IsPlaying(int handle) { return GESound::sndIsCurrentSoundFinished(handle) ? 0 : 1; }

const char* ISSnd_GetSourceFileName(int handle)
{
    // The lookup skips the owner check, so the name of a sound started elsewhere is returned as
    // well. An unknown handle gives null.
    const GESoundFXInstance* instance = GESound::sndFindInstInfo(handle);
    return instance ? instance->fileName : nullptr;
}

int ISSnd_GetMusicHandle() { return GESound::sndGetMusicHandle(); }

int ISSnd_GetAmbientHandle() { return GESound::sndGetAmbientHandle(); }

int ISSnd_GetSpeechHandle() { return GESound::sndGetSpeechHandle(); }

int ISSnd_GetLoopAudioFadeTime() { return loopAudioFadeTime; }

// A negative time restores the default of 1000 ms, while 0 is accepted as it is.
void ISSnd_SetLoopAudioFadeTime(int ms) { loopAudioFadeTime = ms < 0 ? kDefaultFadeTime : ms; }

void ISSnd_Speak(const char*) {}

int ISSnd_StartSync() { return 0; }

int ISSnd_IsSyncEnabled() { return syncState.enabled ? 1 : 0; }

int ISSnd_WaitForSyncSignal(int* position, int* stamp)
{
    // Despite the name nothing blocks: this polls. Both outputs are filled even when no signal is
    // pending, and either pointer may be null.
    if (position)
        *position = syncState.position;
    if (stamp)
        *stamp = syncState.stamp;
    if (!syncState.pending)
        return 0;
    // Clearing the flag hands each signal out once; the next call returns 0 until another event
    // arrives.
    syncState.pending = false;
    return 1;
}

int ISSnd_EndSync()
{
    if (!syncState.enabled)
        return 0;
    // The whole state is reset, offset included, and the listener is then unhooked from the sound
    // system.
    syncState = SyncState();
    GESound::sndSetSyncHardwareEventListener(nullptr);
    return 1;
}

// The count rises with each play that has a payload and falls when the sound stops or is detached,
// so a number that keeps growing points to copies not released.
unsigned ISSnd_PayloadsInUse() { return PayloadPool().getInUseNum(); }
