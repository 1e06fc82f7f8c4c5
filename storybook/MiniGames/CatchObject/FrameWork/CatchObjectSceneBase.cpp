/*
 * Runs the catch game's scene as a state machine driven by messages. The launch parameters open
 * the HUD and give the configuration path, which must be stored before OnBaseInitResources loads
 * it, creates the factory and starts the timer. Ended timelines, clicks and HUD codes then ask for
 * new states through ChangeGameState, and the timer updates the factory only while the state is
 * Running. Scene and factory share mItemList: the factory appends frames, and the scene pauses,
 * culls and destroys them.
 */
#include "MiniGames/CatchObject/FrameWork/CatchObjectSceneBase.h"

#include "GEBase/trace.h"
#include "IStage/ISCore.h"
#include "IStage/ISMiniGame.h"
#include "IStage/ISObjectCast.h"
#include "IStage/ISSndSequencer.h"
#include "IStage/IStageModule.h"
#include "MiniGames/CatchObject/FrameWork/CatchObjectItemFactory.h"
#include "MiniGames/CatchObject/FrameWork/CatchObjectParamReader.h"
#include "MiniGames/CatchObject/Item/CatchObjectItemBase.h"
#include "MiniGames/CatchObject/Item/CatchObjectItemFrame.h"
#include "MiniGames/IMiniGameBase.h"
#include "Tomora/QzEngine.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Class/XuiSceneClass.h"
#include "xui/Class/XuiVisualClass.h"
#include "xui/Core/XuiFocus.h"
#include "xui/Core/XuiMessage.h"
#include "xui/Core/XuiModule.h"
#include "xui/Core/XuiTimeline.h"
#include "xui/Core/XuiTimer.h"

namespace {

// The guard lives inside the block, so its trace category ends with this one call. The do/while
// form makes the macro a single statement that can follow an if without braces, as in OnBaseInit.
#define CATCH_SCENE_TRACE(...)                                                                       \
    do {                                                                                             \
        TraceCategoryGuard catchSceneTraceGuard_(kTraceCategoryAll);                                 \
        trace("MiniGames/CatchObject/FrameWork/CatchObjectSceneBase", __LINE__, false, false, false, \
              __VA_ARGS__);                                                                          \
    } while (0)

// OnBaseInitResources sets the timer under this id and OnBaseDestroy kills it by the same one.
const uint32_t kFrameTimer = 0;
// Gives the second skin's visuals a prefix of their own. Loading and freeing both append it, so
// the two must stay in step.
const char kSecondSkinSuffix[] = "skin2";

// The HUD state codes the scene follows.
const int kCodeExit = 6;
const int kCodeRetry = 7;
const int kCodeContinue = 8;

// Returns the outer object, the form OnBaseTimer compares with; a raw handle could differ for the
// same scene.
_XUIOBJ* CurrentGameScene()
{
    _XUIOBJ* scene = ISCore_CurrentScene(IStage::NavID_MiniGame);
    return scene ? XuiGetOuter(scene) : nullptr;
}

// A missing parameter is traced and comes back as an empty string, so the launch goes on without
// it.
std::string Param(const IMiniGameBase::ParamMap& params, const char* name)
{
    std::string value;
    if (!IMiniGameBase::hasParam(params, name, &value))
        trace(__FILE__, __LINE__, false, false, false, "CatchObject: the game has no parameter \"%s\"", name);
    return value;
}

// The launch joins the book's folder and a skin key that may be absent: a
// name of a folder only is no skin. The HUD would fail to load it, and with
// it the whole HUD.
const char* SkinFile(const std::string& path)
{
    if (path.empty() || path.back() == '/' || path.back() == '\\')
        return nullptr;
    // The pointer belongs to path, so that string must outlive its use. OnBaseSetMiniGameParams
    // keeps both skins in locals during the call.
    return path.c_str();
}

}  // namespace

// OnBaseDestroy nulls the pointer after its own delete, so this one has an effect just when that
// message never came.
CatchObjectSceneBase::~CatchObjectSceneBase() { delete mItemFactory; }

