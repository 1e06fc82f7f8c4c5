#include "MiniGames/MiniGameStates.h"

#include "ConfigSystem/ConfigFile.h"
#include "GERender/TextureSettingsGuard.h"
#include "GESound/GESoundAPI.h"
#include "IStage/ISCore.h"
#include "IStage/ISSceneInitData.h"
#include "IStage/ISSndSequencer.h"
#include "IStage/IStageModule.h"
#include "MiniGames/GE2DGameBase/GE2DGameBaseWorld.h"
#include "MiniGames/IMiniGameBase.h"
#include "Tomora/QzEngine.h"
#include "xui/Core/XuiFocus.h"
#include "xui/Core/XuiTimeline.h"

namespace {

// The state the outro hands over to.
const int kStateAfterOutro = 5;
// Where the restart puts the camera relative to the player before the
// count-down runs again.
const float kRestartCameraOffsetY = -80.0f;

_XUIOBJ* HudScene() { return ISCore_CurrentScene(IStage::NavID_MiniGame_HUD); }

// The HUD scene's timeline, null without a HUD scene or timeline (the
// layer's blank first scene has none). Looked up at each use: the HUD layer
// may have dropped its scene since.
XUITimeline* HudTimeline()
{
    _XUIOBJ* scene = HudScene();
    XUITimeline* timeline = nullptr;
    if (!scene || XUI_FAILED(XuiElementGetTimeline(scene, &timeline)))
        return nullptr;
    return timeline;
}

bool HudStopped() { return XUITimeline_IsStopped(HudTimeline()) != 0; }

void PlayHud(const char* from, const char* to)
{
    if (_XUIOBJ* scene = HudScene())
        Xui::XuiElementPlayTimelineB(scene, from, to, 0, 1);
}

bool HudHasFrames(const char* a, const char* b)
{
    const XUITimeline* timeline = HudTimeline();
    return timeline && XUITimeline_FindNamedFrame(timeline, a) && XUITimeline_FindNamedFrame(timeline, b);
}

std::string GameParam(IMiniGameBase* game, const char* key)
{
    std::string value;
    game->hasParam(key, &value);
    return value;
}

// Opens the game's HUD scene on the HUD layer, with the textures of the HUD
// loaded under the settings it brings and the manager's defaults kept.
void OpenHud(IMiniGameBase* game)
{
    const std::string path = GameParam(game, "HudPath");
    const std::string hud = GameParam(game, "Hud");
    const std::string skin = GameParam(game, "HudSkin");
    const std::string skin2 = GameParam(game, "HudSkin2");
    TextureSettingsGuard textures;
    ISSceneInitData record;
    // An absent name is no name: an empty one would be looked for as a file.
    auto name = [](const std::string& text) { return text.empty() ? nullptr : text.c_str(); };
    ISSceneInitDataInit(&record, name(path), name(hud), name(skin), name(skin2), 0, -1, -1);
    ISCore_NavigateForward(IStage::NavID_MiniGame_HUD, &record);
}

bool HasPreviousState(IMiniGameBase* game)
{
    FSMMachine* machine = game->getStateMachine();
    return machine && machine->getPreviousState();
}

}  // namespace

MiniGameStateBase::MiniGameStateBase(int id, IMiniGameBase* game)
    : FSMState(id), mGame(game), mWorld(game ? game->getWorld() : nullptr)
{
}

void MiniGameStateBase::enter() { mWorld = mGame ? mGame->getWorld() : nullptr; }

MiniGameTutorialState::MiniGameTutorialState(IMiniGameBase* game) : MiniGameStateBase(kId, game) {}

void MiniGameTutorialState::enter()
{
    MiniGameStateBase::enter();
    ISSnd_StopAllSequencer();
    mCountDown = kCountDownStart;
    if (mGame && HasPreviousState(mGame))
        PlayHud("TutorialPage", "EndTutorialPage");
}

void MiniGameTutorialState::update(float seconds)
{
    if (mCountDown < 0.0f)
        return;
    mCountDown -= seconds;
    // Only the first run opens the HUD; later visits replayed the page on
    // entering.
    if (mCountDown < 0.0f && mGame && !HasPreviousState(mGame)) {
        OpenHud(mGame);
        if (HudHasFrames("TutorialPage", "EndTutorialPage"))
            PlayHud("TutorialPage", "EndTutorialPage");
    }
}

