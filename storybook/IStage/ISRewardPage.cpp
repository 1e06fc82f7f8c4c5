#include "IStage/ISRewardPage.h"

#include "GEBase/trace.h"
#include "IStage/ISCore.h"
#include "IStage/ISMessageBox.h"
#include "IStage/ISRootPopupScene.h"
#include "IStage/ISScene.h"
#include "IStage/ISSndSequencer.h"
#include "xui/Class/XuiMessageBoxClass.h"
#include "xui/Core/XuiObject.h"
#include "xui/Core/XuiTimer.h"

using namespace Xui;

namespace IStage {

int GActivedRewardPageCount = 0;

namespace {

const char kBadgeAlert[] = "UI_HUD_Icon_BadgeAlert_BadgeAlert";
// The pop-up's own clock: it counts frame time from its arrival.
const uint32_t kCloseTimer = 1;
const int32_t kCloseTimerPeriod = 16;
const int kTimeOnScreen = 1000;
const int kPressBonus = 800;
// The popup root's user timer that checks the queue.
const int kRewardCheckTimer = 2;
// A request that fails this many shows in a row (its visual is missing) is
// dropped: while it waits, the book's page cannot end.
const int kMaxFailedShows = 5;
int gFrontFailures = 0;

void DropFront()
{
    GRewardPageStack.pop_front();
    gFrontFailures = 0;
}

// Shows the front request and drops it once it is shown; a failed show keeps
// it for the next try. A request whose parent has gone can never show.
void ShowFront()
{
    if (GRewardPageStack.empty())
        return;
    const _rdparams_& front = GRewardPageStack.front();
    if (!XuiHandleIsValid(front.mParent)) {
        TRACE_ALWAYS("ISRewardPage: the parent of the reward page \"%s\" has gone; the request is dropped",
                     front.mVisual.c_str());
        DropFront();
        return;
    }
    if (XUI_SUCCEEDED(_ISShowRewardPage(front))) {
        DropFront();
    } else if (++gFrontFailures >= kMaxFailedShows) {
        TRACE_ALWAYS("ISRewardPage: the reward page \"%s\" failed to show %d times; the request is dropped",
                     front.mVisual.c_str(), gFrontFailures);
        DropFront();
    }
}

}  // namespace

XUIRESULT _ISShowRewardPage(const _rdparams_& request)
{
    ISMBPopupData data;
    data.mType = ISMB_Reward;
    data.mReward.mText1 = request.mText1.c_str();
    data.mReward.mText2 = request.mText2.c_str();
    data.mReward.mQuiet = request.mQuiet;

    _XUIOBJ* spread = ISCore_GetSpread();
    XuiMessageBoxParams params = {};
    params.cbSize = sizeof(params);
    params.szVisual = request.mVisual.c_str();
    params.szPrefix = spread ? ISSceneVisualPrefix(spread) : nullptr;
    params.hOwner = request.mParent;
    params.szTitle = request.mText1.c_str();
    params.szText = request.mText2.c_str();
    params.cbUserData = sizeof(data);
    params.pvUserData = &data;
    const XUIRESULT hr = ISShowMessageBox(&params, nullptr);
    if (XUI_SUCCEEDED(hr) && request.mQuiet == 0)
        ISSnd_PlaySequence(kBadgeAlert, 0, -1, 1, 0, nullptr, 0, nullptr, nullptr);
    return hr;
}

XUIRESULT ISRewardPage::OnCreate()
{
    ++GActivedRewardPageCount;
    return XUI_S_OK;
}

XUIRESULT ISRewardPage::OnDestroy()
{
    XuiKillTimer(XuiGetOuter(m_hObj), kCloseTimer);
    --GActivedRewardPageCount;
    return XUI_S_OK;
}

XUIRESULT ISRewardPage::OnNotifyPress(_XUIOBJ*, int32_t& handled)
{
    handled = 1;
    mElapsed += kPressBonus;
    return XUI_S_OK;
}

XUIRESULT ISRewardPage::OnTimelineEnd(_XUIOBJ*, int32_t&)
{
    XuiMessageBox* box = XuiMessageBoxFromHandle(m_hObj);
    if (!box)
        return XUI_S_OK;
    switch (box->m_nState) {
    case XUI_MSGBOX_OPENING:
    case 3:
        // Arrived: idle, so that the message box bases leave it up; the
        // close timer takes it away.
        XuiSetTimer(XuiGetOuter(m_hObj), kCloseTimer, kCloseTimerPeriod);
        box->m_nState = XUI_MSGBOX_IDLE;
        break;
    case XUI_MSGBOX_CLOSING:
    case XUI_MSGBOX_CLOSING_ALT:
        // Left: the next request comes up at once; the bases then remove
        // this one.
        if (GRewardPageStack.empty())
            ISUI_KillUserTimerUICheck(kRewardCheckTimer);
        else
            ShowFront();
        break;
    default:
        break;
    }
    return XUI_S_OK;
}

XUIRESULT ISRewardPage::OnTimer(XUIMessageTimer* timer, int32_t& handled)
{
    // Other timers (the message box's own destroy timer) go on to the bases.
    if (!timer || timer->nId != kCloseTimer)
        return XUI_S_OK;
    handled = 1;
    mElapsed += ISCore_GetFrameDeltaTime();
    if (mElapsed <= kTimeOnScreen)
        return XUI_S_OK;
    _XUIOBJ* outer = XuiGetOuter(m_hObj);
    XuiKillTimer(outer, kCloseTimer);
    mElapsed = 0;
    // Last: a box without a way out is destroyed by the close.
    XuiMessageBox_Close(outer);
    return XUI_S_OK;
}

}  // namespace IStage

void ISUI_CheckRewardPagePopupEvent()
{
    if (IStage::GActivedRewardPageCount == 0)
        IStage::ShowFront();
}
