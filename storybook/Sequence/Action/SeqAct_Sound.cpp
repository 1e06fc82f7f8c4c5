/*
 * Action nodes that start a sound on an impulse and poll it at each update until it is over. The
 * two cue nodes share the templates below: playCue starts a cue, passesDone counts its passes in
 * mRemainingPlays and restarts it, and stopCue ends it by its instance, 0 meaning none. Meanwhile
 * the sequencer calls back into them, which turns state changes, and for the lip-sync node markers
 * too, into outputs. The recording node polls a sound handle, and the word node watches the show
 * mode of a word in the story text.
 */
#include "Sequence/Action/SeqAct_Sound.h"

#include "Sequence/SeqTrace.h"

#include "DataBase/StoryTextBase.h"
#include "GEBase/File.h"
#include "IStage/ISActiveText.h"
#include "IStage/ISMediaText.h"
#include "IStage/ISObjectCast.h"
#include "IStage/ISSndSequencer.h"
#include "IStage/ISSound.h"
#include "IStage/ISText.h"
#include "Tomora/QzEngine.h"

SEQ_PROP_TABLE(SeqAct_PlayAudioSequence,
               RFLX_PROP(SeqAct_PlayAudioSequence, AudioSeqName, 0, "AudioSeqName", nullptr),
               RFLX_PROP(SeqAct_PlayAudioSequence, LoopCount, 1, "LoopCount", nullptr),
               RFLX_PROP(SeqAct_PlayAudioSequence, Interruptable, 2, "Interruptable", nullptr),
               RFLX_PROP(SeqAct_PlayAudioSequence, Package, 3, "Package", nullptr))

SEQ_PROP_TABLE(SeqAct_LipSyncAudio, RFLX_PROP(SeqAct_LipSyncAudio, SequenceName, 0, "SequenceName", nullptr),
               RFLX_PROP(SeqAct_LipSyncAudio, LoopCount, 1, "LoopCount", nullptr),
               RFLX_PROP(SeqAct_LipSyncAudio, Interruptable, 2, "Interruptable", nullptr),
               RFLX_PROP(SeqAct_LipSyncAudio, Package, 3, "Package", nullptr))

SEQ_PROP_TABLE(SeqAct_PlaySisi, RFLX_PROP(SeqAct_PlaySisi, Word, 0, "Word", nullptr),
               RFLX_PROP(SeqAct_PlaySisi, Scene, 1, "Scene", nullptr))

namespace {

// Stops a playing (or paused) cue with a report and forgets its instance.
void stopInstance(unsigned& instance)
{
    if (ISSnd_IsSequencePlayingByInstId(instance)) {
        ISSnd_StopSequenceByInstId(instance, 1);
        instance = 0;
    }
}

// Outputs of the cue nodes' state reports: 1 started, 2 stopped, 0 ended.
void fireStateOutput(SequenceOp& node, const ISSequencerStateChanged& changed)
{
    // A change to state 0 covers both ends: a non-zero value gives output 2, zero gives output 0.
    // States other than 0 and 1 fire nothing.
    if (changed.newState == 1)
        node.ImpulseOutputStub(1, true);
    else if (changed.newState == 0)
        node.ImpulseOutputStub(changed.value ? 2 : 0, true);
}

bool isActive(const SequenceOp& node) { return (node.mOpFlags & SequenceOp::OpActive) != 0; }

// What the two cue nodes share. Node is SeqAct_PlayAudioSequence or
// SeqAct_LipSyncAudio.

// Stops a running pass and starts the cue of the package again.
template <class Node>
bool playCue(Node& node, const std::string& name, ISSndSeqNotifyDelegates& delegates)
{
    // The old cue goes first so that two never sound from one node. The instance is then zeroed,
    // so a start that writes no number is reported as failed by the return.
    stopInstance(node.mSeqInstance);
    ISSndSeqPlayParam param = {name.c_str(), 0, -1, node.Package, 0, nullptr, 1};
    node.mSeqInstance = 0;
    ISSnd_PlaySequenceEx(&param, &delegates, &node.mSeqInstance);
    return node.mSeqInstance != 0;
}

template <class Node>
void stopCue(Node& node)
{
    if (!node.mSeqInstance)
        return;
    stopInstance(node.mSeqInstance);
    node.mRemainingPlays = 0;
}

// Input 0: an idle node takes its passes, a running one restarts only when
// interruptible. playsWithoutPasses: the cue starts even with no pass.
template <class Node>
void playOnInputZero(Node& node, bool playsWithoutPasses)
{
    if (!isActive(node))
        node.mRemainingPlays = node.LoopCount;
    else if (!node.Interruptable)
        return;
    // With LoopCount 0 the audio-sequence node still starts its cue here, while the lip-sync node
    // stays silent; passesDone answers true at the next update for both.
    if (!playsWithoutPasses && node.mRemainingPlays <= 0)
        return;
    if (!node.Play())
        node.mRemainingPlays = 0;
}

// The poll of a tick: true when no pass is left; a pass that ended starts
// the next one.
template <class Node>
bool passesDone(Node& node)
{
    if (node.mRemainingPlays < 1)
        return true;
    // The count drops only once the cue is silent. LoopCount 2: the first end makes it 1 and plays
    // again, the second makes it 0 and plays nothing, and the tick after that answers true.
    if (!ISSnd_IsSequencePlayingByInstId(node.mSeqInstance) && --node.mRemainingPlays > 0)
        node.Play();
    return false;
}

}  // namespace

