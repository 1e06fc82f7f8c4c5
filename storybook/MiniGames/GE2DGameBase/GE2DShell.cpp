/*
 * Hosts one world game from entry to exit. Entering makes the world, loads its level, runs the
 * script to its first wait and then opens the HUD; each update resumes the script before stepping
 * the world. The shell owns both world and script, and publishes the world in g_MiniGameWorld for
 * script access. A resumed script may destroy the shell, so update checks sValid before it touches
 * a member again.
 */
#include "MiniGames/GE2DGameBase/GE2DShell.h"

#include "GEBase/trace.h"
#include "GeneralLibrary/InputSystem/InputMessage.h"
#include "IStage/ISCore.h"
#include "IStage/ISSceneInitData.h"
#include "IStage/IStageModule.h"
#include "MiniGames/GE2DGameBase/GE2DGameBaseWorld.h"
#include "MiniGames/MiniGameFactory.h"
#include "MiniGames/ScriptGame.h"
#include "ScriptManager/ScriptApi.h"

#include <algorithm>

const float GE2DShell::kMaxStep = 0.02f;
bool GE2DShell::sValid = false;

namespace {

// The longest frame the world is stepped for: a longer time (a clock that
// jumped) is cut to it, so that the steps end for any time given.
const float kLongestFrame = 1.0f;

IMiniGameBase* Create(const IMiniGameBase::ParamMap& params, void*) { return new GE2DShell(params); }

// Registers the creator during static initialisation; the comma drops the call's result and leaves
// true.
const bool sBound = (MiniGameFactory::bindCreator(MiniGameFactory::Creator_GE2D, &Create), true);

} // namespace

// The flag is shared by all shells, so it is only meaningful with one shell at a time.
GE2DShell::GE2DShell(const ParamMap& params) : IMiniGameBase(params) { sValid = true; }

GE2DShell::~GE2DShell()
{
    destoryWorld();
    sValid = false;
}

int GE2DShell::enter()
{
    if (!createWorld())
        return -1;
    const char* const keys[] = {"HudPath", "Hud", "HudSkin", "HudSkin2"};
    for (int i = 0; i < 4; ++i)
        mHudNames[i] = getParam(keys[i]);
    ISSceneInitData hud;
    ISSceneInitDataInit(&hud, mHudNames[0].c_str(), mHudNames[1].c_str(), mHudNames[2].c_str(),
                        mHudNames[3].c_str(), 0, -1, -1);
    ISCore_NavigateForward(IStage::NavID_MiniGame_HUD, &hud);
    return 0;
}

int GE2DShell::pause()
{
    if (mWorld)
        mWorld->pause();
    return 0;
}

int GE2DShell::resume()
{
    if (mWorld)
        mWorld->resume();
    return 0;
}

bool GE2DShell::isPaused() { return mWorld && mWorld->isPaused(); }

bool GE2DShell::createWorld()
{
    destoryWorld();
    std::string gefPath = getParam("GefPath");
    std::string gefFile = getParam("GefFile");
    const std::string gameName = getParam("GameName");
    std::string script;
    hasParam("Script", &script);

    // Checked before anything is made: a world without its folders would
    // load another game's files.
    if (!GE2DGameBaseWorld::initResourcePath(gefFile, gefPath))
        return false;

    rflx::_Class* worldClass = *GE2DGameBaseWorld::_class();
    rflx::_Class* klass = rflx::findClass(gameName.c_str());
    if (klass && worldClass) {
        rflx::RflxObject* made = nullptr;
        if (rflx::createObject(klass, &made) == rflx::ec_ok && made) {
            // The name may belong to a class that is no world. Such an object fails this test and
            // is destroyed, and the plain world below takes its place; the cast relies on the
            // test.
            if (rflx::isInstanceOf(made, klass) && rflx::isInstanceOf(made, worldClass))
                mWorld = static_cast<GE2DGameBaseWorld*>(made);
            else
                rflx::destroyObject(made);
        }
    }
    if (!mWorld) {
        TRACE_ALWAYS("GE2DShell: create game world[%s] failed!", gameName.c_str());
        mWorld = new GE2DGameBaseWorld;
    }
    // Published before the level loads and the script starts, so that code run by either can
    // already find the world.
    g_MiniGameWorld = mWorld;
    mWorld->loadGame(gefFile + ".xml", gefFile + ".wmp");
    killScript(mScript);
    // The script runs to its first wait inside this call, so the level has to be loaded by now.
    // The world gets the handle only afterwards.
    mScript = runScript(script.c_str());
    mWorld->setScriptHandle(mScript);
    return true;
}

