// The host of the world games: the mini-game made for every "GE2D" game. It
// creates the game's world by class name, loads its level and map from the
// game's folder, runs its Lua script, opens its HUD, and each frame resumes
// the script and steps the world in small fixed steps.
#pragma once
#include "MiniGames/IMiniGameBase.h"

#include <string>

namespace crim {
struct _CMScript;
}

class GE2DShell : public IMiniGameBase {
public:
    explicit GE2DShell(const ParamMap& params);
    ~GE2DShell() override;

    int enter() override;
    int exit() override;
    int render() override;
    // Resumes the script once with the frame in whole milliseconds, then
    // steps the world in steps of at most kMaxStep seconds; a frame is taken
    // as at most a second long.
    int update(float dt) override;
    bool isMiniGameOver() override;
    // The world's paused flag: while it is set the world's step returns at
    // once, the script still runs and the world is still drawn.
    int pause() override;
    int resume() override;
    bool isPaused() override;
    int halt() override { return 0; }
    int keyDown(KeyEventArgs& args) override;
    int mouseDown(MouseEventArgs& args) override;
    int mouseMove(MouseEventArgs& args) override;
    int mouseUp(MouseEventArgs& args) override;
    GE2DGameBaseWorld* getWorld() override { return mWorld; }

    // Makes the world named by "GameName" (a plain world when that is no
    // world class), loads the level and starts the script; false, with no
    // world, when the game's folder does not fit the resource paths.
    bool createWorld();
    void destoryWorld();
    // The script as a coroutine that has run to its first wait; null without
    // one or when it did not start.
    crim::_CMScript* runScript(const char* path);
    static void killScript(crim::_CMScript*& script);

    crim::_CMScript* getScript() const { return mScript; }

    static const float kMaxStep;
    // True while a shell exists: a script call may end the mini-game scene,
    // and with it the shell, while the shell resumes the script.
    static bool sValid;

private:
    void passInput(uint32_t type, uint32_t value);

    GE2DGameBaseWorld* mWorld = nullptr;
    crim::_CMScript* mScript = nullptr;
    // The HUD scene's names, kept for as long as the navigation may read them.
    std::string mHudNames[4];
};
