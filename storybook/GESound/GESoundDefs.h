// The sound system's shared vocabulary: sound, play and source types, result
// codes, play parameters and the messages that channels and instances report.
#pragma once
#include <cstdint>

namespace GESound {

// -1 stands for any type where an operation takes one.
enum eSoundType {
    eSoundType_Any = -1,
    eSoundType_Normal = 0,   // sound effects
    eSoundType_Music = 1,
    eSoundType_Speech = 2,
    eSoundType_Ambient = 3,
    eSoundType_Count = 4,
};

enum eSoundPlayType {
    eSoundPlayType_Once = 0,
    eSoundPlayType_Loop = 1,     // endlessly
    eSoundPlayType_Repeat = 2,   // loop count times
};

enum eSoundSourceType {
    eSoundSource_Unknown = 0,
    eSoundSource_Ogg = 1,
    eSoundSource_Wav = 2,
    eSoundSource_Midi = 3,
};

// The kind of file a channel plays, numbered as the source types: a buffer
// only ever starts on a channel of its own source type.
enum eSoundChannelHardwareType {
    eSoundChannel_Ogg = 1,
    eSoundChannel_Wav = 2,
    eSoundChannel_Midi = 3,
};

enum eSFXCallbackMsgType {
    eSFXCallback_Started = 1,
    eSFXCallback_Stopped = 2,   // stopped or ended
    eSFXCallback_Paused = 3,
    eSFXCallback_Resumed = 4,
};

typedef int SFXInstID;
typedef int SoundFXID;
typedef int HSndErr;

enum : HSndErr {
    SND_PART_OK = 1,   // some channels of an instance did it, others failed
    SND_OK = 0,
    SND_FAIL = -1,
    SND_ERROR_PARAMS = -2,
    SND_EMPTY_POINTERS = -3,
    SND_NO_FREE_CHANNELS = -4,
    SND_CHANNEL_NOT_IN_USE = -5,
};

enum : SFXInstID { INVALID_SFXINST_ID = -1 };

// The text of a result code; "unknown error" for any other value.
const char* SndErrorString(int result);

// Passed with every listener notification: requested is true for starts,
// pauses, resumes and stops on request, false when a sound ended by itself.
struct GESoundFXNotifyInfo {
    bool requested;
};

// What a channel reports to its event callback.
struct SoundEventMessage {
    enum Kind { kStopped = 4, kPaused = 5, kResumed = 6 };
    int kind;
};

struct PlayParams {
    int playType = eSoundPlayType_Once;
    int volume = 128;      // 0 to 255
    int priority = 128;    // 0 to 255; a channel at 255 is never taken over
    int pan = 0;           // -128 (left) to 128 (right)
    int loopCount = 0;     // plays of a repeat
    int soundType = eSoundType_Normal;
    bool startSilent = false;   // 3D sounds: the listener position sets the volume
    bool valid = true;          // sndPlayEx plays a file only when set
    bool sync = false;          // ask the platform for timing events
};

// The name of the sound system's log. The log manager tells logs apart by the
// address of their name, so every line goes through this one constant.
extern const char kSoundLogName[];
// Appends a printf-style line to the sound log in the player's folder.
void soundLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace GESound
