// "ISSoundSequence": the stage's sound element for UI scenes. Its "File"
// names a sound file below the scene's base path or, written between "<" and
// ">", a sound cue of the package "Package" played by the sequencer. Every
// play request is queued; with the base's "Finish" set a request waits for
// the one playing to end and starts one frame after it, without it a request
// starts at once and the one before plays on.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "IStage/ISSequencer.h"
#include "IStage/ISSound.h"
#include "xui/Core/XuiObjectImplBase.h"
#include "xui/Core/XuiProperty.h"

namespace IStage {

class ISSoundSequence : public XuiObjectImplBase<ISSoundSequence> {
public:
    static constexpr const char* kClassName = "ISSoundSequence";
    static constexpr const char* kBaseClassName = "XuiSoundXAudio";

    // Kinds of request.
    enum : uint32_t { kSoundFile = 0, kCue = 1 };
    // A request's text holds at most this many characters and its zero.
    enum { kTextSize = 100 };
    // The timer that starts the next request.
    enum : uint32_t { kNextTimer = 0 };

    // One queued play request.
    struct ISSoundSeqParam {
        uint32_t kind = kSoundFile;
        char text[kTextSize] = {};
        ISSndSeqPlayParam cue = {};
        const char* path = nullptr;
        ISSndPlayPayload payload;
        uint32_t soundType = 0;
    };

    static const XUIElementPropDef* _GetPropDef(uint32_t* count);

    ISSoundSequence();

    XUIRESULT OnCreate();
    XUIRESULT OnDestroy();
    XUIRESULT OnSoundPlay(XUIMessage* message, int32_t& handled);
    XUIRESULT OnSoundStop(XUIMessage* message, int32_t& handled);
    XUIRESULT OnTimer(XUIMessageTimer* timer, int32_t& handled);
    XUIRESULT OnOtherMessage(XUIMessage* message);
    XUIRESULT OnSoundStateChanged(ISSoundStateChanged* change, int32_t& handled);
    void OnSoundEnd(const ISSequencerStateChanged& change);

    // Copies "Loop", "Finish" and "Volume" from the sound element part.
    void GetBaseParam();
    int PlaySound(const ISSoundSeqParam& request);
    // Plays the oldest request and drops it from the queue; 0x80004005 and a
    // trace when there is none.
    int PlayNextSound();

    std::string m_File;
    uint32_t m_SequenceNumber = 0;
    uint32_t m_Package = 0;
    int32_t m_SoundType = -1;
    int32_t m_Loop = 0;
    int32_t m_Finish = 0;
    float m_Volume = 6.0f;
    ISSndSeqNotifyDelegates m_Delegates;
    int32_t m_CurrentKind = kSoundFile;
    uint32_t m_Current = 0;  // sound handle (kind 0) or sequence instance id (kind 1)
    uint8_t m_Pending = 0;
    std::deque<ISSoundSeqParam> m_Queue;
    // The sounds this element started that may still play: a sound that
    // plays on under a newer request still reports to this element.
    std::vector<int> m_Started;

private:
    // Schedules the next request for the next frame, when there is one.
    void ScheduleNext();
    bool CurrentPlays() const;
};

// The "File" setter: "\" becomes "/"; a changed file marks the sound dirty,
// so that the next key frame in play state plays it.
XUIRESULT ISSoundSequence_Path(uint32_t row, void* instance, const XUIElementPropVal* value);
// The next element number: a process-wide counter from 10000.
uint32_t ISSoundSequence_GenerateSequenceID();

}  // namespace IStage
