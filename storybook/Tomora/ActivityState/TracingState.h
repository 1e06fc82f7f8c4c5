// The letter-tracing activity: opens the tracing popup and paces it with an
// inner machine (the letter's intro, the strokes traced one after another,
// their animations, the letter's own) until the page goes back to the book.
// Activity sub-state 9 of the activity page state.
#pragma once
#include "Tomora/tFSMachine.h"
#include "Tomora/tSpreadState.h"

#include <cstdint>

namespace IStage {
class ISTracing;
}

namespace Tomora {

enum LT_InnerState : int32_t {
    LT_LearningSeq = 0,
    LT_Introduction = 1,
    LT_Intro = 2,
    LT_Prompt = 3,
    LT_GamePlay = 4,
    LT_GoodAnswer = 5,
    LT_BadAnswer = 6,
    LT_Outro = 7,
};

// The visual name of the tracing popup.
extern const char LETTER_TRACING[];

class TracingState;

template <int N>
class tTracingState : public tFSMState<LT_InnerState, int, TracingState>, public sigc::trackable {
public:
    tTracingState() : tFSMState<LT_InnerState, int, TracingState>(static_cast<LT_InnerState>(N)) {}
};

class TracingState : public tActivitySubState<9> {
public:
    typedef tFSMachine<LT_InnerState, int, TracingState> InnerMachine;

    TracingState();

    void onEnter() override;
    void onExit() override;
    void onUpdate(const int& ms) override;

    // HUD commands; true when handled.
    bool replay() override;
    bool terminate() override;

    void load();
    void unload();

    IStage::ISTracing* mTracing = nullptr;
    InnerMachine mInner;
};

class ST_LearningSeq : public tTracingState<LT_LearningSeq> {};
class ST_Introduction : public tTracingState<LT_Introduction> {};
class ST_Intro : public tTracingState<LT_Intro> {};
class ST_Prompt : public tTracingState<LT_Prompt> {};
class ST_GoodAnswer : public tTracingState<LT_GoodAnswer> {};
class ST_BadAnswer : public tTracingState<LT_BadAnswer> {};

class ST_GamePlay : public tTracingState<LT_GamePlay> {
public:
    explicit ST_GamePlay(TracingState& owner) : mOwner(owner) {}

    void onEnter() override;
    void onExit() override;
    LT_InnerState checkTrans_impl() const override { return mLetterDone ? LT_Outro : LT_GamePlay; }

    void onLiftUp() {}
    void onOutSide();
    void onStrokeFinish();
    void onLetterFinish();
    void onAnimEnd(int flag);

    int32_t mOutSideCount = 0;
    bool mLetterDone = false;

private:
    TracingState& mOwner;
};

class ST_Outro : public tTracingState<LT_Outro> {
public:
    explicit ST_Outro(TracingState& owner) : mOwner(owner) {}
    void onEnter() override;

private:
    TracingState& mOwner;
};

} // namespace Tomora
