// "ISBinaryChoice": the binary-choice activity popup. It plays the
// curriculum's intro, asks each question of the round with its prompt, takes
// one of two answer buttons, judges it, retries a question twice, plays the
// outro and hands the page back to the book engine. "ISBinaryChoiceButton"
// is its answer button.
#pragma once
#include <string>

#include "DataBase/Curriculum/Curricular_BinaryChoice.h"
#include "IStage/ISActivityPopup.h"

namespace IStage {

class ISBinaryChoice : public tISActivityPopup<ISBinaryChoice, 11u> {
public:
    static constexpr const char* kClassName = "ISBinaryChoice";

    enum State : int {
        BCS_None = 0, BCS_Intro = 1, BCS_NextQuestion = 2, BCS_Ask = 3, BCS_WaitForAnswer = 4,
        BCS_RightAnswer = 5, BCS_WrongAnswer = 6, BCS_Retry = 7, BCS_AfterRightAnswer = 8, BCS_Outro = 9,
        BCS_Finish = 10,
    };
    // The answer buttons: pair k (k the question's kind) is buttons 2k and 2k+1.
    enum { kButtonCount = 6 };

    ISBinaryChoice();

    XUIRESULT OnInitResources(XUIMessage* message, int32_t& handled);
    XUIRESULT OnNotifyPress(_XUIOBJ* source, int32_t& handled);

    void BindControls();
    // Runs the entry steps of the state; nothing when it is the current one.
    void SetCurrentState(State s);
    State GetCurrentState() const { return static_cast<State>(mState); }
    void UpdateCurrentState(float seconds);
    // Covers the answer buttons and shows the current pair; resetVisuals 1
    // also plays "Normal" on both.
    void DisableActiveControl(int resetVisuals);
    void EnableActiveControl();
    void BindCurricular();
    void SetImageVisual(_XUIOBJ* button, std::string name);
    void SetVisualText(_XUIOBJ* button, std::string text);
    bool IsVisualExist(const char* name);

    _XUIOBJ* mButtons[kButtonCount] = {};
    _XUIOBJ* mCover = nullptr;
    BinaryChoiceQuestionItem mQuestion;
    int mChosenAnswer = -1;

private:
    void OnSequenceEnded() override;
    void Arm(unsigned k) { clearSlot(k); }
    // The next intro or outro entry of the header, when one is left; else
    // the running action's sequence part ends.
    void PlayNextHeaderSequence(bool intro);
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
