// "ISDragAndDrop": the drag-and-drop activity popup. A cart carries the
// question's sentence with its blank; three words fall toward it, and the
// child moves the cart (by dragging it or with the direction keys) under the
// word that fills the blank. The word above the cart drops into it, the cart
// carries it to the middle of the screen, and the answer is judged, shown
// and spoken. Around the questions the popup plays the level's learning
// sequences, its intro, its music and its outro.
#pragma once
#include <list>
#include <string>

#include "DataBase/Curriculum/Curricular_DragAndDrop.h"
#include "IStage/ISActivityPopup.h"

struct XUIMessageInput;

namespace IStage {

class ISDragAndDropContainer;

class ISDragAndDrop : public tISActivityPopup<ISDragAndDrop, 14u> {
public:
    static constexpr const char* kClassName = "ISDragAndDrop";

    enum State : int {
        DDS_None = 0, DDS_LevelIntro = 1, DDS_Intro = 2, DDS_NextQuestion = 3, DDS_Ask = 4, DDS_Falling = 5,
        DDS_Judge = 6, DDS_RightAnswer = 7, DDS_WrongAnswer = 8, DDS_Retry = 9, DDS_AfterRightAnswer = 10,
        DDS_Idle = 11, DDS_Outro = 12, DDS_Finish = 13,
    };
    enum { kDropCount = 3 };

    ISDragAndDrop();

    // Where a drop text waits: its home x, the cart's y, 0.
    struct DropSlot {
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
    };

    XUIRESULT OnCreate();
    XUIRESULT OnInitResources(XUIMessage* message, int32_t& handled);
    XUIRESULT OnRender(XUIMessageRender* render, int32_t& handled);
    XUIRESULT OnTimelineEnd(_XUIOBJ* hObj, int32_t& handled);
    void OnChildTimelineEnded(_XUIOBJ* child);
    XUIRESULT OnMouseDown(XUIMessageMouse* mouse, int32_t& handled);
    XUIRESULT OnMouseMove(XUIMessageMouse* mouse, int32_t& handled);
    XUIRESULT OnMouseUp(XUIMessageMouse* mouse, int32_t& handled);
    XUIRESULT OnKeyDown(XUIMessageInput* input, int32_t& handled);
    XUIRESULT OnKeyUp(XUIMessageInput* input, int32_t& handled);

    // Runs the entry steps of the state; nothing when it is the current one.
    void SetCurrentState(State s);
    State GetCurrentState() const { return static_cast<State>(mState); }
    void UpdateCurrentState(float seconds);
    void BindControls();
    void BindCurricular();
    // caught 0: every box plain; 1: the cart and the caught word coloured by
    // the judgement.
    void RefreshTextAppearance(int caught);
    // Snaps the cart to the nearer of the two home x values around it.
    void AdjustCartPosition();
    void StopDraging();
    XUIRESULT RenderFXOnTop(XUIMessageRender* render);

    _XUIOBJ* mCart = nullptr;
    _XUIOBJ* mDropTexts[kDropCount] = {};
    _XUIOBJ* mCA = nullptr;
    _XUIOBJ* mWA = nullptr;
    _XUIOBJ* mCongradulate = nullptr;
    QuestionItem_DragAndDrop mQuestion;
    int mDragging = 0;
    float mLastPointerX = 0.0f;
    float mLastPointerY = 0.0f;
    DropSlot mDropSlots[kDropCount];
    std::list<WordWrapper> mAnswers;
    int mCaughtAnswer = -1;
    float mFallSpeed = 0.0f;
    int mLanded = 0;
    float mFlightDirection[3] = {0.0f, 0.0f, 0.0f};
    float mFlightTime = 0.0f;

private:
    void ReleaseControls() override;
    void OnSequenceEnded() override;
    ISDragAndDropContainer* Container(_XUIOBJ* control) const;
    // The word shown on the caught drop text; null when none was caught.
    const WordWrapper* CaughtWord() const;
    // The cart back on the middle slot, snapped.
    void ResetCart();
    void SetDropOpacity(float opacity);
    // Plays the popup's own timeline between the two frames; false when it
    // cannot be played.
    bool PlayOwnTimeline(const std::string& from, const std::string& to);
    // Hides "CA", "WA" and "Congradulate".
    void HideEffects();
    // Plays "Normal" to "EndNormal" on the effect; its end finishes the
    // running action, at once when the effect cannot play it.
    void PlayEffect(_XUIOBJ* effect);
    // The cut home x values of the three slots.
    float HomeX(int slot) const;
};

}  // namespace IStage
