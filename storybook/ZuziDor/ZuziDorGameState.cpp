/*
 * Carries the title from its logos to the last save. OnEnterState pushes the logo scenes, whose
 * first one starts the boot thread, and then the book scene that waits beneath them. Once the
 * logos are gone, the book scene restores the saved settings, picks a start page and launches it;
 * from then on it passes frame time, drawing and input to the stage. OnExitState saves first and
 * then takes down book, stage and engine.
 */
#include "ZuziDor/ZuziDorGameState.h"

#include "BaseFramework/AppGameManager.h"
#include "GEBase/trace.h"
#include "GERender/GLPort.h"
#include "GERender/TilingTexture.h"
#include "GeneralLibrary/InputSystem/InputManager.h"
#include "GeneralLibrary/InputSystem/InputMessage.h"
#include "IStage/ISBookImageList.h"
#include "IStage/ISCore.h"
#include "IStage/ISEvent.h"
#include "IStage/ISRootPopupScene.h"
#include "IStage/ISSndSequencer.h"
#include "IStage/ISStageContext.h"
#include "Tomora/PageResource.h"
#include "Tomora/QzEngine.h"
#include "UserProfile/ArchiveMess.h"
#include "UserProfile/PlayerProfile.h"
#include "ZuziDor/LogoScene.h"
#include "ZuziDor/ZuziDorConfig.h"
#include "xui/Class/XuiVisualClass.h"
#include "xui/Core/XuiObject.h"
#include "xui/Core/XuiTexture.h"

#include <climits>
#include <cstdio>
#include <string>

std::function<void(const char*)> ZuziDorGameScene::sInputProbe;

namespace {

// The longest stage step the book scene hands on, in ms.
const int kMaxStepMs = 100;
// Keys whose press interrupts the engine.
const uint32_t kInterruptKeys = 0xEFF;
const char kLockSound[] = "All_All_All_Tutorial_TutorialLock";

// The test matters: calling an empty std::function throws.
void probe(const char* what)
{
    if (ZuziDorGameScene::sInputProbe)
        ZuziDorGameScene::sInputProbe(what);
}

// The spread is checked first, so pageNum is asked only about a spread that exists. The -1 that
// stands for no page fails here too.
bool validPage(const Tomora::QzEngine& engine, int spread, int page)
{
    return spread >= 0 && spread < engine.spreadNum() && page >= 0 && page < engine.pageNum(spread);
}

} // namespace

void ZuziDorGameState::OnEnterState()
{
    printf("ZuziDorGameState::OnEnterState\n");
    mEntered = true;
    ISCore_Init_ZuziDorWithGL();

    std::string book;
    ZuziDorConfig::GetParam(book, "Root.StartBook");
    std::string keys[6];
    // The title's own logos fill places 0 to 2 and the book's 3 to 5, so the title's are pushed
    // first. With book "Moon", keys[3] is "Book.Moon.Logo1".
    for (int i = 0; i < 3; ++i) {
        keys[i] = "Root.Logo" + std::to_string(i + 1);
        keys[i + 3] = "Book." + book + ".Logo" + std::to_string(i + 1);
    }
    int pushed = 0;
    for (const std::string& key : keys) {
        std::string image;
        if (!ZuziDorConfig::GetParam(image, key) || !Xui::XuiIsTextureExist(nullptr, image.c_str()))
            continue;
        LogoScene* logo = new LogoScene(image.c_str(), this);
        // A scene that was not taken still belongs to this function, which deletes it.
        if (PushScene(logo, RA_SuspendHide, true, nullptr, nullptr))
            ++pushed;
        else
            delete logo;
    }
    // With no logo on the stack the load runs right here, and the function returns only when it is
    // done. The splash callback is removed as well, which is otherwise the work of the first logo
    // scene.
    if (pushed == 0) {
        LogoScene::sBootFunction(nullptr);
        appSetRenderCallback(nullptr);
    }
    ZuziDorGameScene* scene = new ZuziDorGameScene();
    if (!PushScene(scene, RA_SuspendHide, true, nullptr, nullptr))
        delete scene;
}

void ZuziDorGameState::FinishExit()
{
    // OnExitState sets mExited, so an exit already made by the framework is not repeated; a state
    // never entered has nothing to undo.
    if (mEntered && !mExited)
        OnExitState();
}

void ZuziDorGameState::OnExitState()
{
    mExited = true;
    IGameState::OnExitState();
    // The save needs the book and the engine still in place; the engine goes last, as unloadBook
    // is called on its instance.
    ISCore_SaveAll();
    Tomora::QzEngine::instance().unloadBook();
    ISCore_Uninit();
    ISCore_UncacheSpreadImages();
    Tix_UnloadDataBase();
    Tomora::QzEngine::shutDown();
}

