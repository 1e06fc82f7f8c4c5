/*
 * Acts as the root that popups sit under and keeps the clocks that decide when a periodic check is
 * due. The ISUI functions start, stop or restart a clock by its index; OnTimer compares frame time
 * with that clock's start and restarts it once its interval has passed. For the reward clock it
 * then runs the check, provided speech has finished and nothing is loading. Both sides share the
 * global start times, so a restart from outside delays the next check.
 */
#include "IStage/ISRootPopupScene.h"

#include "GEBase/trace.h"
#include "GESound/GESoundAPI.h"
#include "IStage/ISCastTo.h"
#include "IStage/ISCore.h"
#include "IStage/ISMessageBox.h"
#include "IStage/ISMessageIds.h"
#include "IStage/ISRewardPage.h"
#include "IStage/ISStageContext.h"
#include "IStage/IStageModule.h"
#include "xui/Class/XuiBackButtonClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Class/XuiMessageBoxClass.h"
#include "xui/Class/XuiSceneClass.h"
#include "xui/Core/XuiTimer.h"

namespace IStage {

const int GTimerTickInterval[kISUserTimerCount] = {1000, 1000, 1000};
// The least time between two actions, while the table above is the period of the ticks that test
// it. Timer 0 ticks every 1000 ms but is due only after 10000, about ten ticks.
const int GTimerTickMaxInterval[kISUserTimerCount] = {10000, 2000, 1000};
int GTimerTickStart[kISUserTimerCount] = {};
int GTimerTickCount[kISUserTimerCount] = {};

// OnTimer calls this without a null test, so whatever replaces it has to be a real function.
void (*ISRootPopupScene::sRewardCheck)() = ISUI_CheckRewardPagePopupEvent;

namespace {

// The badge queue's timer.
const int kRewardTimer = 2;

bool ValidTimer(int i) { return i >= 0 && i < kISUserTimerCount; }

void RestartClock(int i) { GTimerTickStart[i] = ISCore_GetFrameTotalTime(); }

}  // namespace

XUIRESULT ISRootPopupScene::OnHittest(XUIMessageHittest* hit, int32_t& handled)
{
    // With popups the element's rule holds: a container is hit only where
    // one of its children is. Without any, the root is not hit at all.
    _XUIOBJ* child = nullptr;
    XuiElementGetFirstChild(m_hObj, &child);
    if (!child && hit) {
        hit->bHit = 0;
        handled = 1;
    }
    return XUI_S_OK;
}

XUIRESULT ISRootPopupScene::OnDestroy()
{
    _XUIOBJ* outer = XuiGetOuter(m_hObj);
    // All the ids are killed without tracking which were set, so that no timer stays on the outer
    // object.
    for (int i = 0; i < kISUserTimerCount; ++i)
        XuiKillTimer(outer, uint32_t(i));
    return XUI_S_OK;
}

XUIRESULT ISRootPopupScene::OnWantFocus(int32_t*, int32_t&)
{
    // Each popup is asked; the answer stays the scene's own, so that an
    // empty root can still become its layer's first scene.
    _XUIOBJ* child = nullptr;
    for (XuiElementGetFirstChild(m_hObj, &child); child; XuiElementGetNext(child, &child)) {
        int32_t want = 0;
        XuiSendMessageData(XuiGetOuter(child), XM_WANT_FOCUS, &want, sizeof(want));
    }
    return XUI_S_OK;
}

XUIRESULT ISRootPopupScene::OnTimer(XUIMessageTimer* timer, int32_t&)
{
    // Ids past the tables belong to others and must not index them. Since handled is left alone,
    // even the ticks used here go on to the bases.
    if (!timer || timer->nId >= uint32_t(kISUserTimerCount))
        return XUI_S_OK;
    const int i = int(timer->nId);
    const int now = ISCore_GetFrameTotalTime();
    GTimerTickCount[i] = now;
    if (GTimerTickCount[i] - GTimerTickStart[i] < GTimerTickMaxInterval[i])
        return XUI_S_OK;
    // The clock restarts before the conditions are tested. A reward check held back by speech at
    // 5000 is therefore not retried before 6000.
    GTimerTickStart[i] = now;
    if (i == kRewardTimer && GESound::sndIsCurrentSpeechFinished() && ISCore_GetAsyncLoadingCount() == 0)
        sRewardCheck();
    return XUI_S_OK;
}

XUIRESULT ISRootPopupScene::OnMsgReturn(XUIMessageMessageBoxReturn* answer, int32_t&)
{
    // The record names the box that returned; its layer's topmost popup is
    // looked at.
    _XUIOBJ* box = answer ? answer->hBox : nullptr;
    Xui::XuiCanvas* canvas = nullptr;
    Xui::XuiScene* top = nullptr;
    _XUIOBJ* page = nullptr;
    // The handle is checked before the scene search, because the box may already be gone when its
    // answer arrives.
    if (box && XuiHandleIsValid(box) && XUI_SUCCEEDED(Xui::XuiFindTopScene(box, &canvas, &top)))
        page = ISCore_GetCurrentPopupPageEx(top->m_nNavLayer, nullptr);
    if (!page) {
        TRACE_ALWAYS("ISRootPopupScene::OnMsgReturn no sender handle found!");
        return static_cast<XUIRESULT>(0x8000FFFFu);
    }
    ISMessageBox* popup = ISCastTo<ISMessageBox>(page);
    if (popup && popup->m_nPopupType == ISMB_VisualDictionary)
        ISCore_ResumeBook();
    return XUI_S_OK;
}

XUIRESULT ISRootPopupScene::OnOtherMessage(XUIMessage* message)
{
    // The book's page and spread changes stop here.
    if (message->dwMessage == XM_IS_STAGE_PAGE_CHANGED || message->dwMessage == XM_IS_SPREAD_CHANGED)
        message->bHandled = 1;
    return XUI_S_OK;
}

}  // namespace IStage

void ISUI_SetUserTimerUICheck(int i)
{
    if (!IStage::ValidTimer(i))
        return;
    if (_XUIOBJ* scene = ISCore_CurrentScene(IStage::NavID_PopUp))
        XuiSetTimer(XuiGetOuter(scene), uint32_t(i), IStage::GTimerTickInterval[i]);
    // The clock restarts even when there is no popup scene to carry the timer.
    IStage::RestartClock(i);
}

void ISUI_KillUserTimerUICheck(int i)
{
    if (!IStage::ValidTimer(i))
        return;
    if (_XUIOBJ* scene = ISCore_CurrentScene(IStage::NavID_PopUp))
        XuiKillTimer(XuiGetOuter(scene), uint32_t(i));
    IStage::RestartClock(i);
}

// Puts the next check off by a full interval and leaves the timer itself running.
void ISUI_UserTimerUICheck(int i)
{
    if (IStage::ValidTimer(i))
        IStage::RestartClock(i);
}

void ISUI_RunFrameUICheck(int) {}

void ISUI_UserInteractUICheck() {}

void ISUI_DisableUserInteractUICheck(int) {}
