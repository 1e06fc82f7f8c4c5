#include "MiniGames/ScriptGame.h"

#include <strings.h>

#include <filesystem>
#include <system_error>

#include "GEBase/File.h"
#include "GEBase/trace.h"
#include "GERender/TextureSettingsGuard.h"
#include "IStage/ISCore.h"
#include "IStage/ISEvent.h"
#include "IStage/ISObjectCast.h"
#include "IStage/ISSceneInitData.h"
#include "IStage/ISTouchAnimation.h"
#include "IStage/IStageModule.h"
#include "ScriptManager/ScriptApi.h"
#include "ScriptManager/lua_tinker.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Class/XuiDragableItemClass.h"

namespace sbs {

namespace {

void PushEvent(ISEventType type, _XUIOBJ* sender, _XUIOBJ* receiver)
{
    ISEvent event;
    event.mType = type;
    event.mSender = sender;
    event.mReceiver = receiver;
    ISEQueue_Push(&event);
}

}  // namespace

bool IsScriptFile(const std::string& path)
{
    std::error_code error;
    return File::isFileExist(path.c_str()) && !std::filesystem::is_directory(path, error);
}

bool IsExitControl(_XUIOBJ* control)
{
    const char* id = nullptr;
    if (!control || XUI_FAILED(XuiElementGetId(control, &id)) || !id)
        return false;
    return strcasecmp(id, "Exit") == 0 || strcasecmp(id, "Quit") == 0;
}

ScriptGame::ScriptGame(const ParamMap& params, void*) : IMiniGameBase(params) {}

// A game torn down without its exit still lets its coroutine go.
ScriptGame::~ScriptGame()
{
    if (mDestroyedWhileRunning)
        *mDestroyedWhileRunning = true;
    exit();
}

const std::string& ScriptGame::param(const char* key) { return mParams[key]; }

int ScriptGame::enter()
{
    // A script that does not compile would start as an empty coroutine and
    // end the game at its first update: the game does not start at all, as
    // a game that cannot load, and leaves no HUD behind.
    if (!param("Script").empty() && !scriptCompiles()) {
        mOver = true;
        return -1;
    }
    {
        // The HUD's textures load with the settings of the HUD layer; the
        // game's own stay as they were.
        TextureSettingsGuard textures;
        ISSceneInitData hud;
        ISSceneInitDataInit(&hud, param("HudPath").c_str(), param("Hud").c_str(), param("HudSkin").c_str(),
                            param("HudSkin2").c_str(), 0, -1, -1);
        ISCore_NavigateForward(IStage::NavID_MiniGame_HUD, &hud);
    }
    mHudScene = ISCore_CurrentScene(IStage::NavID_MiniGame_HUD);
    if (!param("Script").empty())
        startScript();
    return 0;
}

const char* ScriptGame::scriptFile()
{
    const std::string& source = param("Script");
    mCompiledFile = source + "c";
    if (IsScriptFile(mCompiledFile))
        return mCompiledFile.c_str();
    return IsScriptFile(source) ? source.c_str() : nullptr;
}

bool ScriptGame::scriptCompiles()
{
    const char* file = scriptFile();
    lua_State* L = crim::_internal::_current_lua_context();
    // A missing file is the start's to report.
    if (!file || !L)
        return true;
    const int loaded = lua_tinker::loadfile(L, file);
    if (loaded != 0) {
        const char* error = lua_tostring(L, -1);
        TRACE_ALWAYS("MiniGames/ScriptGame: script %s does not compile: %s", file, error ? error : "no message");
    }
    lua_pop(L, 1);
    return loaded == 0;
}

void ScriptGame::startScript()
{
    mScript = crim::cmCreateThread();
    const char* file = scriptFile();
    if (!file) {
        TraceCategoryGuard category(kTraceCategoryAll);
        trace("MiniGames/ScriptGame", __LINE__, false, false, false, "Script File %s not found!\n",
              param("Script").c_str());
    }
    if (file && crim::cmRunFile(file, nullptr, mScript, nullptr, crim::cmOnError, crim::cmOnError, nullptr) != 0) {
        crim::cmClose(mScript);
        mScript = nullptr;
    }
}

int ScriptGame::exit()
{
    crim::cmClose(mScript);
    mScript = nullptr;
    return 0;
}

int ScriptGame::render() { return 0; }

int ScriptGame::update(float seconds)
{
    if (mScript && (!mOver || resumesWhenOver())) {
        // A script that leaves its game (the stage clears the game's layer)
        // destroys this game inside the run: the coroutine is kept out of the
        // game meanwhile, so that the game's end does not close it while it
        // runs, and nothing of the game is touched after such a run.
        crim::_CMScript* script = mScript;
        mScript = nullptr;
        bool destroyed = false;
        mDestroyedWhileRunning = &destroyed;
        crim::cmRunScript(script, static_cast<int>(seconds * 1000));
        if (destroyed) {
            crim::cmClose(script);
            return 0;
        }
        mDestroyedWhileRunning = nullptr;
        mScript = script;
        if (crim::cmIsDead(mScript))
            mOver = true;
    }
    if (mOver && mHudScene)
        ISCore_NavigateBack(IStage::NavID_MiniGame_HUD);
    return 0;
}

bool ScriptGame::isMiniGameOver() { return mOver; }

int ScriptGame::onDragDrop(XUIMessageDragDrop* drop, int&)
{
    if (drop)
        PushEvent(Event_DragDrop, drop->hItem, drop->hContainer);
    return 0;
}

int ScriptGame::onNotifyPress(_XUIOBJ* source, int& handled)
{
    handled = 1;
    if (IsExitControl(source) && onExitPress())
        return 0;
    const bool touchAnimation = IStage::ISObjectCast<IStage::ISTouchAnimation>(source) != nullptr;
    PushEvent(touchAnimation ? Event_AnimTouch : Event_NotifyPress, source, nullptr);
    return 0;
}

int ScriptGame::onNotifyPressRelease(_XUIOBJ* source, int& handled)
{
    handled = 1;
    if (IsExitControl(source))
        mOver = true;
    else
        PushEvent(Event_NotifyPressRelease, source, nullptr);
    return 0;
}

int ScriptGame::onTimelineEnd(_XUIOBJ*, int&) { return 0; }

int ScriptGame::onNotifyTimelineStateChanged(ISTimelineStateChanged*, int& handled)
{
    handled = 1;
    return 0;
}

}  // namespace sbs
