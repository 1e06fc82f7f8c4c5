// Audio playback service of the device: one playback per StartAudio, each
// with its own volume, priority and pan, all mixed in software into one stereo
// stream. A playback's position follows the kernel clock, so clips end on the
// virtual clock whether or not anything listens; off the device the host pulls
// the mix (Selk/HostControl.h).
#pragma once
#include "Selk/EventMPI.h"

#include <cstdint>

namespace Quorvel {
namespace Selk {

typedef long tAudioID;
typedef uint32_t tAudioPayload;
typedef uint32_t tAudioOptionsFlags;

enum : tAudioID { kNoAudioID = -1 };
// Returned by the calls that take an id the mixer does not know.
enum : tErrType { kAudioNoSuchIDErr = -2 };

enum : tAudioOptionsFlags {
    // Post kAudioCompletedMsg to the playback's listener when it ends.
    kAudioOptionsDoneMsgAfterComplete = 0x01,
    // Play 1 + payload times; payload kAudioRepeatForever loops without end.
    kAudioOptionsLooped = 0x02,
    // Post kAudioTimeEventMsg every payload milliseconds of play; the payload
    // is then the period, and a looped clip loops without end.
    kAudioOptionsTimeEvent = 0x10,
};

enum : tAudioPayload { kAudioRepeatForever = 0x40000000 };

// Event types of the audio messages posted to playback listeners.
enum : tEventType {
    kAudioCompletedMsg = 0x10000401,
    kAudioTimeEventMsg = 0x10000406,
};

// Paths of this length or longer are refused by StartAudio.
enum { kMaxAudioPathLength = 4096 };
// A sound that decodes to more bytes of 16-bit samples than this is refused
// (a line on standard error names it): about 6 minutes of 48 kHz stereo, 12
// of mono. It bounds a sound's length whatever the file's encoding; a long
// sound streams, and holds far less.
enum : uint32_t { kMaxSoundSampleBytes = 64u << 20 };
// A MIDI file plays as silence of this length: the device's synthesiser is
// not part of the stand-in.
enum { kMidiPlayMs = 2000 };

struct tAudioMsgTimeEvent {
    tAudioID audioID;
    uint32_t playTimeMs;   // time played so far, pauses excluded
};

class CAudioEventMessage : public IEventMessage {
public:
    CAudioEventMessage(tEventType type, const tAudioMsgTimeEvent& data) : IEventMessage(type), mData(data) {}
    const tAudioMsgTimeEvent& GetAudioTimeEvent() const { return mData; }

private:
    tAudioMsgTimeEvent mData;
};

// Every CAudioMPI object is a handle on the one device mixer: ids are valid
// across objects. Volumes are 0 to 100, pans -100 (left) to 100 (right).
class CAudioMPI {
public:
    // The listener, when given, receives the messages of playbacks started
    // without one of their own.
    explicit CAudioMPI(IEventListener* listener = nullptr);
    ~CAudioMPI();
    bool IsValid() const { return true; }

    // Starts a WAV (PCM), Ogg Vorbis or MIDI file; kNoAudioID for a missing,
    // unreadable or undecodable file, or one the sounds playing leave no
    // room for. A file refused for what it holds is refused again at once,
    // unread, until it changes; a long one streams from its file
    // (Selk/HostControl.h).
    tAudioID StartAudio(const char* path, uint8_t volume, uint8_t priority, int8_t pan,
                        IEventListener* listener, tAudioPayload payload, tAudioOptionsFlags flags);
    // True from the start until the clip's last play ends, paused time
    // included; false for unknown ids.
    bool IsAudioPlaying(tAudioID id) const;
    bool IsAudioPlaying() const;
    bool IsAudioPaused(tAudioID id) const;
    // Removes the playback; the done message is posted unless suppressed and
    // the flags asked for it.
    tErrType StopAudio(tAudioID id, bool suppressDoneMessage);
    void StopAllAudio();
    tErrType PauseAudio(tAudioID id);
    tErrType ResumeAudio(tAudioID id);
    // Pauses and resumes every playback at once, over the playbacks' own pauses.
    void PauseAudioSystem();
    void ResumeAudioSystem();
    bool IsAudioSystemPaused() const;

    tErrType SetAudioVolume(tAudioID id, uint8_t volume);
    uint8_t GetAudioVolume(tAudioID id) const;
    tErrType SetAudioPriority(tAudioID id, uint8_t priority);
    uint8_t GetAudioPriority(tAudioID id) const;
    tErrType SetAudioPan(tAudioID id, int8_t pan);
    int8_t GetAudioPan(tAudioID id) const;
    void SetMasterVolume(uint8_t volume);
    uint8_t GetMasterVolume() const;
    // Milliseconds played so far (pauses excluded), 0 for unknown ids.
    uint32_t GetAudioTime(tAudioID id) const;

private:
    IEventListener* mListener;
};

} // namespace Selk
} // namespace Quorvel
