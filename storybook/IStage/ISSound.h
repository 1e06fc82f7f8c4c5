// The stage's sound functions over the sound system: sounds the stage starts
// for pages, scripts and controls, told apart from others by the stage's
// listener. A play may carry a payload; its copy reports every state change of
// the sound to the payload's target (XM_IS_SOUND_STATE_CHANGED) until the
// sound ends or a stop releases it.
#pragma once
#include <cstdint>

#include "GESound/GESoundDefs.h"

struct _XUIOBJ;

struct ISSndPlayPayload {
    // Marks a payload copy as the stage's own.
    int32_t size = static_cast<int32_t>(sizeof(ISSndPlayPayload));
    // Handed back unchanged in every state message.
    int32_t userValue = 0;
    // Percent, 100 full; held to the sound system's 0..255 when converted.
    int32_t volume = 100;
    // Non-zero plays looped.
    int32_t loop = 0;
    // Non-zero lets a saved sound state start the sound again.
    int32_t restore = 0;
    // Receives the state messages; null for none.
    _XUIOBJ* target = nullptr;
};

// The data of XM_IS_SOUND_STATE_CHANGED.
struct ISSoundStateChanged {
    int32_t userValue;
    // 0 normal, 1 music, 2 speech, 3 ambient.
    int32_t soundType;
    // 1 started, 2 stopped or finished, 3 paused, 4 resumed.
    int32_t state;
};

// Plays the file as the type; the sound handle, or -1 (a failed play with a
// payload tells its target state 2; no free payload copy: -1 and a trace).
int ISSnd_Play(const char* file, GESound::eSoundType type, ISSndPlayPayload* payload);
int ISSnd_PlaySFX(const char* file, ISSndPlayPayload* payload);
int ISSnd_PlayMusic(const char* file, ISSndPlayPayload* payload);
int ISSnd_PlaySpeech(const char* file, ISSndPlayPayload* payload);
// The current ambient handle when the current ambient sound plays the same
// file with an equal payload; otherwise a new ambient play.
int ISSnd_PlayAmbient(const char* file, ISSndPlayPayload* payload);

// Stops one stage-started sound: effects and speech at once, music and
// ambient sound by a fade of their type over the loop-audio fade time. Unless
// keepPayload, its payload copy is released first and the target hears no
// more. 1, or 0 for an unknown handle or a sound the stage did not start.
int ISSnd_Stop(int handle, int keepPayload);
// The current music (ambient) sound when the stage started it: payload
// released, stopped at once; 1, else 0.
int ISSnd_StopMusic();
int ISSnd_StopAmbient();
// The same, faded out over the loop-audio fade time; 1, else 0.
int ISSnd_FadeOutMusic();
int ISSnd_FadeOutAmbient();
void ISSnd_StopSpeech();
void ISSnd_StopSFX();
// Stops the current music and ambient sound and every stage-started effect
// and speech; sounds started elsewhere keep playing. 0.
int ISSnd_StopAll();
// Stops at once every stage-started sound; others keep playing.
void ISSnd_TerminateAll();
void ISSnd_PauseAll();
void ISSnd_ResumeAll();
void ISSnd_Pause(int handle);
void ISSnd_Resume(int handle);
int ISSnd_IsPlaying(int handle);
// The file the sound was started from, or null.
const char* ISSnd_GetSourceFileName(int handle);
int ISSnd_GetMusicHandle();
int ISSnd_GetAmbientHandle();
int ISSnd_GetSpeechHandle();
// Milliseconds of every music and ambient stop and fade-out; 1000 at start,
// a negative value sets 1000.
int ISSnd_GetLoopAudioFadeTime();
void ISSnd_SetLoopAudioFadeTime(int ms);
void ISSnd_Speak(const char* text);

// Audio synchronisation: nothing enables it, so text highlighting is timed by
// the clock. StartSync does nothing and returns 0.
int ISSnd_StartSync();
int ISSnd_IsSyncEnabled();
// The last sync position and the time of the last signal (each when given);
// 1 when a signal came since the last call, else 0.
int ISSnd_WaitForSyncSignal(int* position, int* stamp);
// When enabled: clears the state, removes the listener and returns 1; else 0.
int ISSnd_EndSync();

// The payload copies in use (the pool holds 32).
unsigned ISSnd_PayloadsInUse();
