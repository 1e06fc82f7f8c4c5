// "ISMarksman": the marksman activity popup. Three targets stand on the
// screen, each a figure carrying an answer word and a ring that shows the
// hit; the bow is a slider whose value aims at one of them. The child aims,
// presses the bow, pulls it back (drags to the left) and lets go; the shot
// flies to the aimed target and the answer is judged, shown and spoken. A
// missed target disappears and the question is asked again, at most twice.
// Around the questions it plays the level's learning sequences while the
// page plays its level part, the intro once, the level's music and the outro.
#pragma once
#include <string>

#include "DataBase/Curriculum/Curricular_Marksman.h"
#include "IStage/ISActivityPopup.h"


namespace IStage {

class ISMarksman : public tISActivityPopup<ISMarksman, 16u> {
public:
    static constexpr const char* kClassName = "ISMarksman";

    // State 12 has no entry steps and no action leads to it.
    enum State : int {
        MMS_None = 0, MMS_LevelIntro = 1, MMS_Intro = 2, MMS_NextQuestion = 3, MMS_Ask = 4, MMS_Aim = 5,
        MMS_Drawn = 6, MMS_Shoot = 7, MMS_Hit = 8, MMS_RightAnswer = 9, MMS_WrongAnswer = 10, MMS_Retry = 11,
        MMS_Unused = 12, MMS_Outro = 13, MMS_Finish = 14,
    };
    // How far the bow is drawn while the child aims (state 5).
    enum DrawPhase : int { DP_Idle = 0, DP_Pulling = 1, DP_PullRecognised = 2, DP_Drawing = 3, DP_Drawn = 5 };
    enum { kTargetCount = 3, kPullSamples = 10 };
    // Page-scene units the pointer must move left over the samples.
    static constexpr float kPullDistance = 20.0f;

    struct Target {
        _XUIOBJ* ring = nullptr;
        _XUIOBJ* figure = nullptr;
        // Frame number of "EndShoot%d" on the bow's timeline.
        int32_t shotEndFrame = 0;
        _XUIOBJ* word = nullptr;
    };
    struct Draw {
        std::string startFrame;
        std::string endFrameName;
        // Frame number of the end frame on the bow's timeline.
        int32_t endFrame = 0;
    };

    ISMarksman();

    XUIRESULT OnCreate();
    XUIRESULT OnInitResources(XUIMessage* message, int32_t& handled);
    XUIRESULT OnTimer(XUIMessageTimer* timer, int32_t& handled);
    XUIRESULT OnTimelineEnd(_XUIOBJ* hObj, int32_t& handled);
    XUIRESULT OnNotifyPress(_XUIOBJ* source, int32_t& handled);
    XUIRESULT OnNotifyPressRelease(_XUIOBJ* source, int32_t& handled);
    void OnChildTimelineEnded(_XUIOBJ* child);
    XUIRESULT OnWantFocus(int32_t* want, int32_t& handled);

    // Enters the state and runs its entry steps; nothing when it is the
    // current one unless forced.
    void SetCurrentState(State s, bool force = false);
    State GetCurrentState() const { return static_cast<State>(mState); }
    // Stops what the popup is saying, as before a replay.
    void PushDownLite();
    void BindCurricular();
    void ResetBow(int enable);
    void ResetDragBow();
    // The target the bow's value aims at: value 100, 50, 0 for 0, 1, 2.
    int TranslateSliderRangeValue();
    void TransValueBackToSliderRange(int target);
    // True when the ten held pointer samples make a pull: never moving
    // right, and at least kPullDistance to the left. Empties the samples.
    bool CheckDragBufferValid();

    _XUIOBJ* mBow = nullptr;
    Target mTargets[kTargetCount];
    int mShooting = 0;
    QuestionItem_Marksman mQuestion;
    int mIntroPlayed = 0;
    int mDrawPhase = DP_Idle;
    float mPullSamples[kPullSamples] = {};
    int mSampleCount = 0;
    bool mShootOnDrawEnd = false;
    Draw mDraws[kTargetCount];
    int mTarget = 0;

private:
    void OnSequenceEnded() override;
    void Arm(unsigned k) { clearSlot(k); }
    // Hides every word, shows every figure and pops it up (states 2 and 3).
    void PopUpTargets();
    // The answer on target t; null past the question's answers.
    const WordWrapper* AnswerOn(int t) const;
    bool FigureShown(int t) const;
    // The "SliderBody" group of the bow's current visual; null without one.
    _XUIOBJ* BowBody() const;
    // The frame number the bow's timeline stands at; -1 without one.
    int32_t BowFrame() const;
    void PlayBowRange(const char* from, const char* to);
    void UpdatePull();
};

}  // namespace IStage