int MiniGameTutorialState::checkTransitions(float)
{
    return mWorld && HudStopped() && mCountDown < 0.0f ? MiniGame321State::kId : mId;
}

MiniGame321State::MiniGame321State(IMiniGameBase* game) : MiniGameStateBase(kId, game) {}

void MiniGame321State::enter()
{
    MiniGameStateBase::enter();
    ISSnd_StopAllSequencer();
    // The layer's own blank scene has no timeline: no HUD is open.
    if (!HudTimeline() && mGame)
        OpenHud(mGame);
    PlayHud("321Page", "End321Page");
    ISCore_MarkCurrentMiniGameHasPlayed();
}

int MiniGame321State::checkTransitions(float)
{
    if (!mWorld)
        return mId;
    const XUITimeline* timeline = HudTimeline();
    if (!timeline || !XUITimeline_IsStopped(timeline))
        return mId;
    const XUINamedFrame* end = XUITimeline_FindNamedFrame(timeline, "End321Page");
    // Frames and milliseconds convert with rounding: a plain truncation of
    // time x 0.06 misses most end frames (frame 5 stops at 83 ms, 4.98) and
    // the count-down would never end.
    return end && XuiTimeToFrame(timeline->nTime) == end->nFrame ? MiniGameState::kId : mId;
}

MiniGameState::MiniGameState(IMiniGameBase* game) : MiniGameStateBase(kId, game)
{
    gConfigFile.getProperty_String("BGM", mMusic);
}

void MiniGameState::enter()
{
    MiniGameStateBase::enter();
    PlayHud("HudPage", "EndHudPage");
    if (!mNoMusic)
        GESound::sndPlayMusic(mMusic.c_str());
}

void MiniGameState::update(float seconds)
{
    if (mWorld)
        mWorld->update(seconds);
}

int MiniGameState::checkTransitions(float) { return mId; }

void MiniGameState::exit()
{
    if (!mNoMusic)
        GESound::sndStopMusic(false);
}

MiniGameOutroState::MiniGameOutroState(int id, IMiniGameBase* game) : MiniGameStateBase(id, game) {}

void MiniGameOutroState::enter()
{
    MiniGameStateBase::enter();
    GESound::sndStopAll(false, nullptr);
    PlayHud("LosePage", "EndLosePage");
    if (_XUIOBJ* scene = HudScene())
        XuiElementSetFocus(scene);
}

int MiniGameOutroState::checkTransitions(float) { return kStateAfterOutro; }

MiniGameRestartState::MiniGameRestartState(IMiniGameBase* game) : MiniGameStateBase(kId, game) {}

void MiniGameRestartState::enter()
{
    MiniGameStateBase::enter();
    if (!mWorld)
        return;
    XCamera* camera = mWorld->getCameraPtr();
    camera->CameraOffset = XCamera::Vec(0.0f, kRestartCameraOffsetY);
    camera->update(0.0f);
}

int MiniGameRestartState::checkTransitions(float) { return mWorld ? MiniGame321State::kId : mId; }

void MiniGameRestartState::exit() { gConfigFile.setCurrentPath(mConfigPath.c_str()); }

MiniGameExitState::MiniGameExitState(int id, IMiniGameBase* game) : MiniGameStateBase(id, game) {}

void MiniGameExitState::enter()
{
    MiniGameStateBase::enter();
    ISCore_NavigateBack(IStage::NavID_MiniGame_HUD);
    Tomora::QzEngine::instance().exitMiniGame(true);
}

int MiniGameExitState::checkTransitions(float) { return mId; }

MiniGameCutSceneState::MiniGameCutSceneState(IMiniGameBase* game) : MiniGameStateBase(kId, game) {}

void MiniGameCutSceneState::enter()
{
    MiniGameStateBase::enter();
    PlayHud("Page0", "EndPage0");
}

void MiniGameCutSceneState::update(float seconds)
{
    if (mWorld)
        mWorld->update(seconds);
}

int MiniGameCutSceneState::checkTransitions(float) { return mWorld && HudStopped() ? MiniGameState::kId : mId; }
