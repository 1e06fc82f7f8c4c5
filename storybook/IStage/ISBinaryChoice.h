// "ISBinaryChoice": the binary-choice activity popup. It plays the
// curriculum's intro, asks each question of the round with its prompt, takes
// one of two answer buttons, judges it, retries a question twice, plays the
// outro and hands the page back to the book engine. "ISBinaryChoiceButton"
// is its answer button.
#pragma once
#include <string>

#include "DataBase/Curriculum/Curricular_BinaryChoice.h"
#include "HUD/HUD.h"
#include "IStage/ISSequencer.h"
#include "xui/Core/XuiObjectImplBase.h"

class CurriculaBase;

namespace IStage {

class ISBinaryChoice : public ICombinedAction<11u>, public XuiObjectImplBase<ISBinaryChoice> {
public:
    static constexpr const char* kClassName = "ISBinaryChoice";
    static constexpr const char* kBaseClassName = "XuiMessageBox";

    // Each state k is entered by action slot k.
    enum State : int {
        BCS_None = 0,
        BCS_Intro = 1,
        BCS_NextQuestion = 2,
        BCS_Ask = 3,
        BCS_WaitForAnswer = 4,
        BCS_RightAnswer = 5,
        BCS_WrongAnswer = 6,
        BCS_Retry = 7,
        BCS_AfterRightAnswer = 8,
        BCS_Outro = 9,
        BCS_Finish = 10,
    };
    // The answer buttons: pair k (k the question's kind) is buttons 2k and 2k+1.
    enum { kButtonCount = 6 };
    static constexpr unsigned kNoInstance = 0xFFFFFFFFu;

    ISBinaryChoice();

    void tryAction(unsigned int k) override;
    virtual int PlaySequence(const char* name, unsigned long id);

    XUIRESULT OnInit(XUIMessageInit* init, int32_t& handled);
    XUIRESULT OnInitResources(XUIMessage* message, int32_t& handled);
    XUIRESULT OnTimer(XUIMessageTimer* timer, int32_t& handled);
    XUIRESULT OnDestroy();
    XUIRESULT OnTimelineEnd(_XUIOBJ* hObj, int32_t& handled);
    XUIRESULT OnNotifyPress(_XUIOBJ* source, int32_t& handled);
    XUIRESULT OnNotifyPressRelease(_XUIOBJ* source, int32_t& handled);
    XUIRESULT OnNotifyTimelineStateChanged(_XUIOBJ* source, ISTimelineStateChanged* changed, int32_t& handled);

    void BindControls();
    // Runs the entry steps of the state; nothing when it is the current one.
    void SetCurrentState(State s);
    State GetCurrentState() const { return mState; }
    void UpdateCurrentState(float seconds);
    void StopPlayingSequence();
    void SequenceStateChangedCallback(const ISSequencerStateChanged& changed);
    // Covers the answer buttons and shows the current pair; resetVisuals 1
    // also plays "Normal" on both.
    void DisableActiveControl(int resetVisuals);
    void EnableActiveControl();
    void BindCurricular();
    void SetImageVisual(_XUIOBJ* button, std::string name);
    void SetVisualText(_XUIOBJ* button, std::string text);
    bool IsVisualExist(const char* name);
    // Closes the popup at once: the page goes to its "EndPage1" frame and
    // the book menu comes back.
    void PushDown();

    _XUIOBJ* mButtons[kButtonCount] = {};
    _XUIOBJ* mCover = nullptr;
    int mWrongCount = 0;
    CurriculaBase* mCurricula = nullptr;
    BinaryChoiceQuestionItem mQuestion;
    State mState = BCS_None;
    int mNextAction = 0;
    ISSndSeqPlayParam mPlayParam;
    ISSndSeqNotifyDelegates mDelegates;
    unsigned mSeqInstance = kNoInstance;
    int mHeaderSeqIndex = 0;
    int mChosenAnswer = -1;

private:
    void Arm(unsigned k) { clearSlot(k); }
    void Finish(unsigned k)
    {
        transEnd(k);
        seqStop(k);
    }
    // The next intro or outro entry of the header, when one is left; else
    // the running action's sequence part ends.
    void PlayNextHeaderSequence(bool intro);
    bool RoundFinished() const;
    void StepToNextQuestion();
    // After a question: the outro when the round is finished, else the next
    // open question (the action that follows).
    int MoveOn();
    // Plays the chosen answer's sequence, or ends the running action's
    // sequence part when it has none.
    void PlayAnswerSequence();
};

class ISBinaryChoiceButton : public XuiObjectImplBase<ISBinaryChoiceButton> {
public:
    static constexpr const char* kClassName = "ISBinaryChoiceButton";
    static constexpr const char* kBaseClassName = "XuiButton";

    XUIRESULT OnPress(XUIMessagePress* press, int32_t& handled);
    XUIRESULT OnKillFocus(_XUIOBJ* other, int32_t& handled);
    XUIRESULT OnTimelineEnd(_XUIOBJ* hObj, int32_t& handled);
};

}  // namespace IStage