bool ZuziDorGameScene::ChooseStartPage(int& spread, int& page)
{
    Tomora::QzEngine& engine = Tomora::QzEngine::instance();
    // A source that yields nothing leaves -1, which validPage refuses, so the choice falls through
    // to the reading path.
    spread = page = -1;
    // With cheats on the configured start is not read, even when there is no usable cheat page.
    if (engine.mCheatPageEnabled) {
        BranchPath::_NodeInfo node;
        const Tomora::PageResource* cheat = engine.getCheatPage();
        if (cheat && engine.queryPageNode(node, cheat->bridgeIdOfPathing)) {
            spread = node.spreadIndex;
            page = node.pageIndex;
        }
    } else {
        // The configured page counts from 1.
        unsigned startSpread = 0, startPage = 1;
        // Spreads count from 0: StartSpread 2 with StartPage 3 gives spread 2, page 2. With
        // neither key set the result is spread 0, page 0.
        ZuziDorConfig::GetParam(startSpread, "Root.StartSpread");
        ZuziDorConfig::GetParam(startPage, "Root.StartPage");
        if (startSpread <= unsigned(INT_MAX))
            spread = int(startSpread);
        // A StartPage of 0 is caught before the subtraction, which would wrap round to the largest
        // unsigned value. Numbers too large for an int leave -1.
        if (startPage >= 1 && startPage - 1 <= unsigned(INT_MAX))
            page = int(startPage - 1);
    }
    if (validPage(engine, spread, page))
        return true;

    BranchPath::_NodeInfo first;
    if (engine.getFirstPageNode(first) && validPage(engine, first.spreadIndex, first.pageIndex)) {
        spread = first.spreadIndex;
        page = first.pageIndex;
        return true;
    }
    // No usable start and no reading path: the book's very first page.
    spread = page = -1;
    // When this fails too, the caller gets -1 for both.
    if (!validPage(engine, 0, 0)) {
        TRACE_ALWAYS("ZuziDorGameScene: the book has no page to start on");
        return false;
    }
    TRACE_ALWAYS("ZuziDorGameScene: no start page and no reading path, starting on spread 0, page 0");
    spread = page = 0;
    return true;
}

void ZuziDorGameScene::EnterScene(RDataStreamShell&)
{
    _XUIOBJ* visual = nullptr;
    if (XUI_SUCCEEDED(XuiVisualCreateInstance("ISMediaText_VD", nullptr, &visual)) && visual)
        XuiDestroyObject(visual);

    ArchiveMess* misc = GetTitleArchiver()->data_of<ArchiveMess>();
    // As unsigned, a negative mode becomes a huge number, so one test turns both -1 and 3 into 1.
    unsigned readMode = unsigned(misc->mSavedReadMode);
    if (readMode > 2)
        readMode = 1;
    // Any other stored value leaves the stage's recording setting alone.
    if (misc->mUserRecordEnable == 0 || misc->mUserRecordEnable == 1)
        ISCore_SetUserRecordEnable(misc->mUserRecordEnable);
    if (readMode == 0)
        ISCore_EnableReadToMe(1);

    int spread = -1, page = -1;
    if (!ChooseStartPage(spread, page))
        return;
    Tomora::QzEngine& engine = Tomora::QzEngine::instance();
    engine.markDestinationPage(spread, page, engine.getReadMode());
    engine.launchDestinationPage(nullptr);
}

int ZuziDorGameScene::FrameStepMs(float seconds)
{
    // A step of 0.0167 s gives 16, and 0.5 s gives 100. The limits are tested before the cast,
    // since converting a float outside the range of int is undefined; NaN fails both tests and
    // gives 0.
    const float ms = seconds * 1000.0f;
    // Truncated; a step outside 0..100 ms (or not a number) is held to the range.
    return ms >= float(kMaxStepMs) ? kMaxStepMs : (ms > 0 ? int(ms) : 0);
}

bool ZuziDorGameScene::OnUpdate(float seconds)
{
    ISCore_RunFrame(FrameStepMs(seconds));
    ISEQueue_Sweep();
    return true;
}

bool ZuziDorGameScene::OnRender()
{
    RH_Set2DMode(0, 0, GScreenWidth, GScreenHeight);
    ISCore_Render();
    return true;
}

bool ZuziDorGameScene::InputInterruptsEngine()
{
    InputManager& input = InputManager::instance();
    // The mask leaves out bit 0x100: that key alone gives 0x100 & 0xEFF = 0 and does not
    // interrupt.
    return input.getTouchScreen().isPointerHit() || (input.isMicrophoneEvent() && !input.isMicrophoneEventPending())
           || (input.getGamePad().getKeysPressed() & kInterruptKeys) != 0;
}

bool ZuziDorGameScene::InputMsgHandler(const InputMessage& message)
{
    if (ISInput_IsSkipOneFrame())
        return false;
    // Input is locked while a HUD action waits: the child hears so, and the
    // page does not react.
    if (message.type == IMT_AnyInput) {
        probe("lock sound");
        ISSnd_PlaySequenceUI(kLockSound, 0, 0);
        return true;
    }
    // This asks the devices, not the message, so any kind of message can interrupt while the
    // screen is touched. The engine takes a step of no time before the stage sees the input.
    if (InputInterruptsEngine()) {
        probe("interrupt");
        Tomora::QzEngine& engine = Tomora::QzEngine::instance();
        engine.interrupt();
        engine.step(0);
    }
    if (message.type == IMT_TouchDown)
        ISUI_UserInteractUICheck();
    probe("stage");
    ISInput_Process(&message);
    return true;
}
