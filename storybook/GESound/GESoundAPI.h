// The snd functions: the only way the rest of the system reaches sound. They
// hold the one sound system, keep one current music, speech and ambient sound
// (a new one replaces the old), lower music and ambient sound while speech
// plays and raise them again afterwards, and offer plays, stops, pauses,
// volumes, fades and queries. Before sndInit every call returns its failure
// value.
#pragma once
#include "GESound/GESoundDefs.h"

#include <map>
#include <string>

namespace GESound {

class GESoundFX;
class GESoundFXListener;
class ZuvoHardwareSyncEventListener;
struct GESoundFXInstance;

// Life cycle and frame.
HSndErr sndInit();
void sndUnInit();
bool sndIsInited();
void sndUpdate(const float& ms);
bool sndSuspendSystem();
bool sndResumeSystem();
void sndMute(bool mute);
void sndEnableAutoFade(bool enable);
bool sndIsAutoFadeEnable();
void sndSetSyncHardwareEventListener(ZuvoHardwareSyncEventListener* listener);
void sndDump();

// Plays: the new handle, or -1. Music, speech and ambient plays replace the
// current sound of their kind; the parameters' sound type picks the kind of
// a file play, the type argument that of an effect play.
SFXInstID sndPlayByFileName(const char* file, const PlayParams* params, GESoundFXListener* listener, int x, int y,
                            int maxDist, int minDist, int handle, void* userData);
SFXInstID sndPlay(SoundFXID sfxId, eSoundType type, GESoundFXListener* listener, bool is3D, int x, int y,
                  int maxDist, int minDist, int handle, void* userData);
SFXInstID sndPlay(const char* name, eSoundType type, GESoundFXListener* listener, bool is3D, int x, int y,
                  int maxDist, int minDist, int handle, void* userData);
SFXInstID sndPlaySFX(const char* name);
// 3D when x and y are both non-zero.
SFXInstID sndPlay3DSFX(const char* name, int x, int y, int minDist, int maxDist);
bool sndPlayMusic(const char* name);
// A file play when sfxId is -1 and a file and parameters are given (and the
// parameters are valid), an effect play otherwise.
SFXInstID sndPlayEx(SoundFXID sfxId, eSoundType type, const char* file, const PlayParams* params,
                    GESoundFXListener* listener, bool is3D, int x, int y, int maxDist, int minDist, int handle,
                    void* userData);

// Stops and pauses.
HSndErr sndStopSound(SFXInstID handle, bool notify);
HSndErr sndStopMusic(bool notify);
HSndErr sndStopAmbient(bool notify);
// Ends the ducking of music and ambient sound; a paused speech is left alone.
HSndErr sndStopSpeech(bool notify);
HSndErr sndStopNormalSounds();
HSndErr sndStopAll(bool notify, bool (*keep)(const GESoundFXInstance&));
HSndErr sndTerminateCallbackSounds(bool detach);
HSndErr sndPause(SFXInstID handle, bool pause, bool notify);
HSndErr sndPauseMusic(bool pause, bool notify);
HSndErr sndPauseAmbient(bool pause, bool notify);
HSndErr sndPauseSpeech(bool pause, bool notify);
HSndErr sndPauseAll(bool notify);
HSndErr sndUnPauseAll(bool notify);
// Pauses (resumes) every sound whose type is not listed; all for a null list.
HSndErr sndPauseAllBut(const eSoundType* types, unsigned count, bool notify);
HSndErr sndUnPauseAllBut(const eSoundType* types, unsigned count, bool notify);

// Volumes (0 to 255) and fades (milliseconds).
void sndSetGlobalVolume(eSoundType type, unsigned volume);
unsigned sndGetGlobalVolume(eSoundType type);
unsigned sndGetMusicVolume();
unsigned sndGetAmbientVolume();
unsigned sndGetSFXVolume();
unsigned sndGetSpeechVolume();
unsigned sndGetCurrentMusicVolume();
unsigned sndGetCurrentAmbientVolume();
unsigned sndGetCurrentSFXVolume();
unsigned sndGetCurrentSpeechVolume();
// A target above 255 or a negative time is refused (SND_ERROR_PARAMS).
HSndErr sndFadeMusicTo(unsigned target, int ms, bool stopAtEnd, bool notify);
HSndErr sndFadeAmbientTo(unsigned target, int ms, bool stopAtEnd, bool notify);
HSndErr sndFadeSpeechTo(unsigned target, int ms, bool stopAtEnd, bool notify);
HSndErr sndFadeSFXTo(unsigned target, int ms, bool stopAtEnd, bool notify);
HSndErr fadeGlobalSoundVolume(eSoundType type, unsigned target, int ms, bool stopAtEnd, bool notify);
bool sndIsMusicFading();
bool sndIsAmbientFading();
bool sndIsSpeechFading();
bool sndIsSFXFading();
bool sndSetVolume(SFXInstID handle, int volume);
unsigned sndConvertToLocalVolumeRange(int percent);

// Queries, effects and 3D.
SFXInstID sndGetMusicHandle();
SFXInstID sndGetSpeechHandle();
SFXInstID sndGetAmbientHandle();
bool sndIsCurrentSoundFinished(SFXInstID handle);
// The two below also forget the current sound once it has finished.
bool sndIsCurrentMusicFinished();
bool sndIsCurrentAmbientFinished();
bool sndIsCurrentSpeechFinished();
bool sndIsPlayingSpeech();
const GESoundFXInstance* sndFindInstInfo(SFXInstID handle);
SoundFXID sndGetSFXID(const char* name);
SoundFXID sndGetSFXID(const std::string& name);
GESoundFX* sndGetSFXID(SoundFXID id);
const std::map<std::string, SoundFXID>& sndGetSFXList();
void sndUpdateSFXInstancePos(SFXInstID handle, int x, int y);
void sndUpdateAccordingToListenerPos(int x, int y, bool all);

// State blocks: a snapshot of the sound types selected by flags (bit 1 << type,
// 0x10 keep listeners, 0x20 global faders), applied later to bring the sounds
// back; each block also keeps the auto-fade switch. At most 8 exist at once.
void* sndAllocStateBlock();
bool sndFreeStateBlock(void* block);
bool sndCaptureState(void* block, unsigned flags);
bool sndApplyState(void* block);
// The facade's own bytes of a block: the auto-fade switch in the first one.
unsigned sndUserCaptureSndStateBlockProc(void* user, unsigned size);
bool sndUserApplySndStateBlockProc(const void* user, unsigned size);

} // namespace GESound