// ---- SeqAct_PlayAudioSequence ----

SeqAct_PlayAudioSequence::~SeqAct_PlayAudioSequence() { Stop(); }

bool SeqAct_PlayAudioSequence::Play()
{
    // The delegates carry this node's address, so no cue may outlive the node; the destructor's
    // Stop ends one that still plays.
    ISSndSeqNotifyDelegates delegates;
    delegates.stateDelegate.bind(this, &SeqAct_PlayAudioSequence::StateChangedCallback);
    return playCue(*this, AudioSeqName, delegates);
}

void SeqAct_PlayAudioSequence::Stop() { stopCue(*this); }

void SeqAct_PlayAudioSequence::StateChangedCallback(const ISSequencerStateChanged& changed)
{
    fireStateOutput(*this, changed);
}

void SeqAct_PlayAudioSequence::NotifyImpulseReceived(SequenceOp*, int inputIndex)
{
    if (inputIndex == 0)
        playOnInputZero(*this, true);
    else if (inputIndex == 1)
        Stop();
}

bool SeqAct_PlayAudioSequence::UpdateOp(float)
{
    if (!passesDone(*this))
        return false;
    ImpulseOutputStub(0, true);
    return true;
}

void SeqAct_PlayAudioSequence::DeActivated() { Stop(); }

// ---- SeqAct_LipSyncAudio ----

SeqAct_LipSyncAudio::~SeqAct_LipSyncAudio() { Stop(); }

bool SeqAct_LipSyncAudio::Play()
{
    // Each pass counts its markers from the start, so a first marker 0 fires output 3 again.
    mMarkerPosition = 0;
    ISSndSeqNotifyDelegates delegates;
    delegates.stateDelegate.bind(this, &SeqAct_LipSyncAudio::StateChangedCallback);
    delegates.eventDelegate.bind(this, &SeqAct_LipSyncAudio::EventCallback);
    return playCue(*this, SequenceName, delegates);
}

void SeqAct_LipSyncAudio::Stop() { stopCue(*this); }

void SeqAct_LipSyncAudio::StateChangedCallback(const ISSequencerStateChanged& changed)
{
    fireStateOutput(*this, changed);
}

// Markers count in rounds of four: a number above the position's place in
// its round moves forward in the round, one below it starts the next round.
void SeqAct_LipSyncAudio::EventCallback(const ISSequencerEvent& event)
{
    if (event.event != 8)
        return;
    const int marker = event.value;
    int position = mMarkerPosition;
    // From position 5, slot is 1 and base 4. Marker 3 gives 7 and output 10, marker 1 stays at 5
    // for output 8, and marker 0 opens the next round at 8 with output 11.
    const int slot = position % 4;
    const int base = position - slot;
    if (marker > slot)
        position = base + marker;
    else if (marker < slot)
        position = base + 4 + marker;
    // A negative marker can lead below zero: -5 at position 0 gives -1, which would otherwise fire
    // output 2, the one for a stopped cue.
    if (position >= 0)
        ImpulseOutputStub(static_cast<unsigned>(3 + position), true);
    // One past the marker just seen, so markers 0, 1, 2, 3 and 0 in a row fire outputs 3 to 7.
    mMarkerPosition = position + 1;
}

void SeqAct_LipSyncAudio::NotifyImpulseReceived(SequenceOp*, int inputIndex)
{
    if (inputIndex == 0)
        playOnInputZero(*this, false);
    else if (inputIndex == 1 && isActive(*this))
        Stop();
}

