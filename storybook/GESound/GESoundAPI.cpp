/*
 * Puts free functions in front of a single GESoundSystem and remembers which music, speech and
 * ambient sound is current. sndInit must succeed before anything can play, and sndUpdate then has
 * to be called regularly to advance the system and notice that a speech has ended. Plays of the
 * three tracked kinds go through playCurrent, which stops the old sound before it starts the new
 * one, while normal sounds go straight to the system and are not tracked. A new speech lowers
 * music and ambient sound, and its end, seen by sndUpdate or brought about by sndStopSpeech,
 * raises them again. Both halves depend on autoFadeInMusicAfterSpeech.
 */
#include "GESound/GESoundAPI.h"

#include "GESound/GESoundChannel.h"
#include "GESound/GESoundFXBank.h"
#include "GESound/GESoundSystem.h"
#include "GESound/GESoundSystem_ZUVO.h"

#include "GEBase/trace.h"

namespace GESound {

// The facade's state, process-wide.
GESoundSystem* sndSystem = nullptr;
// Set last in sndInit, once the bank has been handed over, so it stays false while sndSystem is
// already set but not ready.
bool inited = false;
bool muteEnable = false;
bool autoFadeInMusicAfterSpeech = true;

namespace {

// The handle outlives its sound: when a sound ends by itself the record stays until a query, a
// stop, a new play or sndUpdate notices. Ask the system's isValid whether it still plays, rather
// than comparing with INVALID_SFXINST_ID.
struct CurrentSound {
    SFXInstID handle = INVALID_SFXINST_ID;
    GESoundFXListener* listener = nullptr;
    void clear() { *this = CurrentSound(); }
};

CurrentSound sfxMusic, sfxSpeech, sfxAmbient;

// Re-entry counters, per kind (music, speech, ambient), of the two play
// functions: a listener told that the old sound stopped may try to start
// another one of the same kind while the first play is half done.
int playReentry[eSoundType_Count];
// Kept apart from playReentry, so a play by id made inside a play by file of the same kind is not
// counted as an overrun.
int fileReentry[eSoundType_Count];

// The first entry finds the counter at 0 and passes; a nested one finds 1 and is marked as
// overrun. The destructor counts down on each way out, the refused one included, so the counter
// returns to 0 when the outermost call ends.
struct ReentryGuard {
    explicit ReentryGuard(int& counter) : mCounter(counter), overrun(counter++ > 0) {}
    ~ReentryGuard() { --mCounter; }
    int& mCounter;
    bool overrun;
};

// Ducking under speech, and the levels music and ambient sound return to.
const float kMusicDuck = 1.3f;
const float kAmbientDuck = 1.17f;
const int kDuckMs = 500;
// Music and ambient sound rise from silence to their level over this time.
const int kFadeInMs = 1;

// Also keeps the type usable as an index into the re-entry counters, so the play functions call it
// before they touch those arrays.
bool isTypeInRange(int type)
{
    return type >= eSoundType_Normal && type < eSoundType_Count;
}

// Whatever is neither music nor speech lands on the ambient record, so callers must deal with
// normal sounds beforehand.
CurrentSound& currentOf(eSoundType type)
{
    return type == eSoundType_Music ? sfxMusic : (type == eSoundType_Speech ? sfxSpeech : sfxAmbient);
}

// Stops the current sound of a kind; it is forgotten once the stop succeeded.
HSndErr stopCurrent(CurrentSound& current, eSoundType type, bool notify)
{
    if (!sndSystem)
        return SND_FAIL;
    HSndErr result = sndSystem->stopSFXInstance(current.handle, type, notify);
    // Negative results are failures. The record then stays, so the sound is still known and can be
    // stopped later.
    if (result >= 0)
        current.clear();
    return result;
}

// The facade's own checks of fade arguments, shared by the four fades.
HSndErr fadeChecked(eSoundType type, unsigned target, int ms, bool stopAtEnd, bool notify)
{
    if (!sndSystem)
        return SND_FAIL;
    // Targets run from 0 to 255. A duration of 0 ms is accepted.
    if (target > 255 || ms < 0)
        return SND_ERROR_PARAMS;
    sndSystem->fadeGlobalSoundVolume(type, target, ms, stopAtEnd, notify);
    return SND_OK;
}

// Needs a running system. Each level is divided from where the fader stands now, not from its set
// volume: 200 becomes 153 for music and 170 for ambient sound. A second speech started after that
// fade ducks further, taking music from 153 to 117.
void duckUnderSpeech()
{
    if (!autoFadeInMusicAfterSpeech)
        return;
    if (!sndIsCurrentMusicFinished()) {
        // The fader's stopAtEnd is passed on, so music that was already fading out to its stop
        // still stops at the end of the duck.
        const GESoundSystem::SFXVolumeFader& music = sndSystem->getFader(eSoundType_Music);
        sndSystem->fadeGlobalSoundVolume(eSoundType_Music, unsigned(int(float(music.current) / kMusicDuck)), kDuckMs,
                                         music.stopAtEnd, true);
    }
    if (!sndIsCurrentAmbientFinished()) {
        const GESoundSystem::SFXVolumeFader& ambient = sndSystem->getFader(eSoundType_Ambient);
        sndSystem->fadeGlobalSoundVolume(eSoundType_Ambient, unsigned(int(float(ambient.current) / kAmbientDuck)),
                                         kDuckMs, ambient.stopAtEnd, true);
    }
}

// True while the type fades out to stop its sounds: the end of a speech
// must not raise it again, or the fade would never stop them.
bool fadingToStop(eSoundType type)
{
    const GESoundSystem::SFXVolumeFader& fader = sndSystem->getFader(type);
    return fader.fading && fader.stopAtEnd;
}

// The target is the fader's set volume, not the level before the duck, so one call undoes several
// ducks in a row.
void restoreAfterSpeech()
{
    for (eSoundType type : {eSoundType_Music, eSoundType_Ambient})
        if (!fadingToStop(type))
            sndSystem->fadeGlobalSoundVolume(type, sndSystem->getFader(type).volume, kDuckMs, false, true);
}

// Plays the current sound of a kind (music, speech or ambient) in place of
// the old one. playFn makes the play and gives its result and handle. A file
// music starts silent; an effect music keeps the fader's level for its first
// frame; both then rise to the set level.
template <class PlayFn>
SFXInstID playCurrent(eSoundType type, int& counter, const char* overrunText, bool silenceFirst,
                      GESoundFXListener* listener, PlayFn playFn)
{
    ReentryGuard guard(counter);
    if (guard.overrun) {
        TRACE_ALWAYS("%s", overrunText);
        return INVALID_SFXINST_ID;
    }
    CurrentSound& current = currentOf(type);
    // Notifying the old sound's listener here is what can lead back into this function, so the
    // guard must already be in place. The result is not looked at, and the new play goes ahead
    // either way.
    stopCurrent(current, eSoundType_Any, true);

    SFXInstID handle = INVALID_SFXINST_ID;
    // Speech has no fade-in. The others are ducked only after the play succeeded, so a failed
    // speech leaves music and ambient levels alone.
    if (type == eSoundType_Speech) {
        if (playFn(&handle) < 0 || handle == INVALID_SFXINST_ID) {
            TRACE_ALWAYS("Play speech failed!, please check the sound resource!");
            return INVALID_SFXINST_ID;
        }
        current.handle = handle;
        current.listener = listener;
        duckUnderSpeech();
        return handle;
    }

    GESoundSystem::SFXVolumeFader& fader = sndSystem->getFaderItem(type);
    // Remembered because the level belongs to the whole kind: a failed play must not leave the
    // fader silenced.
    const unsigned saved = fader.current;
    if (silenceFirst)
        fader.current = 0;
    if (playFn(&handle) < 0 || handle == INVALID_SFXINST_ID) {
        fader.current = saved;
        return INVALID_SFXINST_ID;
    }
    // The rise has to begin at 0 in both cases, including the one where the level was left alone
    // for the play itself.
    fader.current = 0;
    current.handle = handle;
    current.listener = listener;
    sndSystem->fadeGlobalSoundVolume(type, fader.volume, kFadeInMs, false, true);
    return handle;
}

// A query with a side effect: it drops the record of an ended sound. Without a system each sound
// counts as finished.
bool finishedAndForget(CurrentSound& current)
{
    if (sndSystem && sndSystem->isValid(current.handle, eSoundType_Any))
        return false;
    current.clear();
    return true;
}

HSndErr pauseAllBut(const eSoundType* types, unsigned count, bool pause, bool notify)
{
    if (!sndSystem)
        return SND_FAIL;
    // A null list means all kinds in one call to the system. A list that is present but has a
    // count of 0 also covers all kinds, one by one.
    if (!types)
        return sndSystem->pauseSFXInstance(eSoundType_Any, pause, notify);
    for (int type = eSoundType_Normal; type < eSoundType_Count; ++type) {
        bool listed = false;
        for (unsigned i = 0; i < count; ++i)
            listed = listed || types[i] == type;
        // With only speech listed, normal, music and ambient sounds are paused or resumed and
        // speech is left alone. The single results are dropped, so the call reports SND_OK.
        if (!listed)
            sndSystem->pauseSFXInstance(static_cast<eSoundType>(type), pause, notify);
    }
    return SND_OK;
}

// The set level, which fades return to. faderCurrent gives the level at this moment, which differs
// during a duck or fade.
unsigned faderVolume(eSoundType type)
{
    return sndSystem ? sndSystem->getFader(type).volume : 0;
}

unsigned faderCurrent(eSoundType type)
{
    return sndSystem ? sndSystem->getFader(type).current : 0;
}

bool faderFading(eSoundType type)
{
    return sndSystem && sndSystem->isFading(type);
}

} // namespace

// ---- Life cycle and frame ----

HSndErr sndInit()
{
    // A second start is refused, since replacing the pointer would lose the running system.
    if (sndSystem) {
        TRACE_ALWAYS("sndInit: the sound system is already running; call sndUnInit first");
        return SND_FAIL;
    }
    GESoundSystem* system = nullptr;
    HSndErr result = GESoundSystem::create(&system);
    // sndSystem is still null here, so after a failed creation the other calls behave as they did
    // before sndInit.
    if (result < 0)
        return result;
    sndSystem = system;
    sndSystem->initialize(nullptr);
    // The bank is tied to the system first and then given to it through manageSFXBank; sndUnInit
    // does not delete it separately.
    GESoundFXBank* bank = new GESoundFXBank();
    bank->initialize(sndSystem);
    sndSystem->manageSFXBank(bank);
    inited = true;
    return SND_OK;
}

void sndUnInit()
{
    if (!sndSystem)
        return;
    // Sounds are stopped while the system still exists, and without notification, so listeners are
    // not asked to react in the middle of the shutdown.
    sndSystem->stopSFXInstance(eSoundType_Any, false, nullptr);
    GESoundSystem::destroy(sndSystem);
    sndSystem = nullptr;
    inited = false;
}

bool sndIsInited()
{
    return inited;
}

void sndUpdate(const float& ms)
{
    if (!sndSystem)
        return;
    // The system moves on first, so a speech that ends during this step is noticed in the same
    // call.
    sndSystem->update(ms);
    // The test for a recorded handle makes the restore happen once per speech. Without it each
    // update with no speech would start new fades and override those asked for by the game. While
    // the switch is off an ended speech stays recorded, so turning it on later triggers the
    // restore at the next update.
    if (autoFadeInMusicAfterSpeech && sfxSpeech.handle != INVALID_SFXINST_ID &&
        !sndSystem->isValid(sfxSpeech.handle, eSoundType_Any)) {
        sfxSpeech.clear();
        restoreAfterSpeech();
    }
}

bool sndSuspendSystem()
{
    return inited && sndSystem && sndSystem->suspend() >= 0;
}

bool sndResumeSystem()
{
    return inited && sndSystem && sndSystem->resume() >= 0;
}

// Only sets the flag, which sndPlayByFileName checks before it starts a sound. Nothing that is
// already playing is stopped here.
void sndMute(bool mute)
{
    muteEnable = mute;
}

void sndEnableAutoFade(bool enable)
{
    autoFadeInMusicAfterSpeech = enable;
}

bool sndIsAutoFadeEnable()
{
    return autoFadeInMusicAfterSpeech;
}

void sndSetSyncHardwareEventListener(ZuvoHardwareSyncEventListener* listener)
{
    // The cast is unchecked and relies on the running system being a GESoundSystem_ZUVO.
    if (sndSystem)
        static_cast<GESoundSystem_ZUVO*>(sndSystem)->setSyncListener(listener);
}

void sndDump()
{
    if (sndSystem)
        sndSystem->dump();
}

// ---- Plays ----

SFXInstID sndPlayByFileName(const char* file, const PlayParams* params, GESoundFXListener* listener, int x, int y,
                            int maxDist, int minDist, int handle, void* userData)
{
    // The kind comes from params, so its range is checked before it is used as an index. While
    // muted the play is refused outright, not started at zero volume.
    if (!inited || !sndSystem || muteEnable || !params || !isTypeInRange(params->soundType))
        return INVALID_SFXINST_ID;
    auto playFn = [&](SFXInstID* out) {
        return sndSystem->playByFileName(file, out, params, listener, x, y, maxDist, minDist, handle, userData);
    };
    const eSoundType type = static_cast<eSoundType>(params->soundType);
    // Normal sounds have no current record: they may overlap, replace nothing and are not faded
    // in.
    if (type == eSoundType_Normal) {
        SFXInstID result = INVALID_SFXINST_ID;
        return playFn(&result) >= 0 ? result : INVALID_SFXINST_ID;
    }
    return playCurrent(type, fileReentry[type], "sndPlayByFileName call overrun!", true, listener, playFn);
}

SFXInstID sndPlay(SoundFXID sfxId, eSoundType type, GESoundFXListener* listener, bool is3D, int x, int y,
                  int maxDist, int minDist, int handle, void* userData)
{
    if (!inited || !sndSystem || !isTypeInRange(type))
        return INVALID_SFXINST_ID;
    auto playFn = [&](SFXInstID* out) {
        return sndSystem->play(sfxId, out, type, listener, is3D, x, y, maxDist, minDist, handle, userData);
    };
    // As with plays by file, normal sounds skip the stop, the record and the fade-in.
    if (type == eSoundType_Normal) {
        SFXInstID result = INVALID_SFXINST_ID;
        return playFn(&result) >= 0 ? result : INVALID_SFXINST_ID;
    }
    return playCurrent(type, playReentry[type], "sndPlay call overrun!", false, listener, playFn);
}

SFXInstID sndPlay(const char* name, eSoundType type, GESoundFXListener* listener, bool is3D, int x, int y,
                  int maxDist, int minDist, int handle, void* userData)
{
    // Tested here because the name is looked up through sndSystem before the other overload can
    // make its own check.
    if (!inited || !sndSystem || !name || !*name)
        return INVALID_SFXINST_ID;
    return sndPlay(sndSystem->getSFXID(name), type, listener, is3D, x, y, maxDist, minDist, handle, userData);
}

SFXInstID sndPlaySFX(const char* name)
{
    return sndPlay3DSFX(name, 0, 0, 0, 0);
}

// Takes minDist before maxDist, while sndPlay takes maxDist first, so the two change places in the
// call below.
SFXInstID sndPlay3DSFX(const char* name, int x, int y, int minDist, int maxDist)
{
    if (!name)
        return INVALID_SFXINST_ID;
    const SoundFXID id = sndGetSFXID(name);
    // The first lookup turns the name into an id and this overload turns the id into its effect
    // record. Both must exist before anything is played.
    if (id == -1 || !sndGetSFXID(id))
        return INVALID_SFXINST_ID;
    // The sound is positioned only when both coordinates are nonzero. sndPlaySFX relies on this:
    // its 0, 0 gives a plain sound.
    return sndPlay(id, eSoundType_Normal, nullptr, x != 0 && y != 0, x, y, maxDist, minDist, INVALID_SFXINST_ID,
                   nullptr);
}

bool sndPlayMusic(const char* name)
{
    if (!inited || !sndSystem || !name || !*name)
        return false;
    return sndPlay(sndSystem->getSFXID(name), eSoundType_Music, nullptr, false, 0, 0, 0, 0, INVALID_SFXINST_ID,
                   nullptr) != INVALID_SFXINST_ID;
}

// sndApplyState hands this function to the system as its play callback, so its signature must keep
// matching what apply expects.
SFXInstID sndPlayEx(SoundFXID sfxId, eSoundType type, const char* file, const PlayParams* params,
                    GESoundFXListener* listener, bool is3D, int x, int y, int maxDist, int minDist, int handle,
                    void* userData)
{
    // An id of -1 together with a file and params selects the play by file. The kind then comes
    // from params, and type and is3D are not used.
    if (sfxId == -1 && file && params) {
        if (!params->valid)
            return INVALID_SFXINST_ID;
        return sndPlayByFileName(file, params, listener, x, y, maxDist, minDist, handle, userData);
    }
    return sndPlay(sfxId, type, listener, is3D, x, y, maxDist, minDist, handle, userData);
}

// ---- Stops and pauses ----

HSndErr sndStopSound(SFXInstID handle, bool notify)
{
    // The current records are not touched. If the handle was the current speech, sndUpdate finds
    // it invalid and raises music and ambient sound.
    return sndSystem ? sndSystem->stopSFXInstance(handle, eSoundType_Any, notify) : SND_FAIL;
}

HSndErr sndStopMusic(bool notify)
{
    return stopCurrent(sfxMusic, eSoundType_Music, notify);
}

HSndErr sndStopAmbient(bool notify)
{
    return stopCurrent(sfxAmbient, eSoundType_Ambient, notify);
}

HSndErr sndStopSpeech(bool notify)
{
    if (!sndSystem)
        return SND_FAIL;
    // With no valid speech there is nothing to stop and that counts as success. The record is left
    // alone, so sndUpdate can still see the ended speech and do the restore.
    if (!sndSystem->isValid(sfxSpeech.handle, eSoundType_Speech))
        return SND_OK;
    // A paused speech is not stopped: the call fails and the record stays.
    if (sndSystem->isPause(sfxSpeech.handle, eSoundType_Speech)) {
        soundLog("Try to stop paused speech!");
        return SND_FAIL;
    }
    HSndErr result = sndSystem->stopSFXInstance(sfxSpeech.handle, eSoundType_Speech, notify);
    if (result < 0)
        return result;
    // The levels are raised right here instead of at the next sndUpdate. Clearing the record
    // afterwards keeps sndUpdate from doing it a second time.
    if (autoFadeInMusicAfterSpeech) {
        if (!fadingToStop(eSoundType_Music))
            sndFadeMusicTo(sndGetMusicVolume(), kDuckMs, false, true);
        // When this fade is started its result replaces that of the stop as the return value.
        if (!fadingToStop(eSoundType_Ambient))
            result = sndFadeAmbientTo(sndGetAmbientVolume(), kDuckMs, false, true);
    }
    sfxSpeech.clear();
    return result;
}

HSndErr sndStopNormalSounds()
{
    return sndSystem ? sndSystem->stopSFXInstance(eSoundType_Normal, true, nullptr) : SND_FAIL;
}

HSndErr sndStopAll(bool notify, bool (*keep)(const GESoundFXInstance&))
{
    // Works on the system alone; the current records are dropped later, when a query, a new play
    // or sndUpdate finds their handles invalid.
    return sndSystem ? sndSystem->stopSFXInstance(eSoundType_Any, notify, keep) : SND_FAIL;
}

HSndErr sndTerminateCallbackSounds(bool detach)
{
    return sndSystem ? sndSystem->terminateCallbackSFXInstance(detach) : SND_FAIL;
}

HSndErr sndPause(SFXInstID handle, bool pause, bool notify)
{
    return sndSystem ? sndSystem->pauseSFXInstance(handle, pause, eSoundType_Any, notify) : SND_FAIL;
}

HSndErr sndPauseMusic(bool pause, bool notify)
{
    return sndSystem ? sndSystem->pauseSFXInstance(sfxMusic.handle, pause, eSoundType_Music, notify) : SND_FAIL;
}

HSndErr sndPauseAmbient(bool pause, bool notify)
{
    return sndSystem ? sndSystem->pauseSFXInstance(sfxAmbient.handle, pause, eSoundType_Any, notify) : SND_FAIL;
}

HSndErr sndPauseSpeech(bool pause, bool notify)
{
    if (!sndSystem)
        return SND_FAIL;
    // Having no speech to pause is a success here, whereas sndPauseMusic passes its recorded
    // handle on and returns whatever the system answers.
    if (!sndSystem->isValid(sfxSpeech.handle, eSoundType_Speech))
        return SND_OK;
    return sndSystem->pauseSFXInstance(sfxSpeech.handle, pause, eSoundType_Speech, notify);
}

HSndErr sndPauseAll(bool notify)
{
    return pauseAllBut(nullptr, 0, true, notify);
}

HSndErr sndUnPauseAll(bool notify)
{
    return pauseAllBut(nullptr, 0, false, notify);
}

HSndErr sndPauseAllBut(const eSoundType* types, unsigned count, bool notify)
{
    return pauseAllBut(types, count, true, notify);
}

HSndErr sndUnPauseAllBut(const eSoundType* types, unsigned count, bool notify)
{
    return pauseAllBut(types, count, false, notify);
}

// ---- Volumes and fades ----

void sndSetGlobalVolume(eSoundType type, unsigned volume)
{
    if (sndSystem)
        sndSystem->setGlobalVolume(type, volume);
}

unsigned sndGetGlobalVolume(eSoundType type) { return faderVolume(type); }
unsigned sndGetMusicVolume() { return faderVolume(eSoundType_Music); }
unsigned sndGetAmbientVolume() { return faderVolume(eSoundType_Ambient); }
unsigned sndGetSFXVolume() { return faderVolume(eSoundType_Normal); }
unsigned sndGetSpeechVolume() { return faderVolume(eSoundType_Speech); }
unsigned sndGetCurrentMusicVolume() { return faderCurrent(eSoundType_Music); }
unsigned sndGetCurrentAmbientVolume() { return faderCurrent(eSoundType_Ambient); }
unsigned sndGetCurrentSFXVolume() { return faderCurrent(eSoundType_Normal); }
unsigned sndGetCurrentSpeechVolume() { return faderCurrent(eSoundType_Speech); }

// With stopAtEnd set, the fade also ends the music. fadingToStop recognises such a fade, so the
// end of a speech does not raise the music again.
HSndErr sndFadeMusicTo(unsigned target, int ms, bool stopAtEnd, bool notify)
{
    return fadeChecked(eSoundType_Music, target, ms, stopAtEnd, notify);
}

HSndErr sndFadeAmbientTo(unsigned target, int ms, bool stopAtEnd, bool notify)
{
    return fadeChecked(eSoundType_Ambient, target, ms, stopAtEnd, notify);
}

HSndErr sndFadeSpeechTo(unsigned target, int ms, bool stopAtEnd, bool notify)
{
    return fadeChecked(eSoundType_Speech, target, ms, stopAtEnd, notify);
}

HSndErr sndFadeSFXTo(unsigned target, int ms, bool stopAtEnd, bool notify)
{
    return fadeChecked(eSoundType_Normal, target, ms, stopAtEnd, notify);
}

// Unlike the four fades above, it passes target and ms on unchecked and accepts whatever type the
// system does. The caller has to keep target within 0 to 255 and ms at 0 or more.
HSndErr fadeGlobalSoundVolume(eSoundType type, unsigned target, int ms, bool stopAtEnd, bool notify)
{
    if (!sndSystem)
        return SND_FAIL;
    sndSystem->fadeGlobalSoundVolume(type, target, ms, stopAtEnd, notify);
    return SND_OK;
}

bool sndIsMusicFading() { return faderFading(eSoundType_Music); }
bool sndIsAmbientFading() { return faderFading(eSoundType_Ambient); }
bool sndIsSpeechFading() { return faderFading(eSoundType_Speech); }
bool sndIsSFXFading() { return faderFading(eSoundType_Normal); }

bool sndSetVolume(SFXInstID handle, int volume)
{
    GESoundFXInstance* instance = sndSystem ? sndSystem->findSFXInstanceItem(handle, eSoundType_Any) : nullptr;
    if (!instance)
        return false;
    // The id list ends at the first -1 or at kInstanceChannelCount. Ids whose channel is no longer
    // found are skipped, and the call still returns true. Only the low 8 bits of the volume count,
    // so 255 stays 255 but 256 becomes 0.
    for (int i = 0; i < kInstanceChannelCount && instance->channelIds[i] != -1; ++i)
        if (GESoundChannel* channel = sndSystem->findChannelByUsedID(instance->channelIds[i]))
            channel->setVolume(static_cast<unsigned>(volume) & 0xFF);
    return true;
}

// Maps 100 percent to 255 and drops the fraction: 50 gives 127.5 and so 127. Values above 100 are
// not held at 255, so 200 gives 510.
unsigned sndConvertToLocalVolumeRange(int percent)
{
    float volume = float(percent) / 100.0f * 255.0f;
    // Percents come from data files and may be negative or far too large; a
    // float outside the unsigned range has no defined conversion, so it
    // saturates.
    if (!(volume > 0.0f))
        return 0;
    // The limit is 2^32, the first value beyond a 32-bit unsigned. The largest int percent comes
    // to about 5.5 thousand million and ends here.
    if (volume >= 4294967296.0f)
        return 0xFFFFFFFFu;
    return static_cast<unsigned>(volume);
}

// ---- Queries, effects and 3D ----

SFXInstID sndGetMusicHandle() { return sfxMusic.handle; }
// Returns the handle as recorded, which may belong to a sound that has already ended.
SFXInstID sndGetSpeechHandle() { return sfxSpeech.handle; }
SFXInstID sndGetAmbientHandle() { return sfxAmbient.handle; }

bool sndIsCurrentSoundFinished(SFXInstID handle)
{
    return !sndSystem || !sndSystem->isValid(handle, eSoundType_Any);
}

bool sndIsCurrentMusicFinished()
{
    return finishedAndForget(sfxMusic);
}

bool sndIsCurrentAmbientFinished()
{
    return finishedAndForget(sfxAmbient);
}

bool sndIsCurrentSpeechFinished()
{
    // Unlike the music and ambient queries, this one must not drop the record: sndUpdate needs the
    // handle to notice the end of the speech and raise the other sounds.
    return sndIsCurrentSoundFinished(sfxSpeech.handle);
}

bool sndIsPlayingSpeech()
{
    return !sndIsCurrentSpeechFinished();
}

const GESoundFXInstance* sndFindInstInfo(SFXInstID handle)
{
    return sndSystem ? sndSystem->findSFXInstance(handle, eSoundType_Any) : nullptr;
}

SoundFXID sndGetSFXID(const char* name)
{
    return sndSystem && name ? sndSystem->getSFXID(name) : -1;
}

SoundFXID sndGetSFXID(const std::string& name)
{
    return sndSystem ? sndSystem->getSFXID(name) : -1;
}

// Shares its name with the two lookups above but goes the other way, from an id to the effect's
// record, or null without a system.
GESoundFX* sndGetSFXID(SoundFXID id)
{
    return sndSystem ? sndSystem->getFXInfo(id) : nullptr;
}

const std::map<std::string, SoundFXID>& sndGetSFXList()
{
    // Static, so the reference returned without a system or bank stays valid. The bank's own list
    // is returned by reference too and must not be used after the bank is gone.
    static const std::map<std::string, SoundFXID> empty;
    GESoundFXBank* bank = sndSystem ? sndSystem->getSFXBank() : nullptr;
    return bank ? bank->getSFXList() : empty;
}

void sndUpdateSFXInstancePos(SFXInstID handle, int x, int y)
{
    if (sndSystem)
        sndSystem->updateSoundInstancePosition(handle, x, y);
}

void sndUpdateAccordingToListenerPos(int x, int y, bool all)
{
    if (sndSystem)
        sndSystem->updateAccordingToListenerPos(x, y, all);
}

// ---- State blocks ----

void* sndAllocStateBlock()
{
    return inited && sndSystem ? sndSystem->allocStateBlock() : nullptr;
}

bool sndFreeStateBlock(void* block)
{
    if (!inited || !sndSystem)
        return false;
    // The system reports nothing back, so true means only that the block was passed on.
    sndSystem->freeStateBlock(block);
    return true;
}

bool sndCaptureState(void* block, unsigned flags)
{
    // The system is given the capture callback so that the facade's own switch is saved along with
    // the sounds.
    return inited && sndSystem && sndSystem->capture(block, flags, sndUserCaptureSndStateBlockProc) >= 0;
}

bool sndApplyState(void* block)
{
    // The system gets sndPlayEx to start sounds with, so they pass through the same checks and
    // current records as other plays, and a second callback that restores the switch.
    return inited && sndSystem && sndSystem->apply(block, sndPlayEx, sndUserApplySndStateBlockProc) >= 0;
}

unsigned sndUserCaptureSndStateBlockProc(void* user, unsigned size)
{
    // Returns the number of bytes used. With no room nothing is written and 0 is returned.
    if (!user || size < 1)
        return 0;
    static_cast<unsigned char*>(user)[0] = autoFadeInMusicAfterSpeech ? 1 : 0;
    return 1;
}

bool sndUserApplySndStateBlockProc(const void* user, unsigned size)
{
    // A block captured without the facade's byte leaves the switch alone.
    if (user && size >= 1)
        autoFadeInMusicAfterSpeech = static_cast<const unsigned char*>(user)[0] != 0;
    return true;
}

} // namespace GESound