void CatchObjectSceneBase::DestroyItem(_XUIOBJ* item)
{
    // The focus is released before the object goes, or the mouse user would keep a destroyed
    // element in focus. Both handles are taken to their outer object so that they compare equal
    // for the same item. Removing the entry from mItemList is left to the caller.
    _XUIOBJ* focus = XuiElementGetUserFocus(XuiGetMouseUser());
    if (focus && XuiGetOuter(focus) == XuiGetOuter(item))
        XuiElementSetUserFocus(nullptr, XuiGetMouseUser());
    XuiElementUnlink(item);
    XuiDestroyObject(item);
}

// Plays the page of the new state, pauses or resumes the items and then records the state. Outro
// and Waiting are merely recorded, while Exit, Continue and Retry record nothing here. An unknown
// code changes nothing.
void CatchObjectSceneBase::BaseChangeGameState(int state)
{
    switch (state) {
    case State_Running:
        PlayTimeline("HudPage", "EndHudPage");
        if (Scene())
            Xui::XuiElementPlayTimelineB(XuiGetOuter(Scene()), "GameRunning", "EndGameRunning", 0, 1);
        // Running is the one state here that passes 0, which lets the items move again; the other
        // calls pass 1.
        PauseGameElement(0);
        mGameState = State_Running;
        break;
    case State_Won:
        PlayTimeline("WinPage", "EndWinPage");
        // Called before mGameState changes, so GameEnd still sees the state in which the game was
        // won; the Lost case keeps the same order.
        GameEnd();
        PauseGameElement(1);
        mGameState = State_Won;
        break;
    case State_Lost:
        PlayTimeline("LosePage", "EndLosePage");
        GameEnd();
        PauseGameElement(1);
        mGameState = State_Lost;
        break;
    case State_CountDown:
        PlayTimeline("321Page", "End321Page");
        PauseGameElement(1);
        mGameState = State_CountDown;
        break;
    case State_Outro: mGameState = State_Outro; break;
    case State_Paused:
        PauseGameElement(1);
        mGameState = State_Paused;
        break;
    case State_Exit:
    case State_Continue:
        // The code comes from a HUD button whose press is still being
        // handled: closing the HUD now would free it under that handler.
        // The next tick closes it and leaves.
        mExitPending = true;
        break;
    case State_Retry: ResetGame(); break;
    case State_Intro:
        PlayTimeline("Intro", "EndIntro");
        PauseGameElement(1);
        mGameState = State_Intro;
        break;
    case State_Tutorial:
        PlayTimeline("Tutorial", "EndTutorial");
        PauseGameElement(1);
        mGameState = State_Tutorial;
        break;
    case State_Waiting: mGameState = State_Waiting; break;
    default: break;
    }
}

// Entries that do not cast to a frame are skipped, so the list may hold them without harm to the
// loop.
void CatchObjectSceneBase::BasePauseGameElement(int paused)
{
    for (_XUIOBJ* obj : mItemList) {
        if (CatchObjectItemFrame* frame = IStage::ISObjectCast<CatchObjectItemFrame>(obj))
            frame->Pause(paused);
    }
}

void CatchObjectSceneBase::BaseCleanItem()
{
    const CatchObjectParamGame& game = CatchObjectParams::instance().mGame;
    const float border = float(game.mCleanBorder);
    const float low = float(game.mScreenBottom) - border;
    const float high = float(game.mScreenTop) + border;
    for (auto it = mItemList.begin(); it != mItemList.end();) {
        CatchObjectItemFrame* frame = IStage::ISObjectCast<CatchObjectItemFrame>(*it);
        // An entry that is no frame has no position of its own and is judged as if it were parked.
        const float x = frame ? frame->GetHotPoint().x : CatchObjectItemBase::kParked;
        // The product is positive just when x lies beyond both limits on the same side, whichever
        // limit is larger. With bottom 0, top 800 and border 50 the limits are -50 and 850: x =
        // 900 gives 950 * 50 and is removed, x = 400 gives 450 * -450 and stays. An item exactly
        // on a limit gives 0 and stays.
        if ((x - low) * (x - high) > 0.0f) {
            DestroyItem(*it);
            // erase hands back the next entry, so the loop advances by itself only when nothing
            // was removed.
            it = mItemList.erase(it);
        } else {
            ++it;
        }
    }
}

