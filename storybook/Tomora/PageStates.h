// The page states of the book engine: intro, read story, outro and loading
// (the mini-game state has a header of its own). Each starts, ticks and ends
// its page graph and tells the page's event nodes through its signals.
#pragma once
#include "Tomora/TomoraTypes.h"
#include "Tomora/tSpreadState.h"

#include <sigc++/signal.h>

#include <cstdint>
#include <string>

struct _XUIOBJ;
class Sequence;

namespace Tomora {

class IntroState : public tSpreadState<ESS_Intro>, public FadeEffectCallback {
public:
    enum _EIntroStage {
        EIS_Running = 0,
        EIS_Interrupting = 1,
        EIS_WaitResume = 3,
    };

    void onEnter() override;
    void onExit() override;
    void onUpdate(const int& ms) override;
    // The activity state with the page's activity, else read story or
    // interacting by the read mode, once the intro graph has ended.
    ESpreadState checkTrans_impl() const override;

    // A touch or key while an intro-interrupt node is registered: fades the
    // screen and restarts the intro graph when it is covered.
    void interrupt();
    void notify(EFadeStage stage) override;
    // From waiting for the resume answer back to running: starts the intro.
    void changeState(_EIntroStage stage);
    _EIntroStage introStage() const { return mStage; }

    sigc::signal<void> mSigPageIntroStart;
    sigc::signal<void> mSigPageIntroInterrupt;

private:
    void runSequence();
    // Asks whether to go on where the player left off; false when the box
    // could not be shown.
    bool popResumePrompt();

    Sequence* mSequence = nullptr;
    _EIntroStage mStage = EIS_Running;
};

class ReadStoryState : public tSpreadState<ESS_ReadStory> {
public:
    void onEnter() override;
    void onExit() override;
    void onUpdate(const int& ms) override;
    // Interacting once the narration has ended; in read to me, after the page
    // music too, the outro of the next page (interacting at a branch).
    ESpreadState checkTrans_impl() const override;

    // Before the engine goes to interacting: read to me becomes read on my
    // own, keeping the wish to be read to.
    void interrupt();
    // HUD replay: restarts the story graph. Always true.
    bool onReplay();

    sigc::signal<void> mSigReadStoryStart;
    sigc::signal<void> mSigReadKidVoice;

private:
    Sequence* mSequence = nullptr;
    int mKidVoiceHandle = -1;
    std::string mKidVoicePath;
    bool mKidVoiceExists = false;
};

class OutroState : public tSpreadState<ESS_Outro> {
public:
    void onEnter() override;
    void onExit() override;
    void onUpdate(const int& ms) override;
    // Launches the destination once the outro graph has ended and no badge
    // pop-up is shown; stays while a mini-game destination starts.
    ESpreadState checkTrans_impl() const override;

    bool isWaitingForMiniGame() const { return mWaitingForMiniGame; }

    sigc::signal<void> mSigPageOutroStart;

private:
    Sequence* mSequence = nullptr;
    // The destination has a mini-game whose launch moves the machine on.
    mutable bool mWaitingForMiniGame = false;
};

class LoadingState : public tSpreadState<ESS_Loading> {
public:
    // Stops speech, music and ambient, hides the menu and lets the stage show
    // the loading scene, which loads the handed spread.
    void onEnter() override;
    void onExit() override;
};

// The resume prompt's handlers: the answer (0 "Yes" goes to the saved page,
// anything else starts the intro), the press sound and the transitions.
void AskForFirstVisitHandle(_XUIOBJ* box, int32_t button, void* data, uint32_t size);
void AskForFirstVisitSoundPlayHandle(_XUIOBJ* box, int32_t button, _XUIOBJ* pressed);
void AskForFirstVisitTransitionHandle(_XUIOBJ* box, uint32_t state, int32_t ended);

// Only the first intro of a run may ask to resume.
extern bool bFirstView;
// The intro state whose resume prompt is open.
extern IntroState* introState;
// The read-story state waits for the page music to end (read to me).
extern bool _waitingForMusicFinished;

} // namespace Tomora
