/*
 * Passes mouse messages from one control to a list of target objects and repeats the last position
 * on a timer. Down and up go out at once, while a move only updates the stored position, which the
 * next timer tick sends. The pair (-1, -1) in mHeldX and mHeldY stands for no touch and silences
 * the timer.
 */
#include "MiniGames/CatchObject/FrameWork/CatchObjectBlocker.h"

#include <algorithm>

#include "xui/Core/XuiMessage.h"
#include "xui/Core/XuiTimer.h"

namespace {

const uint32_t kBlockerFrameTimer = 0;

}  // namespace

void CatchObjectBlocker::SendToTargets(uint32_t id, XUIMessageMouse& mouse)
{
    // A target destroyed while the relay lives (its scene closed first) is
    // dropped, never sent to. A copy: a target may change the list while it
    // handles the message.
    mTargets.erase(std::remove_if(mTargets.begin(), mTargets.end(), [](_XUIOBJ* t) { return !XuiHandleIsValid(t); }),
                   mTargets.end());
    const std::vector<_XUIOBJ*> targets = mTargets;
    for (_XUIOBJ* target : targets) {
        // Checked again because an earlier target's handler may have destroyed this one during the
        // loop.
        if (!XuiHandleIsValid(target))
            continue;
        // Each target gets its own copy, so one that alters the message does not affect the next.
        XUIMessageMouse data = mouse;
        XuiSendMessageData(XuiGetOuter(target), id, &data, sizeof(data));
    }
}

XUIRESULT CatchObjectBlocker::OnDestroy()
{
    XuiKillTimer(m_hObj, kBlockerFrameTimer);
    return XUI_S_OK;
}

XUIRESULT CatchObjectBlocker::OnInit(XUIMessageInit*, int32_t&)
{
    XuiSetTimer(m_hObj, kBlockerFrameTimer, 0);
    mHeldX = -1.0f;
    mHeldY = -1.0f;
    return XUI_S_OK;
}

XUIRESULT CatchObjectBlocker::OnTimer(XUIMessageTimer*, int32_t&)
{
    if (!IsHeld())
        return XUI_S_OK;
    XUIMessageMouse move = {};
    // Repeated moves carry whole pixels, 12.7 becoming 12, whereas the down message keeps its
    // fraction.
    move.x = float(int(mHeldX));
    move.y = float(int(mHeldY));
    SendToTargets(XM_MOUSE_MOVE, move);
    return XUI_S_OK;
}

XUIRESULT CatchObjectBlocker::OnMouseDown(XUIMessageMouse* mouse, int32_t&)
{
    if (!mouse)
        return XUI_S_OK;
    mHeldX = mouse->x;
    mHeldY = mouse->y;
    SendToTargets(XM_MOUSE_DOWN, *mouse);
    return XUI_S_OK;
}

XUIRESULT CatchObjectBlocker::OnMouseUp(XUIMessageMouse* mouse, int32_t&)
{
    // Cleared before sending, so a target that asks IsHeld while handling the up already sees the
    // touch as over. A null mouse still sends an up, at (0, 0).
    mHeldX = -1.0f;
    mHeldY = -1.0f;
    XUIMessageMouse up = {};
    if (mouse) {
        up.dwButton = mouse->dwButton;
        up.reserved0 = mouse->reserved0;
        up.x = float(int(mouse->x));
        up.y = float(int(mouse->y));
    }
    SendToTargets(XM_MOUSE_UP, up);
    return XUI_S_OK;
}

XUIRESULT CatchObjectBlocker::OnMouseMove(XUIMessageMouse* mouse, int32_t&)
{
    // Several moves between two ticks reach the targets as one, with the last position.
    if (mouse) {
        mHeldX = mouse->x;
        mHeldY = mouse->y;
    }
    return XUI_S_OK;
}
