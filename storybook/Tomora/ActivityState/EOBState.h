// The end-of-book activity: the questions about the story, asked on the
// page's own scene with three answer words over three clouds, a 50 s
// countdown, spoken prompts and reactions, intro and outro.
// Activity sub-state 4 of the activity page state.
#pragma once
#include "DataBase/Curriculum/Curricular_EOB.h"
#include "Tomora/tSpreadState.h"

#include <cstdint>
#include <list>
#include <string>

struct _XUIOBJ;
struct ISSequencerStateChanged;

namespace Tomora {

class EOBState : public tActivitySubState<4> {
public:
    enum eEOBState : int32_t {
        eEOB_Intro = 0,
        eEOB_Question = 1,
        eEOB_WaitAnswer = 2,
        eEOB_Outro = 3,
        eEOB_Respond = 5,
        // Asks doChangeState for the phase after the current one.
        eEOB_Next = -1,
    };
    // The user values of the sequences the state plays.
    enum : unsigned {
        kTagIntro = 0x80000001,
        kTagOutro = 0x80000002,
        kTagPrompt = 0x80000003,
        kTagWrong = 0x80000005,
        kTagPromptAgain = 0x80000006,
        kTagPromptReplay = 0x80000007,
        kTagMusic = 0x80000008,
        kTagRight = 0x80000029,
    };
    enum { kAnswerCount = 3, kQuizTimeMs = 50000 };

    ~EOBState() override;

    void onEnter() override;
    void onExit() override;
    void onUpdate(const int& ms) override;

    // HUD commands; true when handled.
    bool replay() override;
    bool terminate() override;

    // For the tests and the HUD.
    eEOBState innerState() const { return mInnerState; }
    int timeLeft() const { return mTimeLeft; }
    bool isReplay() const;
    bool isCanTouchButton() const;
    _XUIOBJ* answerControl(int k) const { return k >= 0 && k < kAnswerCount ? mAnswerControls[k] : nullptr; }
    _XUIOBJ* cloud(int k) const { return k >= 0 && k < kAnswerCount ? mClouds[k] : nullptr; }
    const WordWrapper& currentCorrectAnswer() const { return mCurCa; }
    const std::list<WordWrapper>& currentWrongAnswers() const { return mCurWaList; }

private:
    void reset();
    void initXuiControl();
    void beginCurricula();
    void endCurricula();
    void getQuestion();
    void doInitQuestion();
    void setButtonsText();
    void setTouchButton(bool touch);
    void disableButtons();
    void setTimerText();
    void updateTime(int ms);
    void playMusic();
    void stopMusic();
    // 0x80004005, playing nothing, while the last voice sequence plays.
    int playSeq(const std::string& name, unsigned tag);
    void doIntro();
    void doQuestion(int ms);
    void doWaitAnswer(int ms);
    void doOutro();
    // Once the voice is quiet: the next sequence of the list, or the next
    // state when none is left.
    void playNextOf(std::list<std::string>& list, unsigned tag);
    void doChangeState(eEOBState state);
    void onAnswer(_XUIOBJ* control);
    bool checkAnswer(const std::string& text);
    void doRightAnswerRespond();
    void doWrongAnswerRespond(int index);
    void gotoNextQuestion();
    void markCurriculaComplete();
    bool gotoReplay();
    bool gotoTerminate();
    void stateChangedCallback(const ISSequencerStateChanged& change);

    // Plays a cue of the activity package with this state's notifications;
    // the instance id, 0 when refused.
    unsigned play(const std::string& name, unsigned tag, int type);
    void stopVoice();
    void playCloudRange(int k, const char* range, const char* end);

    eEOBState mInnerState = eEOB_Intro;
    int mTimeLeft = kQuizTimeMs;
    int mIdleTime = 0;
    std::string mMusicName;
    std::list<std::string> mIntroList;
    std::list<std::string> mOutroList;
    unsigned mVoiceId = 0;
    unsigned mMusicId = 0;
    int mRightCount = 0;
    int mWrongCount = 0;
    bool mQuizDone = false;
    bool mCanTouch = false;
    CurriculaBase* mActivityData = nullptr;
    QuestionItem_EOB mQuestionItem;
    std::string mCurPrompt;
    std::list<std::string> mWaReactions;
    WordWrapper mCurCa;
    std::list<WordWrapper> mCurWaList;
    _XUIOBJ* mTimeLabel = nullptr;
    _XUIOBJ* mPressWrong = nullptr;
    _XUIOBJ* mPressRight = nullptr;
    _XUIOBJ* mAnswerControls[kAnswerCount] = {};
    _XUIOBJ* mClouds[kAnswerCount] = {};
    float mHomePositions[kAnswerCount][3] = {};
    bool mTimeUp = false;
};

} // namespace Tomora
