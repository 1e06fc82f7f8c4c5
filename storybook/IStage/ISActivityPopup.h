// The base of the popups that run a whole activity on the auxiliary popup
// layer: what the kinds share around their own questions and controls (the
// round, its sequences and music, the retries, the close).
#pragma once
#include <string>
#include <vector>

#include "HUD/HUD.h"
#include "IStage/ISSequencer.h"
#include "IStage/ISTimelineStateChanged.h"
#include "xui/Core/XuiObjectImplBase.h"

class CurriculaBase;
struct CurricularHeader;
struct XUITimeline;

namespace IStage {

// The curriculum the activity state hands over, the page's level part before
// the questions, the learning, intro and outro sequences, the steps of the
// round, the retry counting and the level music that loops until it stops.
class ISActivityPopup {
public:
    static constexpr unsigned kNoInstance = 0xFFFFFFFFu;
    // The timer that steps the popup every frame.
    static constexpr uint32_t kUpdateTimer = 1;
    // The package of the activities' sound cues.
    static constexpr int kActivityPackage = 4;
    // Times a question is asked again after a wrong answer.
    static constexpr int kRetries = 2;

    virtual ~ISActivityPopup() = default;

    // Plays the sequence with the state id as its user value; a sequence that
    // does not play ends the awaited action's sequence part at once.
    virtual int PlaySequence(const char* name, unsigned long id);
    void StopPlayingSequence();
    // The end of the sequence the current state played: OnSequenceEnded.
    void SequenceStateChangedCallback(const ISSequencerStateChanged& changed);
    void PlayMusic();
    void StopMusic();
    void MusicStateChangedCallback(const ISSequencerStateChanged& changed);
    // Closes the popup at once: the page goes to its "EndPage1" frame and
    // the book menu comes back.
    void PushDown();

    // The kind's state (its own State values; 0 before the first).
    int mState = 0;
    int mNextAction = 0;
    int mWrongCount = 0;
    CurriculaBase* mCurricula = nullptr;
    ISSndSeqPlayParam mPlayParam;
    ISSndSeqNotifyDelegates mDelegates;
    unsigned mSeqInstance = kNoInstance;
    int mHeaderSeqIndex = 0;
    unsigned mMusicInstance = kNoInstance;
    // The prefix the popup's skin was loaded under; freed with the popup.
    std::string mSkinPrefix;

protected:
    // The kind's states that the shared steps lead to or run; -1 for one the
    // kind does not have.
    struct RoundStates {
        // Plays the learning sequences.
        int levelIntro;
        int nextQuestion;
        // Moves on at once to the next question or the outro.
        int afterRightAnswer;
        int outro;
        // Leaves the activity; where PushDown leaves the popup.
        int finish;
    };

    // className names the popup in traces; musicOwner names its music in
    // traces, null for a kind without level music; ownSkin for a kind that
    // loads its own skin, whose prefix it then takes from the init data and
    // frees.
    ISActivityPopup(const char* className, const char* musicOwner, const RoundStates& states, bool ownSkin);

    // The kind's action slots.
    virtual void SequencePartDone(unsigned k) = 0;
    virtual void TransitionPartDone(unsigned k) = 0;
    virtual _XUIOBJ* PopupObject() const = 0;
    // The sequence of the current state has ended.
    virtual void OnSequenceEnded() = 0;

    // Takes the curriculum from the activity state's init data, and the skin
    // prefix too for a kind that loads its own skin; starts the update timer.
    void InitPopup(XUIMessageInit* init);
    // Stops the update timer, the sequence and the music of a popup that is
    // going away (what still plays would report to a popup that is gone),
    // lets the kind release its controls, then frees the skin.
    void ReleasePopup();
    // What the kind's controls hold of the skin, released before the skin.
    virtual void ReleaseControls() {}
    // True, and the message handled, for a tick of the update timer.
    static bool IsUpdateTick(const XUIMessageTimer* timer, int32_t& handled);
    // The time of the frame, in seconds.
    static float FrameSeconds();
    // The popup's child of the id and class; null, traced, when missing.
    _XUIOBJ* FindControl(const char* id, _XUICLASS* cls) const;

    CurricularHeader* Header() const;
    bool RoundFinished() const;
    void StepToNextQuestion();
    // After a question: the outro state when the round is finished, else
    // the next open question and its state.
    int MoveOn();
    void MarkQuestion(bool right);
    // Counts a wrong answer; true while the question may be tried again.
    bool RetryLeft() { return ++mWrongCount <= kRetries; }

