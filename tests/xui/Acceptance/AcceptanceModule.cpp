// The acceptance module: an application module that the host loads in place
// of the title. It boots the application framework like the title does,
// starts a UI module with the test classes, loads the skin and the acceptance
// scene of the title folder's "Data/UI/" (or the scene and skin named by
// SB_ACCEPTANCE_SCENE and SB_ACCEPTANCE_SKIN), runs one UI frame per
// application frame and routes the device input into the UI through the
// stage's module, which maps pointer positions into the canvas. The sound
// system runs as the engine's start-up starts it, so scenes' sound elements
// play.
#include <GLES/gl.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "AcceptanceClasses.h"
#include "BaseFramework/AppGameManager.h"
#include "GERender/RHI.h"
#include "GESound/GESoundAPI.h"
#include "GeneralLibrary/InputSystem/InputMessage.h"
#include "IStage/IStageModule.h"
#include "Platform/Quorvel/EgApp.h"
#include "Selk/AppManager.h"
#include "ZuziDor/ZuziDor.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XuiModule.h"
#include "xui/Core/XuiObject.h"

namespace acceptance {

const char kSkinFile[] = "Data/UI/AcceptanceSkin.xui";
const char kSceneFolder[] = "Data/UI/";
const char kSceneFile[] = "Acceptance.xui";

// The environment's choice, else the fallback.
std::string FromEnvironment(const char* name, const char* fallback)
{
    const char* value = getenv(name);
    return value && *value ? value : fallback;
}

// The stage's module with the test classes in place of the stage's: its
// input routing and pointer mapping are the ones under test.
class AcceptanceUi : public IStage::IStageModule {
public:
    XUIRESULT RegisterXuiClasses() override { return RegisterClasses(); }
    XUIRESULT UnregisterXuiClasses() override { return UnregisterClasses(); }
};

AcceptanceUi* g_Ui = nullptr;

// Screen pixels with the origin at the top left, as the UI draws.
void SetScreenProjection()
{
    float ortho[16] = {};
    ortho[0] = 2.0f / float(GScreenWidth);
    ortho[5] = -2.0f / float(GScreenHeight);
    ortho[10] = -1.0f;
    ortho[12] = -1.0f;
    ortho[13] = 1.0f;
    ortho[15] = 1.0f;
    RHI::SetMatrix(RHI::MM_Projection, ortho);
    RHI::SetMatrixIdentity(RHI::MM_View);
    RHI::SetMatrixIdentity(RHI::MM_World);
}

long Enter()
{
    // The title's boot does this from its first game state; here there is
    // none, so the device listeners start with the module.
    GetTheApp()->initDevice();
    printf("acceptance: sound %d\n", GESound::sndInit());
    g_Ui = new AcceptanceUi();
    XUIRESULT hr = g_Ui ? g_Ui->Init(nullptr) : XUI_E_OUTOFMEMORY;
    printf("acceptance: init 0x%08x\n", unsigned(hr));
    if (XUI_FAILED(hr))
        return hr;
    const std::string skinFile = FromEnvironment("SB_ACCEPTANCE_SKIN", kSkinFile);
    const std::string sceneFile = FromEnvironment("SB_ACCEPTANCE_SCENE", kSceneFile);
    hr = g_Ui->LoadSkin(skinFile.c_str(), nullptr);
    printf("acceptance: skin 0x%08x\n", unsigned(hr));
    _XUIOBJ* scene = nullptr;
    hr = g_Ui->LoadFirstScene(kSceneFolder, sceneFile.c_str(), nullptr, &scene, 253);
    printf("acceptance: scene 0x%08x\n", unsigned(hr));
    if (scene) {
        // The program that shows a scene loads its resources: the controls
        // create their visuals from the skin here.
        XUIMessage message;
        XuiMessage(&message, XM_INIT_RESOURCES);
        XuiBroadcastMessage(scene, &message);
    }
    if (!scene) {
        Quorvel::Selk::CAppManager::Instance().ReportStartFailure(std::string("first scene not created from ") +
                                                                  kSceneFolder + sceneFile);
        return XUI_FAILED(hr) ? hr : XUI_E_FAIL;
    }
    return 0;
}

long Exit()
{
    if (g_Ui) {
        g_Ui->Uninit();
        delete g_Ui;
        g_Ui = nullptr;
    }
    GESound::sndUnInit();
    return 0;
}

long Update(const float& dt)
{
    const int ms = int(dt * 1000.0f + 0.5f);
    if (g_Ui)
        g_Ui->RunFrame(ms);
    GESound::sndUpdate(float(ms));
    return 0;
}

long Render()
{
    if (!g_Ui)
        return 0;
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    SetScreenProjection();
    return g_Ui->Render();
}

long MsgHandle(const InputMessage& input)
{
    if (g_Ui)
        g_Ui->ProcessInput(&input);
    return 0;
}

long Nothing() { return 0; }
long NoError(const char*, bool) { return 0; }
long NoResize(int, int, int, int) { return 0; }

}  // namespace acceptance

// This module is its own application: it registers its callbacks in place of
// the book's.
void appInitHook()
{
    appSetEnterCallback(acceptance::Enter);
    appSetExitCallback(acceptance::Exit);
    appSetUpdateCallback(acceptance::Update);
    appSetRenderCallback(acceptance::Render);
    appSetMsgHandleCallback(acceptance::MsgHandle);
    appSetErrorCallback(acceptance::NoError);
    appSetResizeCallback(acceptance::NoResize);
    appPowerLowCallback(acceptance::Nothing);
    appSuspendCallback(acceptance::Nothing);
    appResumeCallback(acceptance::Nothing);
}

extern "C" __attribute__((visibility("default"))) boost::shared_ptr<Quorvel::Selk::CAppInterface>
CreateApp(void* param)
{
    return boost::shared_ptr<Quorvel::Selk::CAppInterface>(new EgApp(param));
}