void CatchObjectSceneBase::OnBaseCreate(_XUIOBJ** handle)
{
    mSceneHandle = handle;
    // Any state but Running keeps OnBaseTimer away from the factory and lets it count the ticks
    // towards EnterGame.
    mGameState = State_Paused;
    mTickCount = 0;
    mNextState = State_Running;
    mItemFactory = nullptr;
    ISSnd_LoadSequencerPackage(2);
}

XUIRESULT CatchObjectSceneBase::OnBaseInit(XUIMessageInit* init)
{
    const XuiSceneInitData* data = init ? static_cast<const XuiSceneInitData*>(init->pvInitData) : nullptr;
    if (!data)
        return XUI_S_OK;
    // The generated prefix may be null, from which a std::string must not be built.
    const char* generated = Xui::XuiGenAutoVisualPrefix();
    const std::string prefix = generated ? generated : "";
    if (data->szSkin && *data->szSkin) {
        // Noted before the load is tried: a non-empty mSkin is what later makes OnBaseDestroy free
        // the visuals. A failed load is traced and the scene still starts.
        mSkin = data->szSkin;
        if (XUI_FAILED(XuiLoadVisualFromText(data->szSkin, prefix.c_str())))
            CATCH_SCENE_TRACE("XuiLoadVisualFromText failed : %s\n", data->szSkin);
        XUIMessageGetSetVisualPrefix message = {prefix.c_str()};
        if (Scene())
            XuiSendMessageData(XuiGetOuter(Scene()), XM_SET_VISUAL_PREFIX, &message, sizeof(message));
    }
    if (data->szDefaultSkin && *data->szDefaultSkin) {
        mSkin2 = data->szDefaultSkin;
        if (XUI_FAILED(XuiLoadVisualFromText(data->szDefaultSkin, (prefix + kSecondSkinSuffix).c_str())))
            CATCH_SCENE_TRACE("XuiLoadVisualFromText failed : %s\n", data->szDefaultSkin);
    }
    return XUI_S_OK;
}

XUIRESULT CatchObjectSceneBase::OnBaseSetMiniGameParams(XUIMessage* message)
{
    const ISMiniGameParams* data = message ? static_cast<const ISMiniGameParams*>(message->pvData) : nullptr;
    if (!data) {
        CATCH_SCENE_TRACE("CatchObject: the game's parameters came without data");
        return XUI_S_OK;
    }
    mConfigFilePath = Param(data->params, "ConfigFilePath");
    const std::string hud = Param(data->params, "Hud");
    const std::string skin = Param(data->params, "HudSkin");
    const std::string skin2 = Param(data->params, "HudSkin2");
    // A missing skin parameter arrives as an empty string and is passed on as null. The HUD's own
    // name is passed as it is, even when empty.
    NavigateForward(IStage::NavID_MiniGame_HUD, nullptr, hud.c_str(), SkinFile(skin), SkinFile(skin2), nullptr);
    return XUI_S_OK;
}

XUIRESULT CatchObjectSceneBase::OnBaseInitResources()
{
    // The factory also marks that the parameters are loaded. A repeated message therefore neither
    // reads the file again nor replaces a factory in use, but it does set the timer again.
    if (!mItemFactory) {
        CatchObjectParams::instance().Load(mConfigFilePath.c_str());
        mItemFactory = new CatchObjectItemFactory();
        mItemFactory->Initial(Scene() ? XuiGetOuter(Scene()) : nullptr, &mItemList);
    }
    if (Scene())
        XuiSetTimer(Scene(), kFrameTimer, 0);
    return XUI_S_OK;
}