    // The next entry of the list, when one is left; else the awaited action's
    // sequence part ends.
    void PlayNextHeaderSequence(const std::vector<std::string>* list);
    // The learning entries in the level intro state, else the intro ones.
    void PlayNextIntroSequence();
    // The first outro entry when the round is finished (an activity ended
    // early skips it); else the awaited action's sequence part ends.
    void PlayOutro();
    // The question's prompt; a question without one ends the awaited
    // action's sequence part at once.
    void PlayPrompt(const std::string& prompt);
    // Plays without ending the awaited action on a failure; the result.
    int StartSequence(const char* name, unsigned long id);

    // The page plays its "Level<n>" part; a page that cannot play it ends the
    // transition of introState at once.
    void PlayLevelPart(unsigned introState);
    // The page plays its "EndLevel<n>" part.
    void EndLevelPart();
    // The page's timeline; null without a page or timeline.
    XUITimeline* PageTimeline() const;

    void Finish(unsigned k)
    {
        TransitionPartDone(k);
        SequencePartDone(k);
    }
    // The last state: the sounds stop, the round steps on and the page goes
    // back to its interacting state.
    void LeaveActivity();
    // The outro's sounds and menu: what the popup says stops, no replay.
    void StopForOutro();

    const RoundStates mRound;

private:
    const char* mClassName;
    const char* mMusicOwner;
    bool mOwnSkin;
};

// The kind's class of popup: its action slots and its object. Each state k
// of T::State is entered by action slot k, through T::SetCurrentState.
template <class T, unsigned C>
class tISActivityPopup : public ISActivityPopup, public ICombinedAction<C>, public XuiObjectImplBase<T> {
public:
    static constexpr const char* kBaseClassName = "XuiMessageBox";

    // The messages every kind answers alike; a kind may answer one itself.
    XUIRESULT OnInit(XUIMessageInit* init, int32_t&)
    {
        InitPopup(init);
        return XUI_S_OK;
    }
    XUIRESULT OnTimer(XUIMessageTimer* timer, int32_t& handled)
    {
        if (IsUpdateTick(timer, handled))
            static_cast<T*>(this)->UpdateCurrentState(FrameSeconds());
        return XUI_S_OK;
    }
    XUIRESULT OnDestroy()
    {
        ReleasePopup();
        return XUI_S_OK;
    }
    // Every timeline notification of a child is taken here; the end of a
    // child's timeline goes on to the kind (T::OnChildTimelineEnded, with
    // the child's outer handle).
    XUIRESULT OnNotifyTimelineStateChanged(_XUIOBJ* source, ISTimelineStateChanged* changed, int32_t& handled)
    {
        handled = 1;
        if (changed && changed->state == 1 && source)
            static_cast<T*>(this)->OnChildTimelineEnded(XuiGetOuter(source));
        return XUI_S_OK;
    }
    void OnChildTimelineEnded(_XUIOBJ*) {}

    void tryAction(unsigned int k) override
    {
        if (!this->done(k))
            return;
        static_cast<T*>(this)->SetCurrentState(static_cast<typename T::State>(k));
        // The popup's own sequences never raise the any-input counter, so it
        // only re-arms the slot: lowering the counter here would take away
        // another holder's raise.
        this->clearSlot(k);
    }

protected:
    using ISActivityPopup::ISActivityPopup;

    // The action that follows the current state: its slot re-armed.
    void Await(unsigned k)
    {
        this->clearSlot(k);
        mNextAction = static_cast<int>(k);
    }

    // The entry steps every kind takes alike: after a right answer the round
    // moves on at once, and the finish leaves the activity. True when s is
    // one of them.
    bool EnterSharedState(int s)
    {
        if (s == mRound.afterRightAnswer) {
            Await(static_cast<unsigned>(MoveOn()));
            Finish(static_cast<unsigned>(mNextAction));
            return true;
        }
        if (s == mRound.finish) {
            LeaveActivity();
            return true;
        }
        return false;
    }

    // The outro awaits the finish state; transitionDone for a kind whose
    // outro has no transition of its own to wait for.
    void BeginOutro(unsigned finishState, bool transitionDone)
    {
        Await(finishState);
        if (transitionDone)
            this->transEnd(finishState);
        StopForOutro();
    }

    void SequencePartDone(unsigned k) override { this->seqStop(k); }
    void TransitionPartDone(unsigned k) override { this->transEnd(k); }
    _XUIOBJ* PopupObject() const override { return this->m_hObj; }
};

}  // namespace IStage
