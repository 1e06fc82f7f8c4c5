/*
 * Ties the book to the application framework. CreateApp hands out the application object, whose
 * constructor calls appInitHook to register the callbacks. Enter loads the profile and launches
 * the game state; Render draws the splash until the first logo scene, or a load without logos,
 * takes it away. Power, suspend and resume events may come while the boot thread still runs, so
 * those callbacks ask engineBusy before they touch the engine. Exit finishes the state before it
 * shuts the stage down.
 */
#include "ZuziDor/ZuziDor.h"

#include "BaseFramework/AppGameManager.h"
#include "GEBase/File.h"
#include "GEBase/Math/Mat4x4MulGcCacheManager.h"
#include "GEBase/trace.h"
#include "GERender/GLPort.h"
#include "IStage/ISAchievement.h"
#include "IStage/ISCore.h"
#include "IStage/ISStageContext.h"
#include "Platform/Quorvel/EgApp.h"
#include "Tomora/QzEngine.h"
#include "UserProfile/PlayerProfile.h"
#include "ZuziDor/LogoScene.h"
#include "ZuziDor/ZuziDorConfig.h"
#include "ZuziDor/ZuziDorGameState.h"
#include "xui/Core/XuiRender_GL.h"
#include "xui/Core/XuiTexture.h"

#include <cstdio>

namespace {

const char kSplashPath[] = "Data/Logo_Screen/bg1.udi";

// The splash texture, loaded by the first Render and released by Exit.
Xui::XuiTexture* pTexture = nullptr;
// The title's game state, made by Enter and deleted by Exit.
ZuziDorGameState* g_pGameStates = nullptr;

// The device may report power and suspension while the boot thread is still
// starting the engine; the engine is not touched then.
bool engineBusy(const char* what)
{
    // The event is dropped, not queued: nothing repeats it once the load is done.
    if (!isBootRunning())
        return false;
    TRACE_ALWAYS("ZuziDor::%s: the book is still loading, ignored", what);
    return true;
}

} // namespace

void appInitHook()
{
    appSetEnterCallback(ZuziDor::Enter);
    appSetExitCallback(ZuziDor::Exit);
    appSetUpdateCallback(ZuziDor::Update);
    appSetRenderCallback(ZuziDor::Render);
    appSetMsgHandleCallback(ZuziDor::MsgHandle);
    appSetErrorCallback(ZuziDor::Error);
    appSetResizeCallback(ZuziDor::Resize);
    appPowerLowCallback(ZuziDor::PowerLow);
    appSuspendCallback(ZuziDor::SuspendApp);
    appResumeCallback(ZuziDor::ResumeApp);
}

namespace ZuziDor {

long Enter()
{
    // The profile is read before the state starts, as the book scene takes its read mode and
    // recording setting from it.
    GetTitleArchiver()->load();
    g_pGameStates = new ZuziDorGameState();
    ISCore_Init_Context(nullptr);
    appGet()->LaunchGameState(g_pGameStates);
    unsigned traceLevel = 0;
    if (ZuziDorConfig::GetParam(traceLevel, "Debug.TraceLevel"))
        setTraceLevel(traceLevel);
    // The matrix-product cache stays off whatever the configuration says.
    bool matCache = true;
    ZuziDorConfig::GetParam(matCache, "Debug.MatCacheEnable");
    Mat4x4MulGcCacheManager::instance().setEnabled(matCache);
    Mat4x4MulGcCacheManager::instance().setEnabled(false);
    ISCore_CreateLogging();
    ISCore_LogTitleStart();
    return 0;
}

long Exit()
{
    // Ends a state that was entered but not yet exited, so it must come before the delete below.
    // The pointer is null when Enter has not run.
    if (g_pGameStates)
        g_pGameStates->FinishExit();
    Xui::XuiReleaseTexture(pTexture);
    pTexture = nullptr;
    ISCore_LogTitleExit();
    ISCore_DestroyLogging();
    ISCore_Uninit();
    delete g_pGameStates;
    g_pGameStates = nullptr;
    return 0;
}

long Update(const float&) { return 0; }

long Render()
{
    // While the pointer is null, each call tries the load again.
    if (!pTexture)
        Xui::XuiLoadTexture(nullptr, kSplashPath, &pTexture, 0);
    if (!pTexture || !canShowTitleScene())
        return 0;
    printf("---------ShowTitleScene.\n");
    RH_Set2DMode(0, 0, GScreenWidth, GScreenHeight);
    GLPort::tglPushMulAlpha(1.0f);
    Xui::XuiDrawTexture(float(GScreenWidth), float(GScreenHeight), pTexture, Xui::XUI_SIZE_FIT_CENTRE, 0);
    GLPort::tglPopAlpha();
    GLPort::tglSwapBuffers();
    return 0;
}

long MsgHandle(const InputMessage&) { return 0; }

long Error(const char*, bool) { return 0; }

// The first two numbers are not used.
long Resize(int, int, int width, int height) { return ISCore_Resize(width, height); }

long PowerLow()
{
    if (!engineBusy("PowerLow"))
        ISCore_SaveAll();
    return 0;
}

long SuspendApp()
{
    if (!engineBusy("SuspendApp"))
        Tomora::QzEngine::instance().mSuspended = true;
    return 0;
}

long ResumeApp()
{
    if (engineBusy("ResumeApp"))
        return 0;
    Tomora::QzEngine& engine = Tomora::QzEngine::instance();
    if (!engine.mSuspended)
        return 0;
    // The title was left for a voice recording: the recording earns the
    // achievement once it is there.
    const std::string recording = engine.getCurrentKidVoiceFullPath();
    // Clearing the flag keeps the next plain resume from asking for the achievement again. Without
    // the file it stays set, and a later resume looks once more.
    if (File::isFileExist(recording.c_str())) {
        ISCore_CheckAchievement(EAT_TitleResumed, "");
        engine.mSuspended = false;
    }
    return 0;
}

} // namespace ZuziDor

// C linkage and default visibility export the entry under its plain name, so that it can be looked
// up by that name. The shared pointer owns the application object.
extern "C" __attribute__((visibility("default"))) boost::shared_ptr<Quorvel::Selk::CAppInterface>
CreateApp(void* param)
{
    return boost::shared_ptr<Quorvel::Selk::CAppInterface>(new EgApp(param));
}
