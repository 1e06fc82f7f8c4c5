// Ready-made states for a mini-game's state machine: tutorial page,
// three-two-one count-down, the game with its music, outro, restart, exit back
// to the book and cut scene. Their pages are named frames of the HUD scene,
// the current scene of the mini-game HUD layer; only a game with a world
// leaves the tutorial, count-down and cut scene.
#pragma once
#include <string>

#include "GEBase/FSMMachine.h"

class IMiniGameBase;
class GE2DGameBaseWorld;

// What every state keeps: the game (not owned) and the game's world, taken
// when the state is made and again when it is entered.
class MiniGameStateBase : public FSMState {
protected:
    MiniGameStateBase(int id, IMiniGameBase* game);
    void enter() override;

    IMiniGameBase* mGame;
    GE2DGameBaseWorld* mWorld;
};

class MiniGameTutorialState : public MiniGameStateBase {
public:
    enum { kId = 2 };
    explicit MiniGameTutorialState(IMiniGameBase* game);
    void enter() override;
    void update(float seconds) override;
    int checkTransitions(float seconds) override;

private:
    static constexpr float kCountDownStart = 3.0f;
    float mCountDown = kCountDownStart;
};

class MiniGame321State : public MiniGameStateBase {
public:
    enum { kId = 3 };
    explicit MiniGame321State(IMiniGameBase* game);
    void enter() override;
    int checkTransitions(float seconds) override;
};

class MiniGameState : public MiniGameStateBase {
public:
    enum { kId = 4 };
    // Reads the music name from "BGM" of the configuration's current section.
    explicit MiniGameState(IMiniGameBase* game);
    void enter() override;
    void update(float seconds) override;
    int checkTransitions(float seconds) override;
    void exit() override;

private:
    std::string mMusic;
    int mNoMusic = 0;
};

class MiniGameOutroState : public MiniGameStateBase {
public:
    MiniGameOutroState(int id, IMiniGameBase* game);
    void enter() override;
    int checkTransitions(float seconds) override;
};

class MiniGameRestartState : public MiniGameStateBase {
public:
    enum { kId = 7 };
    explicit MiniGameRestartState(IMiniGameBase* game);
    void enter() override;
    int checkTransitions(float seconds) override;
    // Puts the configuration back on the stored path.
    void exit() override;

private:
    std::string mConfigPath;
};

class MiniGameExitState : public MiniGameStateBase {
public:
    MiniGameExitState(int id, IMiniGameBase* game);
    void enter() override;
    int checkTransitions(float seconds) override;
};

class MiniGameCutSceneState : public MiniGameStateBase {
public:
    enum { kId = 9 };
    explicit MiniGameCutSceneState(IMiniGameBase* game);
    void enter() override;
    void update(float seconds) override;
    int checkTransitions(float seconds) override;
};
