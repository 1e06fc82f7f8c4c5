// The common part of the mini-games whose rules live in a Lua script: the
// game opens its HUD on the mini-game HUD layer, runs the script as a
// coroutine and turns the player's presses and drops into stage script
// events for it; it is over when the script ends or an exit button is
// released.
#pragma once
#include "MiniGames/IMiniGameBase.h"

struct _XUIOBJ;

namespace crim {
struct _CMScript;
}

namespace sbs {

class ScriptGame : public IMiniGameBase {
public:
    ScriptGame(const ParamMap& params, void* outer);
    ~ScriptGame() override;

    int enter() override;
    int exit() override;
    int render() override;
    int update(float seconds) override;
    bool isMiniGameOver() override;
    int onDragDrop(XUIMessageDragDrop* drop, int& handled) override;
    int onNotifyPress(_XUIOBJ* source, int& handled) override;
    int onNotifyPressRelease(_XUIOBJ* source, int& handled) override;
    int onTimelineEnd(_XUIOBJ* timelineOwner, int& handled) override;
    int onNotifyTimelineStateChanged(ISTimelineStateChanged* changed, int& handled) override;

    _XUIOBJ* hudScene() const { return mHudScene; }
    crim::_CMScript* script() const { return mScript; }

protected:
    // Whether the script is resumed once the game is over.
    virtual bool resumesWhenOver() const = 0;
    // A press on an exit button: true when the game answered it itself (no
    // event is pushed then).
    virtual bool onExitPress() = 0;

private:
    // The map's value, the key added with an empty value when it is absent.
    const std::string& param(const char* key);
    // The file to run: the compiled "Script" file when there is one, else
    // the file itself; null when neither exists.
    const char* scriptFile();
    // False, with the compiler's message traced, when the file to run does
    // not compile.
    bool scriptCompiles();
    // Starts the "Script" file as the game's coroutine, the compiled file
    // first; without a file the coroutine stays empty and ends at its first
    // run.
    void startScript();

    // The current scene of the HUD layer once the HUD was opened.
    _XUIOBJ* mHudScene = nullptr;
    // The game's coroutine, owned.
    crim::_CMScript* mScript = nullptr;
    bool mOver = false;
    // Keeps the compiled file's name that scriptFile may give.
    std::string mCompiledFile;
    // While the script runs: set when the game is destroyed by its script.
    bool* mDestroyedWhileRunning = nullptr;
};

// A script to run: a file that exists and is no folder (an absent "Script"
// of a book's game names its bare folder).
bool IsScriptFile(const std::string& path);

// Whether the control's id is "Exit" or "Quit", in any letter case.
bool IsExitControl(_XUIOBJ* control);

}  // namespace sbs
