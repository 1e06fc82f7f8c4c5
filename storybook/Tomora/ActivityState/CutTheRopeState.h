// The cut-the-rope activity: plays the level's learning sequence, opens the
// cut-the-rope popup, asks each question with its answers on ropes, reacts
// to the answer that lands in a box and ends with the round's outro and the
// score. Activity sub-state 6 of the activity page state.
#pragma once
#include "DataBase/Curriculum/Curricular_CutTheRope.h"
#include "IStage/ISSequencer.h"
#include "Tomora/tSpreadState.h"

#include <array>
#include <cstdint>
#include <list>
#include <queue>
#include <string>

namespace IStage {
class ISCutTheRope;
}

namespace Tomora {

enum CTR_InnerState : int32_t {
    CTR_LearningSeq = 0,
    CTR_Introduction = 1,
    CTR_Intro = 2,
    CTR_Prompt = 3,
    CTR_GamePlay = 4,
    CTR_GoodAnswer = 5,
    CTR_GoodAnswer2 = 6,
    CTR_BadAnswer = 7,
    CTR_Outro = 8,
    CTR_Invalid = 9,
    CTR_StateCount = 10,
};

class CutTheRopeState : public tActivitySubState<6> {
public:
    typedef void (CutTheRopeState::*Handler)();

    CutTheRopeState();
    ~CutTheRopeState() override;

    void onEnter() override;
    void onExit() override;
    void onUpdate(const int& ms) override;

    // HUD commands; true when handled.
    bool replay() override;
    bool terminate() override;

    // The popup's signals.
    void OnDroppedInBox(const char* answer);
    void AniEndNotify();

    // For the tests and the HUD.
    CTR_InnerState innerState() const { return mInnerState; }
    int wrongCount() const { return mWrongCount; }
    int firstTryCount() const { return mFirstTryCount; }
    const std::string& droppedAnswer() const { return mDroppedAnswer; }
    const QuestionItem_CutTheRope& question() const { return *mQuestion; }
    // The popup while it is open, else null.
    IStage::ISCutTheRope* popup() const;

    static const std::array<Handler, CTR_StateCount> CHANGESTATE_FUNCTION;
    static const std::array<Handler, CTR_StateCount> UPDATESTATE_FUNCTION;

private:
    void SetState(CTR_InnerState s);
    void GoNextState();

    void ChangetoLearningSeq();
    void UpdateLearningSeq();
    void ChangetoIntroduction();
    void ChangetoIntro();
    void ChangetoPrompt();
    void ChangetoGamePlay();
    void UpdateGamePlay();
    void ChangetoGoodAnswer();
    void ChangetoGoodAnswer2();
    void ChangetoBadAnswer();
    void ChangetoOutro();
    void ChangetoInvalid();
    void UpdateInvalid() {}

    void Prompt();
    // Asks the engine for the interacting page state; false without one.
    bool LeaveActivity();

    void PlaySequence(const std::string& name);
    void PlaySequenceList(const std::list<std::string>& names);
    void PlayNextSeq(const ISSequencerStateChanged& n);
    void SeqEndNotify(const ISSequencerStateChanged& n);
    void StopCurrSequence();
    void PlayMusic(const ISSequencerStateChanged& n);
    void StopMusic();
    // Plays a cue of the activity package; the instance id, 0 when refused.
    unsigned Play(const std::string& name, unsigned userValue, int type,
                  void (CutTheRopeState::*callback)(const ISSequencerStateChanged&));
    // The curriculum's reader, null without one.
    Curricular_CutTheRope* Curriculum() const;

    CTR_InnerState mInnerState = CTR_Intro;
    IStage::ISCutTheRope* mPopup = nullptr;
    CurriculaBase* mCurricula = nullptr;
    QuestionItem_CutTheRope* mQuestion;
    // Kept whole, whatever its length.
    std::string mDroppedAnswer;
    unsigned mSeqInstId = 0;
    unsigned mMusicInstId = 0;
    int mWrongCount = 0;
    int mFirstTryCount = 0;
    std::queue<std::string> mSeqQueue;
    bool mSeqEnded = false;
    bool mStepDone = false;
    bool mPromptReady = false;
    std::string mVisualPrefix;
};

} // namespace Tomora
