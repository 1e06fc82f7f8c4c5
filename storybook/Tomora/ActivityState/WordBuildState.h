// The word-building activity: the level's music, the learning and intro
// sequences with the page's level timelines, then per question a word with
// gaps laid out on the page scene's board, tiles dragged into the gaps, the
// built word judged on confirm with reaction sequences and visuals, up to
// three attempts, and the outro. Activity sub-state 8 of the activity page
// state.
#pragma once
#include "DataBase/Curriculum/Curricular_WordBuilder.h"
#include "HUD/HUD.h"
#include "Tomora/tSpreadState.h"

#include <cstdint>
#include <list>
#include <string>
#include <vector>

struct _XUIOBJ;
struct ISSequencerStateChanged;

namespace IStage {
class ISButton;
}

namespace Tomora {

enum eWordBuildState : int32_t {
    WBS_Learning = 0,
    WBS_Intro = 1,
    WBS_Question = 2,
    WBS_WaitAnswer = 3,
    WBS_Outro = 4,
    // Asks doChangeState for the phase after the current one.
    WBS_Next = -1,
};

class WordBuildState : public tActivitySubState<8>, public ICombinedAction<8u> {
public:
    // The user values of the sequences the state plays.
    enum : unsigned {
        kTagMusic = 1,
        kTagLearning = 0x80000002,
        kTagOutro = 0x80000003,
        kTagPrompt = 0x80000004,
        kTagCorrect = 0x80000005,
        kTagWrong = 0x80000006,
        kTagReminder = 0x80000007,
    };
    // The board's elements.
    enum { kLetters = 10, kBlanks = 6, kDoubleLetters = 4, kDoubleBlanks = 4 };

    WordBuildState();
    ~WordBuildState() override;

    void onEnter() override;
    void onExit() override;
    void onUpdate(const int& ms) override;
    void tryAction(unsigned id) override;

    // HUD commands.
    bool replay() override;
    bool terminate() override;

    // For the tests.
    eWordBuildState innerState() const { return mInnerState; }
    int wrongCount() const { return mWrongCount; }
    int letterBegin() const { return mLetterBegin; }
    int blankBegin() const { return mBlankBegin; }
    _XUIOBJ* letter(int i) const { return i >= 0 && i < kLetters ? mLetters[i] : nullptr; }
    _XUIOBJ* blank(int i) const { return i >= 0 && i < kBlanks ? mBlanks[i] : nullptr; }
    _XUIOBJ* frame(int i) const { return i >= 0 && i < kBlanks ? mFrames[i] : nullptr; }
    _XUIOBJ* doubleLetter(int i) const { return i >= 0 && i < kDoubleLetters ? mDoubleLetters[i] : nullptr; }
    _XUIOBJ* doubleBlank(int i) const { return i >= 0 && i < kDoubleBlanks ? mDoubleBlanks[i] : nullptr; }
    _XUIOBJ* confirmButton() const { return mConfirmButton; }
    const std::string& currentPattern() const { return mCurPattern; }
    static int caStep() { return sCaStep; }
    static int waStep() { return sWaStep; }

    // Board operations, public for the tests.
    void initXuiResource();
    bool isDoubleWord() const;
    void calculateBeginPos();
    void setButtonsText();
    void resetLetterAndBlank();
    bool isFillAllBlank();
    std::string getAnswer();
    std::string getDoubleWordAnswer();
    static void removePostFix(std::string& text);
    void playWords();
    // Sets the current question without a curriculum (the board tests).
    void setQuestion(const std::string& pattern, const std::vector<std::string>& choices,
                     const std::list<WordWrapper>& correct);
    // The confirm button's press.
    void onButton(IStage::ISButton* button);

private:
    void reset();
    void beginCurricula();
    void endCurricula();
    void playMusic();
    void stopMusic();
    void playSeq(const std::string& name, unsigned tag);
    bool voicePlaying() const;
    void stopVoice();
    void onEnterLearning();
    void onEnterIntro();
    void onEnterQuestion();
    void doLearning();
    void doIntro(int ms);
    void doQuestion(const int& ms);
    void doWaitAnswer(const int& ms);
    void doOutro();
    void doChangeState(eWordBuildState next);
    void getQuestion();
    bool checkAnswer(const std::string& answer);
    void doCA();
    void doWA();
    void gotoNextQuestion();
    void markCurriculaComplete();
    bool isReplay() const;
    void switchToInteracting(bool* held);
    void stateChangedCallback(const ISSequencerStateChanged& changed);
    void sequenceStopped(unsigned tag);
    void playLevelTimeline(const char* from, const char* to);

    void setDoubleWordButtionText();
    void setVisual(_XUIOBJ* element, const char* name);
    void playCAAnimation();
    void playFireWorks();
    void clearFireWorks();
    void playWAAnimation();
    void playError();
    void clearError();
    // The positions of the first correct word: from mBlankBegin, clipped to the board.
    int filledEnd() const;

    eWordBuildState mInnerState = WBS_Learning;
    int mIdleTime = 0;
    int mIntroDelay = 4000;
    std::string mMusicName;
    std::list<std::string> mIntroList;
    std::list<std::string> mLearningList;
    std::list<std::string> mOutroList;
    std::list<std::string> mPlayList;
    std::list<std::string> mCaReactions;
    std::list<std::string> mWaReactions;
    unsigned mVoiceId = 0;
    unsigned mMusicId = 0;
    _XUIOBJ* mConfirmButton = nullptr;
    int mWrongCount = 0;
    bool mRoundOver = false;
    CurriculaBase* mActivityData = nullptr;
    QuestionItem_WordBuilder mQuestionItem;
    std::string mCurPrompt;
    std::string mCurPattern;
    std::vector<std::string> mCurChoices;
    std::list<WordWrapper> mCurCaList;
    std::list<WordWrapper> mCurWaList;

    _XUIOBJ* mLetters[kLetters] = {};
    _XUIOBJ* mBlanks[kBlanks] = {};
    _XUIOBJ* mDoubleLetters[kDoubleLetters] = {};
    _XUIOBJ* mDoubleBlanks[kDoubleBlanks] = {};
    _XUIOBJ* mFrames[kBlanks] = {};
    _XUIOBJ* mFireworks[kBlanks] = {};
    _XUIOBJ* mLetterFrame = nullptr;
    _XUIOBJ* mPictureFrame = nullptr;
    _XUIOBJ* mPictureContext = nullptr;
    _XUIOBJ* mPictureFireWorks = nullptr;
    int mLetterBegin = 0;
    int mBlankBegin = 0;

    // The step of the reaction chain being played.
    static int sCaStep;
    static int sWaStep;
};

} // namespace Tomora
