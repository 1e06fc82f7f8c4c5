// The title's one game state and the book scene at the bottom of its stack:
// the state shows the logos while the book loads, the scene opens the first
// page and then drives the stage once per frame and on every input.
#pragma once
#include "BaseFramework/IGameState.h"
#include "BaseFramework/IScene.h"

#include <functional>

class ZuziDorGameState : public IGameState {
public:
    ZuziDorGameState() : IGameState(0) {}

    // Stage graphics, then one logo scene per configured logo image and the
    // book scene last; without logos the book loads here.
    void OnEnterState() override;
    // Saves the progress, unloads the book and shuts the stage and engine down.
    void OnExitState() override;
    // The framework exits a state only when a scene of it was entered; a
    // title that ends within its first frames has its scenes still queued.
    // Then this deletes them (joining the boot thread) and exits the state.
    void FinishExit();

private:
    bool mEntered = false;
    bool mExited = false;
};

class ZuziDorGameScene : public IScene {
public:
    // Opens the first page.
    void EnterScene(RDataStreamShell&) override;
    void ExitScene() override {}
    bool InputMsgHandler(const InputMessage& message) override;
    // One stage frame of at most 100 ms, then the script events are swept.
    bool OnUpdate(float seconds) override;
    bool OnRender() override;

    // The page the book opens on: the cheat page when cheats are on, else
    // "Root.StartSpread"/"Root.StartPage", else the reading path's first node,
    // else the first page of the first spread. False when the book has none.
    static bool ChooseStartPage(int& spread, int& page);
    // True while input should interrupt the engine: the screen is touched, a
    // microphone event is latched, or a key of 0xEFF was newly pressed.
    static bool InputInterruptsEngine();
    // The stage step of a frame of that many seconds: whole ms, at most 100.
    static int FrameStepMs(float seconds);

    // Test hook: told "interrupt", "lock sound" or "stage" as the input
    // handler does each.
    static std::function<void(const char*)> sInputProbe;
};