XUIRESULT CatchObjectSceneBase::OnBaseDestroy()
{
    // The items go before the visuals below are freed, so no item element outlives the skin it may
    // be drawn with. DestroyItem does not touch the list, which makes the loop valid; the clear
    // afterwards drops the dead handles.
    for (_XUIOBJ* item : mItemList)
        DestroyItem(item);
    mItemList.clear();
    if (Scene()) {
        XUIMessageGetSetVisualPrefix prefix = {nullptr};
        XUIMessage ask;
        // The prefix is not kept in a member, so the scene asks for it by a message whose answer
        // is written into the record behind pvData.
        XuiMessage(&ask, XM_GET_VISUAL_PREFIX);
        ask.cbData = sizeof(prefix);
        ask.pvData = &prefix;
        if (XUI_SUCCEEDED(XuiBubbleMessage(XuiGetOuter(Scene()), &ask)) && prefix.szPrefix && *prefix.szPrefix) {
            // With a prefix of "v1", the visuals are freed under "v1" and "v1skin2", the names
            // OnBaseInit loaded them under.
            const std::string name = prefix.szPrefix;
            if (!mSkin.empty())
                XuiFreeVisuals(name.c_str());
            if (!mSkin2.empty())
                XuiFreeVisuals((name + kSecondSkinSuffix).c_str());
        }
        XuiKillTimer(Scene(), kFrameTimer);
    }
    delete mItemFactory;
    mItemFactory = nullptr;
    return XUI_S_OK;
}

XUIRESULT CatchObjectSceneBase::OnBaseTimer()
{
    // Checked before anything else, so no item is updated once leaving was requested. The flag is
    // cleared first, so a tick arriving while the HUD closes cannot leave a second time.
    if (mExitPending) {
        mExitPending = false;
        NavigateBack();
        Tomora::QzEngine::instance().exitMiniGame(true);
        return XUI_S_OK;
    }
    if (mGameState == State_Running) {
        if (mItemFactory)
            mItemFactory->Update();
        return XUI_S_OK;
    }
    // Counts the ticks outside Running during which this scene is the current game scene. The
    // first one makes the count 1 and enters the game; later ones count past it, so it is not
    // entered again. A count of -1 has to be skipped, since counting on from it would pass 0 and
    // reach 1.
    if (mTickCount != -1 && Scene() && CurrentGameScene() == XuiGetOuter(Scene())) {
        ++mTickCount;
        if (mTickCount == 1)
            EnterGame();
    }
    return XUI_S_OK;
}

// The message does not say which timeline ended, so the current state decides: Intro leads to
// Tutorial, then CountDown, then Running, and Won or Lost lead to Outro. In other states the end
// is marked as handled and ignored.
XUIRESULT CatchObjectSceneBase::OnBaseTimelineEnd(int32_t& handled)
{
    handled = 1;
    switch (mGameState) {
    case State_Won:
    case State_Lost: ChangeGameState(State_Outro); break;
    case State_CountDown: ChangeGameState(State_Running); break;
    case State_Intro: ChangeGameState(State_Tutorial); break;
    case State_Tutorial:
        ISCore_MarkCurrentMiniGameHasPlayed();
        ChangeGameState(State_CountDown);
        break;
    default: break;
    }
    return XUI_S_OK;
}

XUIRESULT CatchObjectSceneBase::OnBaseMouseDown(int32_t& handled)
{
    handled = 1;
    if (mGameState == State_Intro)
        ChangeGameState(State_Tutorial);
    // The state is read anew after the change above, so a single click during the intro can pass
    // through the tutorial straight to the countdown.
    if (mGameState == State_Tutorial)
        ChangeGameState(State_CountDown);
    return XUI_S_OK;
}

XUIRESULT CatchObjectSceneBase::OnBaseMiniGameStateChanged(XUIMessage* message, int32_t& handled)
{
    // The size is checked before the cast, so a shorter record is never read as a state message.
    if (!message || !message->pvData || message->cbData < sizeof(ISMessageMiniGameState))
        return XUI_S_OK;
    const int code = static_cast<const ISMessageMiniGameState*>(message->pvData)->state;
    // Other codes leave handled as it was, so they are not claimed by this scene.
    if (code == kCodeExit || code == kCodeRetry || code == kCodeContinue) {
        handled = 1;
        // The HUD's code is passed on as the state itself, so the three constants must equal the
        // scene's own state values.
        ChangeGameState(code);
    }
    return XUI_S_OK;
}

XUIRESULT CatchObjectSceneBase::OnBaseNotifyPress(int32_t& handled)
{
    // The press is claimed without any action; the HUD buttons reach the scene through their state
    // codes instead.
    handled = 1;
    return XUI_S_OK;
}
