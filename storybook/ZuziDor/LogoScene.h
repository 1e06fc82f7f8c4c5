// The logo scenes shown while the title starts, and the boot thread that
// loads the book meanwhile: the first logo scene starts the thread, the last
// one joins it.
#pragma once
#include "BaseFramework/IScene.h"

class IGameState;

namespace tthread {
class thread;
}
namespace Xui {
struct XuiTexture;
}

class LogoScene : public IScene {
public:
    // Loads the logo; the first logo scene of the run starts the boot thread
    // and stops the splash.
    LogoScene(const char* imagePath, IGameState* state);
    // The last logo scene waits for the boot thread.
    ~LogoScene() override;
    LogoScene(const LogoScene&) = delete;
    LogoScene& operator=(const LogoScene&) = delete;

    void EnterScene(RDataStreamShell&) override {}
    void ExitScene() override {}
    bool InputMsgHandler(const InputMessage& message) override;
    bool OnUpdate(float dt) override;
    bool OnRender() override;
    bool OnProcessTransitionIn(float dt) override;
    bool OnProcessTransitionOut(float dt) override;
    bool OnRenderTransitionIn() override { return OnRender(); }
    bool OnRenderTransitionOut() override { return OnRender(); }

    float GetAlpha() const { return mAlpha; }
    float GetTimer() const { return mTimer; }
    bool HasTexture() const { return mTexture != nullptr; }

    // Number of live logo scenes.
    static int sInstanceCount;
    // Whether a logo of the live ones has been shown in full.
    static bool sLogoShown;
    // The boot work: device services and the stage's start-up without
    // graphics. Tests put a function of their own here.
    static void (*sBootFunction)(void*);

private:
    float mFadeInTime = 1.0f;
    float mHoldTime = 2.0f;
    float mFadeOutTime = 1.0f;
    float mTimer = 1.0f;
    float mAlpha = 0.0f;
    Xui::XuiTexture* mTexture = nullptr;
    IGameState* mGameState;
};

// The boot thread; null when there is none.
extern tthread::thread* GBootThread;

// True until the first logo scene takes over the screen from the splash.
bool canShowTitleScene();
// True while the boot thread runs the book's start-up: the main thread leaves
// the engine alone until then.
bool isBootRunning();
