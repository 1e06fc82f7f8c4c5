// Action nodes that make sound: a cue of a cue package played a number of
// times (with or without its markers on extra outputs), the child's own
// recording of the spread, and the SISI of one glossary word of the story
// text.
#pragma once
#include "Sequence/SequenceObject.h"

#include "Tomora/GlobalSisi.h"

#include <string>

struct _XUIOBJ;
struct ISSequencerStateChanged;
struct ISSequencerEvent;

// Input 0 plays, input 1 stops. Outputs: 0 ended (each natural end, and once
// more when the node finishes), 1 started, 2 stopped.
class SeqAct_PlayAudioSequence : public rflx::RttiBind<SeqAct_PlayAudioSequence, SequenceAction> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(SeqAct_PlayAudioSequence)
    static const rflx::PropDef* _getPropDefs(unsigned* count);

    ~SeqAct_PlayAudioSequence() override;

    void NotifyImpulseReceived(SequenceOp* source, int inputIndex) override;
    bool UpdateOp(float elapsedMs) override;
    void DeActivated() override;

    bool Play();
    void Stop();
    void StateChangedCallback(const ISSequencerStateChanged& changed);

    std::string AudioSeqName;
    int LoopCount = 1;
    bool Interruptable = true;
    int Package = 0;

    unsigned mSeqInstance = 0;
    int mRemainingPlays = 0;   // counting the running pass
};

// As above; outputs from 3 on follow the cue's markers, four to a round.
class SeqAct_LipSyncAudio : public rflx::RttiBind<SeqAct_LipSyncAudio, SequenceAction> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(SeqAct_LipSyncAudio)
    static const rflx::PropDef* _getPropDefs(unsigned* count);

    ~SeqAct_LipSyncAudio() override;

    void NotifyImpulseReceived(SequenceOp* source, int inputIndex) override;
    bool UpdateOp(float elapsedMs) override;
    void DeActivated() override;

    bool Play();
    void Stop();
    void StateChangedCallback(const ISSequencerStateChanged& changed);
    void EventCallback(const ISSequencerEvent& event);

    std::string SequenceName;
    int LoopCount = 1;
    bool Interruptable = true;
    int Package = 0;

    unsigned mSeqInstance = 0;
    int mRemainingPlays = 0;
    int mMarkerPosition = 0;
};

// Any input plays the spread's kid-voice file. Outputs: 0 file missing,
// 1 finished.
class SeqAct_PlayKidVoice : public rflx::RttiBind<SeqAct_PlayKidVoice, SequenceAction> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(SeqAct_PlayKidVoice)

    void NotifyImpulseReceived(SequenceOp* source, int inputIndex) override;
    bool UpdateOp(float elapsedMs) override;
    void DeActivated() override;

    std::string mKidVoicePath;
    int mSoundHandle = -1;
};

// Any input plays the SISI of the glossary word "Word" in the current story
// text. Output 0 when its letter highlight is over.
class SeqAct_PlaySisi : public rflx::RttiBind<SeqAct_PlaySisi, SequenceAction> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(SeqAct_PlaySisi)
    static const rflx::PropDef* _getPropDefs(unsigned* count);

    void NotifyImpulseReceived(SequenceOp* source, int inputIndex) override;
    bool UpdateOp(float elapsedMs) override;
    void DeActivated() override;

    std::string Word;
    std::string Scene;

    LiveObjects::Ref<_XUIOBJ> mSisiWord;
    // Set when an impulse found nothing to spell: the node then ends (output
    // 0) at its first update instead of holding its graph.
    bool mNothingToPlay = false;
    Tomora::GlobalSisi mSisiPlayer;
};
