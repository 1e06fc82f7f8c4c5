// Mini-games of the book engine: which reading-path node stands for each
// game, starting a game directly or behind the transition scene, leaving it,
// and the page the reader goes back to afterwards.
#include "Tomora/QzEngine.h"

#include "DataBase/PathingNode.h"
#include "GEBase/Rflx.h"
#include "GEBase/RflxMessage.h"
#include "GEBase/trace.h"
#include "IStage/ISCore.h"
#include "IStage/ISMiniGame.h"
#include "IStage/ISObjectCast.h"
#include "IStage/ISSndSequencer.h"
#include "IStage/ISVisualTransAction.h"
#include "IStage/ISVisualTransActionScene.h"
#include "IStage/IStageModule.h"
#include "Tomora/MusicAndAmbient.h"
#include "Tomora/PageResource.h"
#include "Tomora/TomoraEnums.h"

namespace Tomora {

namespace {

bool isGameSlot(EMiniGameID game) { return game >= MGID_ONE && game < MGID_MAX; }

// The transition scene of the transition layer, or null.
IStage::ISVisualTransActionScene* transitionScene()
{
    return IStage::ISObjectCast<IStage::ISVisualTransActionScene>(ISCore_CurrentScene(IStage::NavID_TransAction));
}

enum class WayOut { kOpen, kUnderWay, kRefused };

// Whether a game may be left through the transition scene now. The way in
// may still play its last part while the game runs: the way out is queued
// behind it, so that a game left early is not left running. Any other
// action holds the scene.
WayOut wayOutOf(const IStage::ISVisualTransActionScene& scene)
{
    WayOut way = WayOut::kOpen;
    for (const IStage::ISVisualTransActionScene::ActionParams& queued : scene.Actions()) {
        if (dynamic_cast<IStage::ISLoadBookFromGameAction*>(queued.action))
            return WayOut::kUnderWay;
        if (!dynamic_cast<IStage::ISLoadMiniGameAction*>(queued.action) &&
            !dynamic_cast<IStage::ISMiniGameIntroAction*>(queued.action))
            way = WayOut::kRefused;
    }
    return way;
}

} // namespace

void QzEngine::markMiniGameToPathPair(EMiniGameID game, int nodeId)
{
    if (nodeId == _PATHING_INVALID_NODE_ID)
        return;
    // Ids come from the book's data: only the three slots may be written.
    if (!isGameSlot(game)) {
        TRACE_ALWAYS("QzEngine: mini-game %d has no path slot; node %d is not recorded", static_cast<int>(game),
                     nodeId);
        return;
    }
    mMiniGamePathNodes[game] = nodeId;
}

int QzEngine::getMiniGamePath(EMiniGameID game) const
{
    if (!isGameSlot(game))
        return _PATHING_INVALID_NODE_ID;
    return mMiniGamePathNodes[game];
}

bool QzEngine::findMiniGamePage(EMiniGameID game, int& spread, int& page) const
{
    const int nodeId = getMiniGamePath(game);
    if (nodeId == _PATHING_INVALID_NODE_ID) {
        TRACE_ALWAYS("QzEngine: mini-game %d has no reading-path node; it is not started", static_cast<int>(game));
        return false;
    }
    BranchPath::_NodeInfo node;
    if (!queryPageNode(node, nodeId)) {
        TRACE_ALWAYS("QzEngine: the reading path has no node %d for mini-game %d; it is not started", nodeId,
                     static_cast<int>(game));
        return false;
    }
    if (!getPageResource(node.spreadIndex, node.pageIndex)) {
        TRACE_ALWAYS("QzEngine: the page of mini-game %d (spread %d, page %d) is not in the book; it is not started",
                     static_cast<int>(game), node.spreadIndex, node.pageIndex);
        return false;
    }
    spread = node.spreadIndex;
    page = node.pageIndex;
    return true;
}

bool QzEngine::launchMiniGame(EMiniGameID game, bool fromHUD, bool useTransition)
{
    int spread = -1;
    int page = -1;
    if (!findMiniGamePage(game, spread, page))
        return false;

    if (!mInBookGameTransition || !useTransition) {
        if (ISCore_EnterMiniGame(game, fromHUD) < 0) {
            TRACE_ALWAYS("QzEngine: the stage refused mini-game %d", static_cast<int>(game));
            return false;
        }
        markPageLoadFromHUD(fromHUD);
        LoadingStateParam param;
        param.spreadIndex = spread;
        param.pageIndex = page;
        switchToWithData(ESS_MiniGame, param);
        return true;
    }

    // Behind the transition: the first action starts the game directly once
    // the animation has covered the book.
    ISSnd_StopAllSpeechSequencer();
    if (mMusicAndAmbient)
        mMusicAndAmbient->stop();
    IStage::ISVisualTransActionScene* scene = transitionScene();
    IStage::VisualTransAction* load =
        scene ? scene->PostAction("ISLoadMiniGameAction", "GameTime", "Intro", nullptr) : nullptr;
    if (!load) {
        TRACE_ALWAYS("QzEngine: the transition to mini-game %d could not be queued", static_cast<int>(game));
        return false;
    }
    rflx::ValueData id;
    id.assign(static_cast<long>(game), rflx::EnumTypeInfo<EMiniGameID>::get());
    rflx::setObjectPropertyByName(load, &id, "MiniGameId");
    rflx::ValueData hud;
    hud.assignBase(fromHUD);
    rflx::setObjectPropertyByName(load, &hud, "IsFromHud");

    if (IStage::VisualTransAction* intro =
            scene->PostAction("ISMiniGameIntroAction", "GameTime", "Outro", nullptr)) {
        const HXUIOBJ player(scene->GetAnimationPlayer());
        rflx::ValueData value(&player, rflx::ICustomDataHandler<HXUIOBJ, true>::defaultHandler());
        rflx::setObjectPropertyByName(intro, &value, "AnimationPlayer");
    }
    return true;
}

bool QzEngine::openMiniGamePageAsPage(EMiniGameID game)
{
    int spread = -1;
    int page = -1;
    if (!findMiniGamePage(game, spread, page))
        return false;
    TRACE_ALWAYS("QzEngine: mini-game %d did not start behind the transition; its page opens as a page",
                 static_cast<int>(game));
    // After a game the book layer is empty, whether or not the engine still
    // is in the game's state: the page comes back through loading.
    openPage(spread, page, static_cast<EReadMode>(-1), getCurrentStateId() == ESS_MiniGame || !ISCore_GetSpread());
    return true;
}

bool QzEngine::exitMiniGame(bool useTransition)
{
    if (!mInBookGameTransition || !useTransition)
        return ISCore_ExitMiniGame() == 0;

    IStage::ISVisualTransActionScene* scene = transitionScene();
    const WayOut way = scene && getCurrentStateId() == ESS_MiniGame ? wayOutOf(*scene) : WayOut::kRefused;
    // A game that leaves by itself (a script's ISCore_ExitMiniGame) and then
    // reports over is asked to leave a second time: it is leaving already.
    if (way == WayOut::kUnderWay)
        return true;
    if (way == WayOut::kOpen && scene->PostAction("ISLoadBookFromGameAction", "GameEndTime", "Intro", nullptr)) {
        // The cover stays over the book unless its way out is played once the
        // book is back, as the way into a game does.
        scene->PostAction("ISMiniGameOutroAction", "GameEndTime", "Outro", nullptr);
        return true;
    }
    TraceCategoryGuard category(1);
    trace(__FILE__, __LINE__, false, false, false, "MiniGame exit Failed! Invalid game state.\n");
    return false;
}

BranchPath::_NodeInfo QzEngine::nodeBeforeHUDJump() const
{
    BranchPath::_NodeInfo node;
    if (!mBranchPath || !mBranchPath->getOldNodeInfo(node))
        getFirstPageNode(node);
    return node;
}

void QzEngine::backFromMiniGameDestination(int& spread, int& page)
{
    BranchPath::_NodeInfo node;
    if (isPageLaunchFromHUD()) {
        // Back to the page where the HUD was used.
        node = nodeBeforeHUDJump();
    } else {
        std::vector<BranchPath::_NodeInfo> next;
        queryNextPageNodes(next, _PATHING_INVALID_NODE_ID);
        if (next.size() >= 2)
            TRACE_ALWAYS("Don't support branch in MiniGame Scene!\n");
        if (!next.empty())
            node = next.front();
    }
    spread = node.spreadIndex;
    page = node.pageIndex;
}

} // namespace Tomora
