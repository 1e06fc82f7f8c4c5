/*
 * Hosts one mini-game inside a UI scene by turning the scene's messages into calls on a single
 * game object, m_pGame. The parameter message makes that object through the factory and starts the
 * frame timer; OnInitResources enters it, the timer updates it, the render delegate draws it, and
 * OnDestroy exits and frees it. Until the parameters arrive m_pGame is null, so each path to the
 * game tests it first. When the game reports its end, the timer handler asks the engine to leave
 * the mini-game.
 */
#include "IStage/ISMiniGameScene.h"

#include "GEBase/trace.h"
#include "IStage/ISCore.h"
#include "IStage/ISMessageIds.h"
#include "IStage/ISMiniGame.h"
#include "IStage/ISSndSequencer.h"
#include "IStage/ISSound.h"
#include "MiniGames/GE2DGameBase/GE2DGameBaseWorld.h"
#include "MiniGames/IMiniGameBase.h"
#include "MiniGames/MiniGameFactory.h"
#include "Tomora/QzEngine.h"
#include "xui/Class/XuiSceneClass.h"
#include "xui/Class/XuiVisualClass.h"
#include "xui/Core/XuiMessage.h"
#include "xui/Core/XuiTimer.h"

namespace IStage {

namespace {

// The do/while makes the two statements act as one after an unbraced if, as in OnInit, and ends
// the category guard's scope right after the trace.
#define MINIGAME_SCENE_TRACE(...)                                              \
    do {                                                                       \
        TraceCategoryGuard miniGameSceneTraceGuard_(kTraceCategoryAll);        \
        trace("IStage/ISMiniGameScene", __LINE__, false, false, false, __VA_ARGS__); \
    } while (0)

// Fires once per UI frame (period 0).
const uint32_t kFrameTimer = 1;
// A longer frame is a stall (loading, a breakpoint): the game skips it.
const float kLongestStep = 0.2f;

// Appended to the scene's visual prefix so that the second skin has its own name and can be freed
// separately: prefix "a" gives "a" and "askin2".
const char kSecondSkinSuffix[] = "skin2";

// Codes carried by XM_IS_MINI_GAME_STATE. Most are passed to the game's swichState as plain
// numbers, so the values here must match the game's own.
enum MiniGameStateCode {
    kCodePauseToggle = 1,
    kCodeTutorial = 2,
    kCodeCountDown = 3,
    kCodeGame = 4,
    kCodeOutro = 5,
    kCodeExitButton = 6,
    kCodeRestart = 7,
    kCodeExit = 8,
};

// Gates drawing and updating only; input and notifications reach the game whatever state the
// engine is in.
bool EngineRunsGame() { return Tomora::QzEngine::instance().getCurrentStateId() == Tomora::ESS_MiniGame; }

// The handler is a member pointer, so one null test and one argument conversion serve all three
// mouse messages. Its int result is dropped.
void ForwardMouse(IMiniGameBase* game, int (IMiniGameBase::*handler)(MouseEventArgs&), XUIMessageMouse* mouse)
{
    if (!game)
        return;
    MouseEventArgs args(mouse);
    (game->*handler)(args);
}

}  // namespace

// OnDestroy clears m_pGame, so this does nothing after a normal teardown. Here the game is freed
// without its exit() call.
ISMiniGameScene::~ISMiniGameScene()
{
    // A scene torn down without its Destroy message still frees its game.
    if (m_pGame)
        MiniGameFactory::instance().destroyMiniGame(m_pGame);
}

// Drawing is hooked up through the object's render delegate. If none is available, creation still
// succeeds and OnRender is simply not bound.
XUIRESULT ISMiniGameScene::OnCreate()
{
    XuiRenderDelegate* delegate = nullptr;
    if (XUI_SUCCEEDED(XuiGetRenderDelegate(m_hObj, &delegate)) && delegate)
        delegate->Bind<ISMiniGameScene, &ISMiniGameScene::OnRender>(this);
    return XUI_S_OK;
}

XUIRESULT ISMiniGameScene::OnRender(XUIMessageRender*, int32_t& handled)
{
    // Left unhandled so that the game's drawing does not end the message's processing.
    handled = 0;
    if (m_pGame && EngineRunsGame())
        m_pGame->render();
    return XUI_S_OK;
}

XUIRESULT ISMiniGameScene::OnDestroy()
{
    // The timer goes first, so no further tick is asked for while the game is being taken down.
    XuiKillTimer(m_hObj, kFrameTimer);
    if (m_pGame) {
        m_pGame->exit();
        MiniGameFactory::instance().destroyMiniGame(m_pGame);
        m_pGame = nullptr;
    }
    // OnInit does not keep the generated prefix in a member, so it is asked back from the scene by
    // message. Without one there is no name to free visuals under.
    XUIMessageGetSetVisualPrefix prefix = {nullptr};
    XUIMessage ask;
    XuiMessage(&ask, XM_GET_VISUAL_PREFIX);
    ask.cbData = sizeof(prefix);
    ask.pvData = &prefix;
    if (XUI_FAILED(XuiBubbleMessage(XuiGetOuter(m_hObj), &ask)) || !prefix.szPrefix || !*prefix.szPrefix)
        return XUI_S_OK;
    const std::string name = prefix.szPrefix;
    if (!m_SkinFile.empty())
        XuiFreeVisuals(name.c_str());
    if (!m_SkinFile2.empty())
        XuiFreeVisuals((name + kSecondSkinSuffix).c_str());
    return XUI_S_OK;
}

XUIRESULT ISMiniGameScene::OnNotifyPress(_XUIOBJ* source, int32_t& handled)
{
    if (!m_pGame)
        return XUI_S_OK;
    // Set before the call, so the game can clear it again and let the press travel on.
    // OnNotifyPressRelease sets it afterwards and so overrides the game's choice.
    handled = 1;
    return static_cast<XUIRESULT>(m_pGame->onNotifyPress(source, handled));
}

XUIRESULT ISMiniGameScene::OnNotifyPressRelease(_XUIOBJ* source, int32_t& handled)
{
    if (!m_pGame)
        return XUI_S_OK;
    m_pGame->onNotifyPressRelease(source, handled);
    handled = 1;
    return XUI_S_OK;
}

XUIRESULT ISMiniGameScene::OnNotifyTimelineStateChanged(_XUIOBJ*, ISTimelineStateChanged* changed,
                                                        int32_t& handled)
{
    if (!m_pGame)
        return XUI_S_OK;
    m_pGame->onNotifyTimelineStateChanged(changed, handled);
    handled = 1;
    return XUI_S_OK;
}

XUIRESULT ISMiniGameScene::OnTimelineEnd(_XUIOBJ* owner, int32_t& handled)
{
    // The base scene sees the end first; marking it handled afterwards keeps
    // the message from reaching the base a second time.
    if (m_hObj->hBase)
        XuiSendMessageData(m_hObj->hBase, XM_TIMELINE_END, &owner, sizeof(owner));
    if (m_pGame)
        m_pGame->onTimelineEnd(owner, handled);
    handled = 1;
    return XUI_S_OK;
}

XUIRESULT ISMiniGameScene::OnInit(XUIMessageInit* init, int32_t&)
{
    // A scene initialised without a data record loads no skins and leaves both skin names empty,
    // which OnDestroy reads as nothing to free.
    const XuiSceneInitData* data = init ? static_cast<const XuiSceneInitData*>(init->pvInitData) : nullptr;
    if (!data)
        return XUI_S_OK;
    const char* generated = Xui::XuiGenAutoVisualPrefix();
    const std::string prefix = generated ? generated : "";
    XUIRESULT result = XUI_S_OK;
    if (data->szSkin && *data->szSkin) {
        m_SkinFile = data->szSkin;
        result = XuiLoadVisualFromText(data->szSkin, prefix.c_str());
        if (XUI_FAILED(result))
            MINIGAME_SCENE_TRACE("XuiLoadVisualFromText failed : %s\n", data->szSkin);
        // Stored even when the load failed, because OnDestroy gets the name for both skins from
        // here.
        XUIMessageGetSetVisualPrefix message = {prefix.c_str()};
        XuiSendMessageData(XuiGetOuter(m_hObj), XM_SET_VISUAL_PREFIX, &message, sizeof(message));
    }
    if (data->szDefaultSkin && *data->szDefaultSkin) {
        m_SkinFile2 = data->szDefaultSkin;
        result = XuiLoadVisualFromText(data->szDefaultSkin, (prefix + kSecondSkinSuffix).c_str());
        if (XUI_FAILED(result))
            MINIGAME_SCENE_TRACE("XuiLoadVisualFromText failed : %s\n", data->szDefaultSkin);
    }
    return result;
}

XUIRESULT ISMiniGameScene::OnTimelineStart(_XUIOBJ* owner, int32_t& handled)
{
    return m_pGame ? static_cast<XUIRESULT>(m_pGame->onTimelineStart(owner, handled)) : XUI_S_OK;
}

XUIRESULT ISMiniGameScene::OnTransitionStart(XUIMessageTransition* transition, int32_t& handled)
{
    // Only this scene being navigated to silences the book.
    if (!transition || transition->nKind != XUI_TRANSITION_TO)
        return XUI_S_OK;
    // Stopped before the game is told, so that sounds it starts in onTransitionStart are not cut
    // off.
    ISSnd_StopAll();
    return m_pGame ? static_cast<XUIRESULT>(m_pGame->onTransitionStart(transition, handled)) : XUI_S_OK;
}

XUIRESULT ISMiniGameScene::OnTransitionEnd(XUIMessageTransition* transition, int32_t& handled)
{
    return m_pGame ? static_cast<XUIRESULT>(m_pGame->onTransitionEnd(transition, handled)) : XUI_S_OK;
}

XUIRESULT ISMiniGameScene::OnKeyDown(XUIMessageInput* input, int32_t&)
{
    if (m_pGame) {
        KeyEventArgs args(input);
        m_pGame->keyDown(args);
    }
    return XUI_S_OK;
}

XUIRESULT ISMiniGameScene::OnTimer(XUIMessageTimer*, int32_t& handled)
{
    handled = 1;
    if (!m_pGame || !EngineRunsGame() || ISCore_IsLoading())
        return XUI_S_OK;
    // The flag makes the exit request happen once, although the timer keeps firing until the scene
    // is gone; later ticks go on to update the game as usual.
    if (!m_bOverReported && m_pGame->isMiniGameOver()) {
        m_bOverReported = 1;
        ISSnd_StopAllSpeechSequencer();
        ISSnd_StopAllMusicSequencer();
        Tomora::QzEngine::instance().exitMiniGame(true);
        return XUI_S_OK;
    }
    // Milliseconds become seconds: 16 gives a step of 0.016. A 250 ms frame gives 0.25, above the
    // limit, so the game is still updated but with a step of 0.
    float step = static_cast<float>(ISCore_GetFrameDeltaTime()) / 1000.0f;
    if (step > kLongestStep)
        step = 0.0f;
    m_pGame->update(step);
    return XUI_S_OK;
}

XUIRESULT ISMiniGameScene::OnInitResources(XUIMessage*, int32_t&)
{
    // The game is entered only if its parameters came before this message.
    if (m_pGame)
        m_pGame->enter();
    return XUI_S_OK;
}

XUIRESULT ISMiniGameScene::OnMouseDown(XUIMessageMouse* mouse, int32_t&)
{
    ForwardMouse(m_pGame, &IMiniGameBase::mouseDown, mouse);
    return XUI_S_OK;
}

XUIRESULT ISMiniGameScene::OnMouseUp(XUIMessageMouse* mouse, int32_t&)
{
    ForwardMouse(m_pGame, &IMiniGameBase::mouseUp, mouse);
    return XUI_S_OK;
}

XUIRESULT ISMiniGameScene::OnMouseMove(XUIMessageMouse* mouse, int32_t&)
{
    ForwardMouse(m_pGame, &IMiniGameBase::mouseMove, mouse);
    return XUI_S_OK;
}

XUIRESULT ISMiniGameScene::OnDragDrop(XUIMessageDragDrop* drop, int32_t& handled)
{
    return m_pGame ? static_cast<XUIRESULT>(m_pGame->onDragDrop(drop, handled)) : XUI_S_OK;
}

XUIRESULT ISMiniGameScene::OnPress(XUIMessagePress* press, int32_t& handled)
{
    if (!m_pGame) {
        // Without a game the press is swallowed here, whereas OnDragDrop leaves its flag
        // untouched.
        handled = 1;
        return XUI_S_OK;
    }
    return static_cast<XUIRESULT>(m_pGame->onPress(press, handled));
}

XUIRESULT ISMiniGameScene::OnOtherMessage(XUIMessage* message)
{
    // A reference to the message's own flag, so what the handlers below write is seen by the
    // sender. Unknown messages leave it as it was.
    int32_t& handled = message->bHandled;
    switch (message->dwMessage) {
    case XM_IS_SOUND_STATE_CHANGED: return OnSoundStateChanged(message, handled);
    case XM_IS_STAGE_PAGE_CHANGED: return OnStagePageChanged(message, handled);
    case XM_IS_SET_MINI_GAME_PARAMS: return OnSetMiniGameParams(message, handled);
    case XM_IS_MINI_GAME_STATE: return OnMiniGameStateChanged(message, handled);
    default: return XUI_S_OK;
    }
}

XUIRESULT ISMiniGameScene::OnSoundStateChanged(XUIMessage* message, int32_t& handled)
{
    if (m_pGame)
        m_pGame->onSoundStateChanged(static_cast<ISSoundStateChanged*>(message->pvData), handled);
    return XUI_S_OK;
}

XUIRESULT ISMiniGameScene::OnStagePageChanged(XUIMessage* message, int32_t& handled)
{
    if (!m_pGame) {
        handled = 1;
        return XUI_S_OK;
    }
    return static_cast<XUIRESULT>(
        m_pGame->onStagePageChanged(static_cast<ISStagePageChanged*>(message->pvData), handled));
}

XUIRESULT ISMiniGameScene::OnSetMiniGameParams(XUIMessage* message, int32_t&)
{
    const ISMiniGameParams* data = static_cast<const ISMiniGameParams*>(message->pvData);
    if (!data) {
        MINIGAME_SCENE_TRACE("ISMiniGameScene: the game's parameters came without data");
        return XUI_S_OK;
    }
    // A second game would replace the first and leak it.
    if (m_pGame) {
        MINIGAME_SCENE_TRACE("ISMiniGameScene: already hosts a game; \"%s\" is not made", data->name.c_str());
        return XUI_S_OK;
    }
    // Reached once per hosted game, since a repeated message returns above. If the factory yields
    // null, the ticks find no game and do nothing.
    XuiSetTimer(m_hObj, kFrameTimer, 0);
    m_pGame = MiniGameFactory::instance().createMiniGame(data->name.c_str(), data->params, XuiGetOuter(m_hObj));
    return XUI_S_OK;
}

void ISMiniGameScene::PauseGame(bool pause)
{
    if (!m_pGame)
        return;
    if (pause)
        m_pGame->pause();
    else
        m_pGame->resume();
}

// Restarts through the game's world rather than swichState; a game whose getWorld gives null
// ignores the request.
void ISMiniGameScene::ReplayGame()
{
    if (GE2DGameBaseWorld* world = m_pGame ? m_pGame->getWorld() : nullptr)
        world->replay();
}

XUIRESULT ISMiniGameScene::OnMiniGameStateChanged(XUIMessage* message, int32_t& handled)
{
    handled = 1;
    // The size is checked before the state is read; a short or empty message is dropped, yet
    // counts as handled.
    if (!m_pGame || !message->pvData || message->cbData < sizeof(ISMessageMiniGameState))
        return XUI_S_OK;
    const int code = static_cast<const ISMessageMiniGameState*>(message->pvData)->state;
    // Pause is a toggle decided by the game's current state. Codes 2 to 5 and 7 pass unchanged,
    // while the exit button's 6 is turned into 8, so the game sees one exit code. Other values are
    // ignored.
    switch (code) {
    case kCodePauseToggle:
        if (m_pGame->isPaused())
            m_pGame->resume();
        else
            m_pGame->pause();
        break;
    case kCodeTutorial:
    case kCodeCountDown:
    case kCodeGame:
    case kCodeOutro:
    case kCodeRestart: m_pGame->swichState(code); break;
    case kCodeExitButton:
    case kCodeExit: m_pGame->swichState(kCodeExit); break;
    default: break;
    }
    return XUI_S_OK;
}

}  // namespace IStage
