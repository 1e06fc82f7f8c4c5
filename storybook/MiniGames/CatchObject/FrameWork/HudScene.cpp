/*
 * Ties one HUD scene to a navigation layer and plays parts of its timeline. NavigateForward stores
 * the layer and the timeline, which the play and stop calls need, and NavigateBack forgets both.
 * Without a timeline those two calls do nothing.
 */
#include "MiniGames/CatchObject/FrameWork/HudScene.h"

#include "GEBase/trace.h"
#include "IStage/ISCore.h"
#include "IStage/ISSceneInitData.h"
#include "xui/Core/XuiObject.h"
#include "xui/Core/XuiTimeline.h"

void HudScene::NavigateForward(unsigned layer, const char* basePath, const char* sceneFile, const char* skin,
                               const char* skin2, const char*)
{
    ISSceneInitData init;
    ISSceneInitDataInit(&init, basePath, sceneFile, skin, skin2, 0, -1, -1);
    ISCore_NavigateForward(layer, &init);
    // Stored even if no scene or timeline is found below, so NavigateBack still addresses this
    // layer.
    mHudLayer = layer;
    mHudTimeline = nullptr;
    _XUIOBJ* scene = ISCore_CurrentScene(layer);
    if (!scene || XUI_FAILED(XuiElementGetTimeline(scene, &mHudTimeline)))
        mHudTimeline = nullptr;
}

int HudScene::NavigateBack()
{
    // Needs the stored layer, so the reset to kNoLayer has to come afterwards.
    const int result = ISCore_NavigateBack(mHudLayer);
    mHudTimeline = nullptr;
    mHudLayer = kNoLayer;
    return result;
}

void HudScene::PlayTimeline(const char* from, const char* to)
{
    if (!mHudTimeline)
        return;
    const XUINamedFrame* start = XUITimeline_FindNamedFrame(mHudTimeline, from);
    const XUINamedFrame* end = XUITimeline_FindNamedFrame(mHudTimeline, to);
    _XUIOBJ* scene = ISCore_CurrentScene(mHudLayer);
    if (!start || !end || !scene) {
        trace(__FILE__, __LINE__, false, false, false, "HudScene: no HUD range \"%s\" to \"%s\"", from, to);
        return;
    }
    XuiElementPlayTimeline(scene, start->nFrame, start->nFrame, end->nFrame, 0, 1);
}

void HudScene::StopTimeline()
{
    if (!mHudTimeline)
        return;
    if (_XUIOBJ* scene = ISCore_CurrentScene(mHudLayer))
        XuiElementStopTimeline(scene, 1);
}