void GE2DShell::destoryWorld()
{
    if (!mWorld)
        return;
    mWorld->exit();
    if (g_MiniGameWorld == mWorld)
        g_MiniGameWorld = nullptr;
    GE2DGameBaseWorld* world = mWorld;
    // Cleared before the object is destroyed, so that code reached from its destructor finds no
    // world here.
    mWorld = nullptr;
    rflx::destroyObject(world);
}

crim::_CMScript* GE2DShell::runScript(const char* path)
{
    if (!path || !*path)
        return nullptr;
    crim::_CMScript* script = crim::cmCreateThread();
    const std::string source = path;
    // The compiled file wins when both exist: for "climb.lua", "climb.luac" is tried first.
    const std::string compiled = source + "c";
    const char* file = nullptr;
    if (sbs::IsScriptFile(compiled)) {
        file = compiled.c_str();
    } else if (sbs::IsScriptFile(source)) {
        file = source.c_str();
    } else {
        TRACE_ALWAYS("Script File %s not found!\n", path);
        crim::cmClose(script);
        return nullptr;
    }
    if (crim::cmRunFile(file, nullptr, script, nullptr, crim::cmOnError, crim::cmOnError, nullptr) != 0) {
        // The coroutine was made before the file was looked up, so each failing path has to close
        // it.
        crim::cmClose(script);
        return nullptr;
    }
    return script;
}

void GE2DShell::killScript(crim::_CMScript*& script)
{
    if (!script)
        return;
    crim::cmClose(script);
    script = nullptr;
}

int GE2DShell::update(float dt)
{
    // A time below 0, or not a number, steps nothing.
    dt = dt > 0 ? std::min(dt, kLongestFrame) : 0.0f;
    if (mScript) {
        // Noted before the resume, because the script may destroy the world along with the shell.
        const bool wasExited = !mWorld || mWorld->isExited();
        // Out of the shell while it runs: an "exit" the script reaches must
        // not close the coroutine that is running.
        crim::_CMScript* script = mScript;
        mScript = nullptr;
        // The time is cut to whole milliseconds: 0.0166 seconds are passed as 16.
        crim::cmRunScript(script, static_cast<int>(dt * 1000.0f));
        // From here to the return only locals and statics may be used, since the members are gone.
        // The coroutine is closed here because the shell no longer held it when it was destroyed.
        if (!sValid) {
            // The script ended the mini-game scene, and this shell with it.
            if (!wasExited)
                ISCore_NavigateBack(IStage::NavID_MiniGame_HUD);
            crim::cmClose(script);
            return 0;
        }
        mScript = script;
        // A script that has run to its end closes the game: the HUD is left and the world exits. A
        // game without a script does not end this way.
        if (crim::cmIsDead(script)) {
            if (mWorld && !mWorld->isExited()) {
                ISCore_NavigateBack(IStage::NavID_MiniGame_HUD);
                mWorld->exit();
            }
            return 0;
        }
    }
    if (!mWorld)
        return 0;
    float remaining = dt;
    // A frame of 0.05 seconds gives two steps of 0.02 and a last one of about 0.01.
    while (remaining > kMaxStep) {
        mWorld->update(kMaxStep);
        remaining -= kMaxStep;
    }
    // Runs even when nothing remains, so the world is updated at least once a frame, if need be
    // with a time of 0.
    mWorld->update(remaining);
    return 0;
}

int GE2DShell::render()
{
    // endRender is called only for a frame that beginRender opened.
    if (!mWorld || !mWorld->beginRender())
        return -1;
    mWorld->render();
    mWorld->endRender();
    return 0;
}

bool GE2DShell::isMiniGameOver() { return !mWorld || mWorld->isExited(); }

void GE2DShell::passInput(uint32_t type, uint32_t value)
{
    if (!mWorld)
        return;
    InputMessage input;
    input.type = type;
    input.value = value;
    mWorld->InputMsgHandler(input);
}

int GE2DShell::keyDown(KeyEventArgs& args)
{
    passInput(IMT_KeyPressed, args.keyCode);
    return 0;
}

int GE2DShell::mouseDown(MouseEventArgs& args)
{
    IMiniGameBase::mouseDown(args);
    passInput(IMT_TouchDown, 0);
    return 0;
}

int GE2DShell::mouseMove(MouseEventArgs&)
{
    passInput(IMT_Drag, 0);
    return 0;
}

int GE2DShell::mouseUp(MouseEventArgs&)
{
    passInput(IMT_TouchUp, 0);
    return 0;
}

int GE2DShell::exit()
{
    // Does nothing when the running script itself led here, as update has then taken the coroutine
    // out of mScript.
    killScript(mScript);
    if (mWorld) {
        mWorld->releaseMap();
        mWorld->releaseLevel();
        destoryWorld();
    }
    return 0;
}
