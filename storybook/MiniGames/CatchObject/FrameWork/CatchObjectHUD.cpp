/*
 * Connects the HUD's touch relay to the current mini-game scene and reports finished timelines to
 * that scene. The relay is sought on the first timeline start only, while the scene is looked up
 * afresh at each timeline end.
 */
#include "MiniGames/CatchObject/FrameWork/CatchObjectHUD.h"

#include "GEBase/trace.h"
#include "IStage/ISCore.h"
#include "IStage/ISObjectCast.h"
#include "IStage/IStageModule.h"
#include "MiniGames/CatchObject/FrameWork/CatchObjectBlocker.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XuiMessage.h"

namespace IStage {

namespace {

_XUIOBJ* GameScene()
{
    _XUIOBJ* scene = ISCore_CurrentScene(NavID_MiniGame);
    return scene ? XuiGetOuter(scene) : nullptr;
}

}  // namespace

XUIRESULT CatchObjectHUD::OnCreate()
{
    mRelay = nullptr;
    return XUI_S_OK;
}

XUIRESULT CatchObjectHUD::OnTimelineStart(_XUIOBJ*, int32_t&)
{
    if (mRelaySought)
        return XUI_S_OK;
    // Set before the search, so a failed one is not repeated. If there is no scene yet, the relay
    // stays without targets, as later starts return early.
    mRelaySought = true;
    _XUIOBJ* found = Xui::XuiFindChildAll(XuiGetOuter(m_hObj), "HUDBlocker", CatchObjectBlocker::s_hClass);
    mRelay = found ? ISObjectCast<CatchObjectBlocker>(found) : nullptr;
    if (!mRelay) {
        TRACE_ALWAYS("CatchObjectHUD: no \"HUDBlocker\" relay in the HUD; its touches reach no game");
        return XUI_S_OK;
    }
    mRelay->clearAll();
    if (_XUIOBJ* scene = GameScene())
        mRelay->addTargetObject(scene);
    return XUI_S_OK;
}

XUIRESULT CatchObjectHUD::OnTimelineEnd(_XUIOBJ*, int32_t&)
{
    _XUIOBJ* scene = GameScene();
    // The payload is the scene's own handle, not the object whose timeline ended.
    if (scene)
        XuiSendMessageData(scene, XM_TIMELINE_END, &scene, sizeof(scene));
    return XUI_S_OK;
}

}  // namespace IStage
