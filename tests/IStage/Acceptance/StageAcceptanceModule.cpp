// The stage acceptance module: an application module that the host loads in
// place of the title. It boots the application framework like the title
// does, loads the player's progress, starts the stage in its three steps
// (printing "stage: <step> 0x<result>"), reports the book's image list and
// caches the first spread's images, runs one stage frame and renders the
// stage every application frame, opens a message box on the popup layer at
// frame 10 or the frame SB_STAGE_MESSAGE_BOX_FRAME names (printing
// "stage: ISUI_MessageBox 0x<result>"), hands the device input to the
// stage's input gate, and saves all progress and shuts the stage down on
// exit. Like the book shell it writes the title-start record once the stage
// has started and the title-exit record before the stage shuts down. The
// title's own scripts do the rest: the sample's click and bell.
#include <GLES/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "BaseFramework/AppGameManager.h"
#include "GERender/TilingTexture.h"
#include "GeneralLibrary/InputSystem/InputMessage.h"
#include "IStage/ISBookImageList.h"
#include "IStage/ISCore.h"
#include "IStage/ISDialog.h"
#include "IStage/ISStageContext.h"
#include "Platform/Quorvel/EgApp.h"
#include "Tomora/QzEngine.h"
#include "UserProfile/PlayerProfile.h"
#include "ZuziDor/ZuziDor.h"

namespace stageacceptance {

// The book scene caps its step before the stage caps it again at 300 ms.
constexpr int kBookSceneMaxStep = 100;

// The frame that opens the message box; SB_STAGE_MESSAGE_BOX_FRAME names
// another one, and 0 leaves the box shut (the box is modal: while it is up,
// the HUD under it takes no touch).
int MessageBoxFrame()
{
    const char* frame = getenv("SB_STAGE_MESSAGE_BOX_FRAME");
    return frame && *frame ? atoi(frame) : 10;
}

bool g_EngineStarted = false;
int g_Frame = 0;

void Report(const char* step, int result)
{
    printf("stage: %s 0x%08x\n", step, unsigned(result));
}

long Enter()
{
    // The title's boot does this from its first game state; here there is
    // none, so the device listeners start with the module.
    GetTheApp()->initDevice();
    GetTitleArchiver()->load();
    Report("ISCore_Init_Context", ISCore_Init_Context(nullptr));
    ISCore_CreateLogging();
    ISCore_LogTitleStart();
    Report("ISCore_Init_ZuziDorWithGL", ISCore_Init_ZuziDorWithGL());
    Report("ISCore_Init_ZuziDorWithoutGL", ISCore_Init_ZuziDorWithoutGL(nullptr));
    g_EngineStarted = true;
    // The start-up loaded the list; loading it again gives the same answer.
    printf("stage: image list %d\n", ISCore_LoadBookImageList());
    printf("stage: cached images %d\n", ISCore_CacheSpreadImages(0));
    return 0;
}

long Exit()
{
    Report("ISCore_SaveAll", ISCore_SaveAll());
    // As the title's top state does on exit: the cached images go before the
    // tiled-image database.
    ISCore_LogTitleExit();
    ISCore_DestroyLogging();
    ISCore_UncacheSpreadImages();
    Tix_UnloadDataBase();
    ISCore_Uninit();
    if (g_EngineStarted) {
        Tomora::QzEngine::shutDown();
        g_EngineStarted = false;
    }
    return 0;
}

long Update(const float& dt)
{
    static const int messageBoxFrame = MessageBoxFrame();
    if (++g_Frame == messageBoxFrame) {
        const char* captions[] = {"Yes", "No"};
        Report("ISUI_MessageBox", ISUI_MessageBox("Hello", "Yes or no?", 2, captions));
    }
    ISCore_RunFrame(std::min(int(dt * 1000.0f + 0.5f), kBookSceneMaxStep));
    return 0;
}

long Render()
{
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    return ISCore_Render();
}

long MsgHandle(const InputMessage& input)
{
    ISInput_Process(&input);
    return 0;
}

long Nothing() { return 0; }
long NoError(const char*, bool) { return 0; }
long NoResize(int, int, int, int) { return 0; }

}  // namespace stageacceptance

// This module is its own application: it registers its callbacks in place of
// the book's.
void appInitHook()
{
    appSetEnterCallback(stageacceptance::Enter);
    appSetExitCallback(stageacceptance::Exit);
    appSetUpdateCallback(stageacceptance::Update);
    appSetRenderCallback(stageacceptance::Render);
    appSetMsgHandleCallback(stageacceptance::MsgHandle);
    appSetErrorCallback(stageacceptance::NoError);
    appSetResizeCallback(stageacceptance::NoResize);
    appPowerLowCallback(stageacceptance::Nothing);
    appSuspendCallback(stageacceptance::Nothing);
    appResumeCallback(stageacceptance::Nothing);
}

extern "C" __attribute__((visibility("default"))) boost::shared_ptr<Quorvel::Selk::CAppInterface>
CreateApp(void* param)
{
    return boost::shared_ptr<Quorvel::Selk::CAppInterface>(new EgApp(param));
}
