#include "ZuziDor/LogoScene.h"

#include "BaseFramework/AppGameManager.h"
#include "BaseFramework/IGameState.h"
#include "GEBase/File.h"
#include "GEBase/tthread.h"
#include "GERender/GLPort.h"
#include "GeneralLibrary/InputSystem/InputMessage.h"
#include "IStage/ISStageContext.h"
#include "Platform/Quorvel/EgApp.h"
#include "xui/Core/XuiRender_GL.h"
#include "xui/Core/XuiTexture.h"

tthread::thread* GBootThread = nullptr;
int LogoScene::sInstanceCount = 0;
bool LogoScene::sLogoShown = false;

namespace {

bool gCanShowTitleScene = true;

// Runs on the boot thread (or on the main thread when there is no logo).
void _loadResource(void*)
{
    if (EgApp* app = GetTheApp())
        app->initDevice();
    ISCore_Init_ZuziDorWithoutGL(nullptr);
}

} // namespace

// The boot thread counts as running until its function has returned; a
// thread that could not start never runs.
bool isBootRunning() { return GBootThread && GBootThread->joinable(); }

void (*LogoScene::sBootFunction)(void*) = _loadResource;

bool canShowTitleScene() { return gCanShowTitleScene; }

LogoScene::LogoScene(const char* imagePath, IGameState* state) : mGameState(state)
{
    Xui::XuiLoadTexture(nullptr, imagePath, &mTexture, 0);
    if (++sInstanceCount == 1) {
        File::enableFileNameCheck(false);
        GBootThread = new tthread::thread(sBootFunction, nullptr);
        gCanShowTitleScene = false;
        appSetRenderCallback(nullptr);
    }
}

LogoScene::~LogoScene()
{
    if (--sInstanceCount == 0 && GBootThread) {
        GBootThread->join();
        delete GBootThread;
        GBootThread = nullptr;
        File::enableFileNameCheck(true);
    }
    if (sInstanceCount == 0)
        sLogoShown = false;
    Xui::XuiReleaseTexture(mTexture);
}

// A finished boot takes the logos away at the end of a hold (the transition
// out pops them all). Popping all here instead would be undone when this
// transition ends (the scene turns active) and leave the screen black for
// the logo's time; so the first logo fades in and holds even after a boot
// quicker than its first frame, and a later logo that finds the boot done
// before it began leaves at its first update without showing.
bool LogoScene::OnProcessTransitionIn(float dt)
{
    if (!mTexture)
        return true;
    if (sLogoShown && mTimer >= mFadeInTime && !isBootRunning()) {
        mTimer = -1.0f;
        return true;
    }
    mAlpha = 1.0f - mTimer / mFadeInTime;
    mTimer -= dt;
    if (mTimer > 0)
        return false;
    mAlpha = 1.0f;
    mTimer = mHoldTime;
    sLogoShown = true;
    return true;
}

bool LogoScene::OnUpdate(float dt)
{
    mTimer -= dt;
    if (mTimer < 0 || !mTexture) {
        mTimer = mFadeOutTime;
        return false;
    }
    return true;
}

bool LogoScene::OnProcessTransitionOut(float dt)
{
    if (!isBootRunning()) {
        mGameState->PopAll(nullptr);
        return true;
    }
    if (!mTexture)
        return true;
    mAlpha = mTimer / mFadeOutTime;
    mTimer -= dt;
    if (mTimer > 0)
        return false;
    mAlpha = 0.0f;
    return true;
}

bool LogoScene::InputMsgHandler(const InputMessage& message)
{
    if ((message.type == IMT_KeyPressed || message.type == IMT_TouchDown) && mGameState->PopScene(this, nullptr))
        mTimer = mFadeOutTime;
    return true;
}

bool LogoScene::OnRender()
{
    if (!mTexture && !isBootRunning())
        return true;
    RH_ClearScreen();
    RH_Set2DMode(0, 0, GScreenWidth, GScreenHeight);
    GLPort::tglPushMulAlpha(mAlpha);
    if (mTexture)
        Xui::XuiDrawTexture(float(GScreenWidth), float(GScreenHeight), mTexture, Xui::XUI_SIZE_FIT_CENTRE, 0);
    GLPort::tglPopAlpha();
    return true;
}
