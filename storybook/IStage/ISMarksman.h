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
#include "HUD/HUD.h"
#include "IStage/ISSequencer.h"
#include "xui/Core/XuiObjectImplBase.h"

class CurriculaBase;
struct ISTimelineStateChanged;

namespace IStage {

class ISMarksman : public ICombinedAction<16u>, public XuiObjectImplBase<ISMarksman> {
public:
    static constexpr const char* kClassName = "ISMarksman";
    static constexpr const char* kBaseClassName = "XuiMessageBox";

    // Each state k is entered by action slot k; 12 has no entry steps and
    // no action leads to it.
    enum State : int {
        MMS_None = 0,
        MMS_LevelIntro = 1,
        MMS_Intro = 2,
        MMS_NextQuestion = 3,
        MMS_Ask = 4,
        MMS_Aim = 5,
        MMS_Drawn = 6,
        MMS_Shoot = 7,
        MMS_Hit = 8,
        MMS_RightAnswer = 9,
        MMS_WrongAnswer = 10,
        MMS_Retry = 11,
        MMS_Unused = 12,
        MMS_Outro = 13,
        MMS_Finish = 14,
    };
    // How far the bow is drawn while the child aims (state 5).
    enum DrawPhase : int { DP_Idle = 0, DP_Pulling = 1, DP_PullRecognised = 2, DP_Drawing = 3, DP_Drawn = 5 };
    enum { kTargetCount = 3, kPullSamples = 10 };
    static constexpr unsigned kNoInstance = 0xFFFFFFFFu;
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

    void tryAction(unsigned int k) override;
    virtual int PlaySequence(const char* name, unsigned long id);

    XUIRESULT OnCreate();
    XUIRESULT OnInit(XUIMessageInit* init, int32_t& handled);
    XUIRESULT OnInitResources(XUIMessage* message, int32_t& handled);
    XUIRESULT OnTimer(XUIMessageTimer* timer, int32_t& handled);
    XUIRESULT OnDestroy();
    XUIRESULT OnTimelineEnd(_XUIOBJ* hObj, int32_t& handled);
    XUIRESULT OnNotifyPress(_XUIOBJ* source, int32_t& handled);
    XUIRESULT OnNotifyPressRelease(_XUIOBJ* source, int32_t& handled);
    XUIRESULT OnNotifyTimelineStateChanged(_XUIOBJ* source, ISTimelineStateChanged* changed, int32_t& handled);
    XUIRESULT OnWantFocus(int32_t* want, int32_t& handled);

    // Enters the state and runs its entry steps; nothing when it is the
    // current one unless forced.
    void SetCurrentState(State s, bool force);
    State GetCurrentState() const { return mState; }
    void StopPlayingSequence();
    // Stops what the popup is saying, as before a replay.
    void PushDownLite();
    // Closes the popup at once: the page goes to its "EndPage1" frame and
    // the book menu comes back.
    void PushDown();
    void BindCurricular();
    void ResetBow(int enable);
    void ResetDragBow();
    // The target the bow's value aims at: value 100, 50, 0 for 0, 1, 2.
    int TranslateSliderRangeValue();
    void TransValueBackToSliderRange(int target);
    // True when the ten held pointer samples make a pull: never moving
    // right, and at least kPullDistance to the left. Empties the samples.
    bool CheckDragBufferValid();
    void PlayMusic();
    void StopMusic();
    void SequenceStateChangedCallback(const ISSequencerStateChanged& changed);
    void MusicStateChangedCallback(const ISSequencerStateChanged& changed);

    _XUIOBJ* mBow = nullptr;
    Target mTargets[kTargetCount];
    State mState = MMS_None;
    int mNextAction = 0;
    int mShooting = 0;
    int mWrongCount = 0;
    CurriculaBase* mCurricula = nullptr;
    QuestionItem_Marksman mQuestion;
    int mIntroPlayed = 0;
    ISSndSeqPlayParam mPlayParam;
    ISSndSeqNotifyDelegates mDelegates;
    unsigned mSeqInstance = kNoInstance;
    int mHeaderSeqIndex = 0;
    unsigned mMusicInstance = kNoInstance;
    int mDrawPhase = DP_Idle;
    float mPullSamples[kPullSamples] = {};
    int mSampleCount = 0;
    bool mShootOnDrawEnd = false;
    Draw mDraws[kTargetCount];
    int mTarget = 0;
    // The prefix the popup's skin was loaded under; freed with the popup.
    std::string mSkinPrefix;

private:
    void Arm(unsigned k);
    CurricularHeader* Header() const;
    bool RoundFinished() const;
    void StepToNextQuestion();
    // The next learning (state 1) or intro (state 2) entry of the header,
    // when one is left; else the awaited action's sequence part ends.
    void PlayNextHeaderSequence();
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