// Fires nothing itself: output 0 of this node comes from the state callback at a cue's natural
// end.
bool SeqAct_LipSyncAudio::UpdateOp(float) { return passesDone(*this); }

void SeqAct_LipSyncAudio::DeActivated() { Stop(); }

// ---- SeqAct_PlayKidVoice ----

void SeqAct_PlayKidVoice::NotifyImpulseReceived(SequenceOp*, int)
{
    mKidVoicePath = Tomora::QzEngine::instance().getCurrentKidVoiceFullPath();
    if (File::isFileExist(mKidVoicePath.c_str())) {
        ISSndPlayPayload payload;
        payload.userValue = -1;
        payload.volume = 255;
        mSoundHandle = ISSnd_Play(mKidVoicePath.c_str(), GESound::eSoundType_Normal, &payload);
        return;
    }
    SEQ_TRACE("SeqAct_PlayKidVoice: File do not exist!!%s\n", mKidVoicePath.c_str());
    ImpulseOutputStub(0, true);
}

bool SeqAct_PlayKidVoice::UpdateOp(float)
{
    if (ISSnd_IsPlaying(mSoundHandle))
        return false;
    ImpulseOutputStub(1, true);
    return true;
}

void SeqAct_PlayKidVoice::DeActivated()
{
    if (ISSnd_IsPlaying(mSoundHandle))
        ISSnd_Stop(mSoundHandle, 0);
}

// ---- SeqAct_PlaySisi ----

void SeqAct_PlaySisi::NotifyImpulseReceived(SequenceOp*, int)
{
    // Assumed until a word is found, so each early return below leaves it set and the next update
    // ends the node.
    mNothingToPlay = true;
    StoryText* word = Tomora::QzEngine::instance().getVdWord(Word);
    if (!word) {
        SEQ_TRACE("[SeqAct_PlaySisi]No glossary entry for %s.\n", Word.c_str());
        return;
    }
    // The page's words are sounded out under any box over the page.
    IStage::ISMediaText* story = ISText_GetPageStory();
    if (!story) {
        SEQ_TRACE("[SeqAct_PlaySisi]No story text for %s.\n", word->text.c_str());
        return;
    }
    // Word is only the key of the glossary entry; the story is searched for the entry's text.
    IStage::ISActiveText* found = story->FindWord(word->text.c_str(), 0, 1);
    mSisiWord = LiveObjects::Ref<_XUIOBJ>(found ? found->m_hObj : nullptr);
    if (!mSisiWord.get()) {
        SEQ_TRACE("[SeqAct_PlaySisi]Can not find word %s.\n", word->text.c_str());
        return;
    }
    mNothingToPlay = false;
    mSisiPlayer.play(mSisiWord.get());
}

bool SeqAct_PlaySisi::UpdateOp(float)
{
    if (mNothingToPlay) {
        mNothingToPlay = false;
        ImpulseOutputStub(0, true);
        return true;
    }
    // A destroyed word and one never set are told apart: the first ends the node, the second keeps
    // it waiting.
    if (mSisiWord.ended())
        SEQ_TRACE("[SeqAct_PlaySisi]The word %s was destroyed.\n", Word.c_str());
    else if (!mSisiWord.get())
        return false;
    auto* word = IStage::ISObjectCast<IStage::ISActiveText>(mSisiWord.get());
    // The word's show mode is the sign that the spelling still runs; any other mode, or no word
    // left, ends the node.
    if (word && word->m_nShowMode == IStage::ISActiveText::SHOW_GLOBAL_HIGHLIGHT)
        return false;
    mSisiWord = {};
    ImpulseOutputStub(0, true);
    return true;
}

void SeqAct_PlaySisi::DeActivated()
{
    mSisiWord = {};
    mSisiPlayer.play(nullptr);
}

RFLX_AUTO_REGISTER(SeqAct_PlayAudioSequence, SeqAct_PlayAudioSequence, SequenceAction, "SeqAct_PlayAudioSequence",
                   "SequenceAction")
RFLX_AUTO_REGISTER(SeqAct_LipSyncAudio, SeqAct_LipSyncAudio, SequenceAction, "SeqAct_LipSyncAudio", "SequenceAction")
RFLX_AUTO_REGISTER(SeqAct_PlayKidVoice, SeqAct_PlayKidVoice, SequenceAction, "SeqAct_PlayKidVoice", "SequenceAction")
RFLX_AUTO_REGISTER(SeqAct_PlaySisi, SeqAct_PlaySisi, SequenceAction, "SeqAct_PlaySisi", "SequenceAction")
