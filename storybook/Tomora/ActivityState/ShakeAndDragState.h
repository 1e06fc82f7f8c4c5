// The shake-and-drag activity: the answers of a sentence fall out on a shake
// and are dragged back into its gaps. Activity sub-state 3 of the activity
// page state: it hides the page's story text, plays the learning part, opens
// the pop-up with the current question, plays the music and the idle prompts
// and ends the activity after the correct-answer sequence.
#pragma once
#include "DataBase/Curriculum/Curricular_ShakeAndDrag.h"
#include "IStage/ISSequencer.h"
#include "Tomora/tSpreadState.h"

#include <cstdint>

namespace Tomora {

// The sequence keys the activity plays.
extern const char* const sSequenceLearning;
extern const char* const sSequenceMUS;
extern const char* const sSequenceFinished;
extern const char* const sSequenceIAPOne;
extern const char* const sSequenceIAPTwo;
extern const char* const sSequenceFIB;
extern const char* const sSequenceCA;
extern const char* const sSequenceConfirm;
extern const char* const sShakeDevice;

class ShakeAndDragState : public tActivitySubState<3> {
public:
    enum InternalShakeAndDragState : int32_t {
        SDS_None = 0,
        SDS_Learning = 1,
        SDS_ShakeAndDrag = 2,
    };

    // The user ids of the sequences, as the sequencer reports them back.
    enum : unsigned {
        kIdCorrect = 1000,
        kIdOther = 1001,
        kIdWordFull = 1002,
        kIdConfirm = 1004,
        kIdMusic = 1005,
    };
    static constexpr int32_t kIdleLimitMs = 15000;

    ShakeAndDragState();
    ~ShakeAndDragState() override;

    void onEnter() override;
    void onUpdate(const int& ms) override;
    void onExit() override;

    void switchToState(InternalShakeAndDragState s);
    // Resolves key to a sequence name (global: the activity-wide table, else
    // the current question's) and plays it on package 4; the player's
    // result, or -1 without a running shake-and-drag state.
    static int playSequence(const char* key, bool global);
    void stateChangedCallback(const ISSequencerStateChanged& record);
    void getCurrentQuestion(QuestionItem_ShakeAndDrag* q);
    bool isLearningSequenceFinished();
    void resetValue();

    // HUD commands; true when handled.
    bool skipped() override;
    bool replay() override;
    bool terminate() override;

    InternalShakeAndDragState innerState() const { return mInnerState; }
    int32_t idleTime() const { return mIdleTime; }

private:
    void playLearningSequence();
    void beginShakeAndDrag();
    int play(const char* key, bool global);

    int32_t mIdleTime = 0;
    int32_t mIdleLimit = kIdleLimitMs;
    CurriculaBase* mCurricula = nullptr;
    InternalShakeAndDragState mInnerState = SDS_None;
    uint32_t mSeqId = kIdOther;
    uint32_t mMusicId = kIdMusic;
    // Set from onExit on: the stops the state requests there lead nowhere.
    bool mLeaving = false;
};

} // namespace Tomora
