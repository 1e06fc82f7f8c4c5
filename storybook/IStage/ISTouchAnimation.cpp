/*
 * Drives a touchable control whose visual carries named timeline ranges such as "Normal",
 * "Random0" or "Press". A timer counts down while the control is idle, then starts a random
 * variant; the end of that range brings back "Normal" and a fresh countdown. Commanded and press
 * animations put the control in the playing state, which stops the countdown and refuses presses
 * until the state changes. Timeline messages move the state on and tell the parents, while mouse
 * messages become press and release notifications. Rendering and hit testing go through the visual
 * as well as the control.
 */
#include "IStage/ISTouchAnimation.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "GEBase/Math/tRandom.h"
#include "GEBase/trace.h"
#include "GERender/GLPort.h"
#include "GERender/RHI.h"
#include "IStage/ISCore.h"
#include "IStage/ISEvent.h"
#include "IStage/ISScene.h"
#include "xui/Class/XuiButtonClass.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XuiFocus.h"
#include "xui/Core/XuiModule.h"
#include "xui/Core/XuiProperty.h"
#include "xui/Core/XuiRender.h"
#include "xui/Core/XuiTimeline.h"
#include "xui/Core/XuiTimer.h"

using namespace Xui;

namespace IStage {

namespace {

constexpr uint32_t kIdleTimer = 0;
constexpr int kIdleTimerPeriodMs = 50;
// A control whose interval is exactly this pair counts as not customised, and ResetIdleTime then
// asks for the ambient range instead.
constexpr int kDefaultIntervalBegin = 2000;
constexpr int kDefaultIntervalEnd = 5000;
constexpr int kRandomIdleCount = 5;
// One frame of the timelines, in ms.
constexpr float kFrameMs = 16.666668f;

// The order the idle variants are tried in, shared by every touch animation
// and kept between draws.
int g_RandomIdleOrder[kRandomIdleCount] = {0, 1, 2, 3, 4};

// The argument is passed on every call, so each format used here carries one %s, also where the
// caller supplies no text.
void TraceAll(int line, const char* format, const char* argument = "")
{
    TraceCategoryGuard guard(kTraceCategoryAll);
    trace("IStage/ISTouchAnimation.cpp", line, false, false, false, format, argument);
}

// The order the press variants are tried in, kept like the idle order.
int g_RandomPressOrder[kRandomIdleCount] = {0, 1, 2, 3, 4};

// Gives null both for a missing visual and for a failed query, so callers need to test only the
// timeline.
XUITimeline* VisualTimeline(_XUIOBJ* visual)
{
    XUITimeline* timeline = nullptr;
    if (visual && XUI_FAILED(XuiElementGetTimeline(visual, &timeline)))
        return nullptr;
    return timeline;
}

_XUIOBJ* VisualOf(_XUIOBJ* control)
{
    XuiControl* instance = XuiControlFromHandle(control);
    return instance ? instance->m_hVisual : nullptr;
}

// Plays the visual's timeline once from the named frame to endName (to the
// timeline's end when endName is absent or not found); false when the start
// frame is missing or the play fails.
bool PlayNamedRange(_XUIOBJ* visual, XUITimeline* timeline, const char* name, const char* endName)
{
    const XUINamedFrame* start = XUITimeline_FindNamedFrame(timeline, name);
    if (!start)
        return false;
    const XUINamedFrame* end = endName ? XUITimeline_FindNamedFrame(timeline, endName) : nullptr;
    return XUI_SUCCEEDED(XuiElementPlayTimeline(visual, start->nFrame, start->nFrame, end ? end->nFrame : -1, 0, 1));
}

// Shuffles the order and plays the first "<prefix>%d" range of it that
// exists and plays, up to "End<prefix>%d"; false when none does.
bool PlayShuffledRange(_XUIOBJ* visual, XUITimeline* timeline, int* order, const char* prefix)
{
    // Shuffles in place, so the next draw starts from this result. The array must stay a
    // permutation of 0 to 4 for each variant to be tried once.
    ISShuffleIndices(order, kRandomIdleCount);
    for (int i = 0; i < kRandomIdleCount; ++i) {
        char from[32], to[32];
        // With prefix "Random" and index 3 the range runs from "Random3" to "EndRandom3". An index
        // without a start frame is passed over, so a visual may define fewer than five variants.
        std::snprintf(from, sizeof(from), "%s%d", prefix, order[i]);
        std::snprintf(to, sizeof(to), "End%s%d", prefix, order[i]);
        if (PlayNamedRange(visual, timeline, from, to))
            return true;
    }
    return false;
}

}  // namespace

void ISShuffleIndices(int* indices, int n)
{
    // Swaps each element with one at or before its place: at i = 3, j is drawn from 0 to 3. Only
    // swaps are made, so no index is lost or doubled, and n of 0 or 1 changes nothing.
    for (int i = 1; i < n; ++i) {
        const int j = std::rand() % (i + 1);
        const int swapped = indices[i];
        indices[i] = indices[j];
        indices[j] = swapped;
    }
}

const XUIElementPropDef* ISTouchAnimation::_GetPropDef(uint32_t* count)
{
    // Static because the pointer is handed to the caller. A new property needs a larger array and
    // the same new number in the sort and in the count.
    static XUIElementPropDef table[3];
    static bool filled = false;
    if (!filled) {
        table[0] = XuiPropDef<ISTouchAnimation>("EnableOverClick", XUI_EPT_BOOL, &ISTouchAnimation::m_bEnableOverClick,
                                                XuiDefault_False(), nullptr);
        table[1] = XuiPropDef<ISTouchAnimation>("RandomIntervalBegin", XUI_EPT_INTEGER,
                                                &ISTouchAnimation::m_nRandomIntervalBegin, XuiDefault_IntegerZero(), nullptr);
        table[2] = XuiPropDef<ISTouchAnimation>("RandomIntervalEnd", XUI_EPT_INTEGER,
                                                &ISTouchAnimation::m_nRandomIntervalEnd, XuiDefault_IntegerZero(), nullptr);
        filled = true;
    }
    XuiSortPropDefs(table, 3);
    *count = 3;
    return table;
}

// Keeps m_bPlaying in step with the state, so the state should be changed only through here. A
// random idle variant does not count as playing.
void ISTouchAnimation::SetState(int state)
{
    m_nAnimState = state;
    m_bPlaying = state == State_Playing ? 1 : 0;
}

XUIRESULT ISTouchAnimation::OnCreate()
{
    m_hObj->renderDelegate.Bind<ISTouchAnimation, &ISTouchAnimation::OnRender>(this);
    SetState(State_Idle);
    m_bEnableOverClick = 0;
    // Must come before ResetIdleTime, which draws the first countdown from these two members.
    ISAnim_GetDefaultAmbientIdleTimeRange(&m_nRandomIntervalBegin, &m_nRandomIntervalEnd);
    m_nAnimInst = -1;
    m_bNotifyEnd = m_bBackToNormal = m_bPointerDown = 0;
    m_LastAnimation.clear();
    ResetIdleTime();
    return XUI_S_OK;
}

// Draws a new countdown and forgets the last animation: its id, name and both end flags. Callers
// that need one of these must save it before the call or set it afterwards.
void ISTouchAnimation::ResetIdleTime()
{
    int begin = m_nRandomIntervalBegin;
    int end = m_nRandomIntervalEnd;
    if (begin == kDefaultIntervalBegin && end == kDefaultIntervalEnd)
        ISAnim_GetAmbientIdleTimeRange(&begin, &end);
    // A range given the wrong way round is taken in order, so the draw
    // never divides by zero or a negative count.
    if (end < begin) {
        const int swapped = begin;
        begin = end;
        end = swapped;
    }
    // Both ends are included: 2000 and 5000 give 2000 plus a remainder of 0 to 3000. With equal
    // ends the divisor is 1 and the countdown is that value.
    m_nIdleCountdown = begin + tMath::iRandom() % (end - begin + 1);
    m_nAnimInst = -1;
    m_LastAnimation.clear();
    m_bNotifyEnd = m_bBackToNormal = 0;
}

// Starts the range only; the state and the countdown are left to the caller.
XUIRESULT ISTouchAnimation::PlayNormal()
{
    return XuiControlPlayVisualRange(m_hObj, "Normal", nullptr, "EndNormal");
}

void ISTouchAnimation::Idle()
{
    ResetIdleTime();
    // On failure the state stays as it was, though the countdown, id, name and end flags have
    // already been reset.
    if (PlayNormal() != XUI_S_OK) {
        TraceAll(__LINE__, "ISTouchAnimation::Idle failed!%s");
        return;
    }
    SetState(State_Idle);
}

// Changes the state and nothing else: the timeline is not touched, and the idle countdown goes on
// from the value it had.
void ISTouchAnimation::Pause()
{
    SetState(State_Idle);
}

int ISTouchAnimation::PlayAnimation(const char* name, const char* endName, int notifyEnd, int backToNormal,
                                    int* outInstId)
{
    if (!name)
        return 0;
    // "Normal" is a request to go idle, not an animation with an id, so it returns 0 and leaves
    // outInstId alone.
    if (std::strcmp(name, "Normal") == 0) {
        Idle();
        return 0;
    }
    _XUIOBJ* visual = VisualOf(m_hObj);
    XUITimeline* timeline = VisualTimeline(visual);
    // The range is started before any member is written, so a failed call leaves the state, flags
    // and id of the current animation intact.
    if (!timeline || !PlayNamedRange(visual, timeline, name, endName))
        return 0;
    SetState(State_Playing);
    m_bNotifyEnd = notifyEnd;
    m_bBackToNormal = backToNormal;
    m_nAnimInst = ISGenAnimInst();
    if (outInstId)
        *outInstId = m_nAnimInst;
    m_LastAnimation = name;
    return 1;
}

// Plays without an instance id or name, so these variants cannot be told apart from outside as
// commanded animations can. The state changes only when a variant has started.
bool ISTouchAnimation::PlayRandomIdle()
{
    _XUIOBJ* visual = VisualOf(m_hObj);
    XUITimeline* timeline = VisualTimeline(visual);
    if (!timeline || !PlayShuffledRange(visual, timeline, g_RandomIdleOrder, "Random"))
        return false;
    SetState(State_RandomIdle);
    return true;
}

int ISTouchAnimation::PlayRandomPressAnimation()
{
    _XUIOBJ* visual = VisualOf(m_hObj);
    XUITimeline* timeline = VisualTimeline(visual);
    if (!timeline)
        return 0;
    // Numbered variants "Press0" to "Press4" come first, and the plain "Press" range serves a
    // visual that has none of them.
    if (!PlayShuffledRange(visual, timeline, g_RandomPressOrder, "Press") &&
        XuiControlPlayVisualRange(m_hObj, "Press", nullptr, "EndPress") != XUI_S_OK)
        return 0;
    SetState(State_Playing);
    // Has to precede the id and name below, which it would otherwise wipe. It also clears the end
    // flags, so OnTimelineEnd leaves a finished press in the playing state.
    ResetIdleTime();
    m_nAnimInst = ISGenAnimInst();
    m_LastAnimation = "Press";
    return 1;
}

XUIRESULT ISTouchAnimation::OnDestroy()
{
    XuiKillTimer(m_hObj, kIdleTimer);
    return XUI_S_OK;
}

XUIRESULT ISTouchAnimation::OnInit(XUIMessageInit*, int32_t&)
{
    // Counterpart of the kill in OnDestroy; both must use the same timer id.
    XuiSetTimer(m_hObj, kIdleTimer, kIdleTimerPeriodMs);
    return XUI_S_OK;
}

XUIRESULT ISTouchAnimation::OnTimer(XUIMessageTimer*, int32_t& handled)
{
    handled = 1;
    _XUIOBJ* parent = nullptr;
    // While the parent's timeline is paused the countdown stands still, so no variant starts in a
    // paused scene.
    if (XUI_SUCCEEDED(XuiElementGetParent(m_hObj, &parent)) && parent) {
        XUITimeline* parentTimeline = nullptr;
        if (XUI_SUCCEEDED(XuiElementGetTimeline(parent, &parentTimeline)) && parentTimeline &&
            XUITimeline_IsPaused(parentTimeline))
            return XUI_S_OK;
    }
    // A hidden control, or one that is playing, keeps its remaining countdown.
    if (!XuiElementIsShown(XuiGetOuter(m_hObj)) || m_nAnimState != State_Idle)
        return XUI_S_OK;
    m_nIdleCountdown -= ISCore_GetFrameDeltaTime();
    if (m_nIdleCountdown > 0)
        return XUI_S_OK;
    _XUIOBJ* visual = VisualOf(m_hObj);
    if (!visual) {
        // Without a visual there is nothing to play, so the next attempt waits another 5000
        // instead of coming on every tick.
        m_nIdleCountdown = 5000;
        return XUI_S_OK;
    }
    XUITimeline* timeline = VisualTimeline(visual);
    if (!timeline)
        return XUI_S_OK;
    // The idle range always finishes before a variant starts.
    const XUINamedFrame* endNormal = XUITimeline_FindNamedFrame(timeline, "EndNormal");
    // Waits only when "EndNormal" stops the timeline. For example, at frame 120 the end time is
    // 2000 ms; with the timeline at 1500 the countdown becomes 500 and the variant is put off
    // until then.
    if (endNormal && endNormal->nCommand == XUI_NAMEDFRAME_STOP) {
        const int endTime = static_cast<int>(endNormal->nFrame * kFrameMs);
        if (endTime > timeline->nTime) {
            m_nIdleCountdown = endTime - timeline->nTime;
            return XUI_S_OK;
        }
    }
    // Done before the variant is tried, so a visual without any waits a whole new interval before
    // the next attempt.
    ResetIdleTime();
    PlayRandomIdle();
    return XUI_S_OK;
}

// Sends the outer handle both as the sender and inside the record, so parents see the same object
// in either place.
void ISTouchAnimation::BubbleTimelineState(int32_t state)
{
    ISTimelineStateChanged record = {XuiGetOuter(m_hObj), state};
    if (XUI_FAILED(XuiBubbleNotify(XuiGetOuter(m_hObj), XN_TIMELINE_STATE_CHANGED, XuiGetOuter(m_hObj),
                                   sizeof(record), &record)))
        TraceAll(__LINE__, "[ISTouchAnimation] bubble notify failed!%s");
}

XUIRESULT ISTouchAnimation::OnTimelineStart(_XUIOBJ*, int32_t& handled)
{
    handled = 1;
    // Starts of "Normal" and of random idle variants are not reported to the parents.
    if (m_nAnimState == State_Playing)
        BubbleTimelineState(2);
    return XUI_S_OK;
}

XUIRESULT ISTouchAnimation::OnTimelineEnd(_XUIOBJ*, int32_t& handled)
{
    handled = 1;
    if (m_nAnimState == State_Idle)
        return XUI_S_OK;
    if (m_nAnimState == State_Playing) {
        // Without an end notification the last frame holds until told.
        if (!m_bNotifyEnd)
            return XUI_S_OK;
        // Saved first because ResetIdleTime clears the flag.
        const int backToNormal = m_bBackToNormal;
        SetState(State_Idle);
        ResetIdleTime();
        // Sent after the state and countdown are settled, so a parent that looks at the control
        // from its handler finds it idle.
        BubbleTimelineState(1);
        if (backToNormal && XUI_FAILED(PlayNormal()))
            TraceAll(__LINE__, "[ISTouchAnimation] XuiControlPlayVisualRange : normal failed!%s");
        return XUI_S_OK;
    }
    // Only a random idle variant gets this far. It returns to "Normal" without telling the
    // parents.
    SetState(State_Idle);
    ResetIdleTime();
    if (XUI_FAILED(PlayNormal()))
        TraceAll(__LINE__, "[ISTouchAnimation] XuiControlPlayVisualRange : normal failed!%s");
    return XUI_S_OK;
}

XUIRESULT ISTouchAnimation::OnInitResources(XUIMessage* message, int32_t& handled)
{
    handled = 1;
    m_SigPress.clear();
    if (!m_hObj->hBase || !message)
        return XUI_E_FAIL;
    // The base gets a copy with the handled mark cleared, since this handler has already set the
    // original's and the base should see the message as new.
    XUIMessage forward = *message;
    forward.bHandled = 0;
    const XUIRESULT hr = XuiSendMessage(m_hObj->hBase, &forward);
    if (XUI_FAILED(hr))
        return hr;
    // Tried only after the base has succeeded. A control without a visual has no range to play, so
    // its failure is not traced.
    if (XUI_FAILED(PlayNormal()) && VisualOf(m_hObj))
        TraceAll(__LINE__, "[ISTouchAnimation : %s] : XuiControlPlayVisualRange failed!", XuiObjectId(m_hObj));
    return hr;
}

XUIRESULT ISTouchAnimation::OnMouseDown(XUIMessageMouse*, int32_t& handled)
{
    handled = 1;
    // Set before the refusal below, so a refused press still leads to a release notification when
    // the pointer comes up over the control.
    m_bPointerDown = 1;
    // A playing press or commanded animation refuses presses.
    if (m_nAnimState == State_Playing || !XuiControlIsEnabled(XuiGetOuter(m_hObj)))
        return XUI_S_OK;
    return XuiSendPress(m_hObj, XM_PRESS);
}

XUIRESULT ISTouchAnimation::OnMouseUp(XUIMessageMouse* mouse, int32_t& handled)
{
    handled = 1;
    // Queued for every mouse-up that arrives, whether or not the press began on this control.
    ISEvent event;
    event.mType = Event_NotifyPressRelease;
    event.mSender = XuiGetOuter(m_hObj);
    ISEQueue_Push(&event);
    // Cleared before the release is told, which may destroy this control.
    const bool down = m_bPointerDown != 0;
    m_bPointerDown = 0;
    if (down && mouse) {
        // The release is sent only when the pointer is still over the control; after a drag off
        // it, only the queued event remains.
        XUIMessageHittest hit = {mouse->x, mouse->y, 0};
        XuiSendMessageData(XuiGetOuter(m_hObj), XM_HITTEST, &hit, sizeof(hit));
        if (hit.bHit)
            XuiSendPress(m_hObj, XM_PRESS_RELEASE);
    }
    return XUI_S_OK;
}

// Tests the control's own area first and the visual second, and a point must pass both. A control
// without a visual is hit on its own area alone. Early exits count as a miss because bHit is
// cleared at the start.
XUIRESULT ISVisualHitTest(_XUIOBJ* control, XUIMessageHittest* hit, bool updateTransform, bool refuseZeroWidth)
{
    if (!hit)
        return XUI_S_OK;
    hit->bHit = 0;
    XuiElement* element = XuiElementFromHandle(control);
    if (!element || (refuseZeroWidth && std::fabs(element->m_Width) < 1e-6f))
        return XUI_S_OK;
    // Brings the transform up to date first, so that the test below does not use an outdated
    // position.
    if (updateTransform)
        element->UpdateXForm(nullptr, 0, nullptr);
    if (!element->HitTest(XUIVector{hit->x, hit->y, 0.0f}))
        return XUI_S_OK;
    _XUIOBJ* visual = VisualOf(control);
    if (!visual) {
        hit->bHit = 1;
        return XUI_S_OK;
    }
    // The visual decides by its own shape.
    XUIMessageHittest visualHit = {hit->x, hit->y, 0};
    const XUIRESULT hr = XuiSendMessageData(visual, XM_HITTEST, &visualHit, sizeof(visualHit));
    hit->bHit = visualHit.bHit;
    return hr;
}

XUIRESULT ISTouchAnimation::OnHittest(XUIMessageHittest* hit, int32_t& handled)
{
    handled = 1;
    return ISVisualHitTest(m_hObj, hit, true, true);
}

XUIRESULT ISTouchAnimation::OnRender(XUIMessageRender* render, int32_t& handled)
{
    handled = 1;
    XuiElement* element = XuiElementFromHandle(m_hObj);
    if (!element)
        return XUI_S_OK;
    // The control's transform has to be current before the visual's is computed, as the visual
    // takes it as its parent transform.
    element->UpdateXForm(nullptr, 0, nullptr);
    _XUIOBJ* visual = VisualOf(m_hObj);
    XuiElement* visualElement = XuiElementFromHandle(visual);
    if (!XuiIsElementVisible(render, m_hObj) || !visualElement)
        return XUI_S_OK;
    visualElement->UpdateXForm(&element->m_FullXForm, 0, nullptr);
    _XUIDC* dc = render ? static_cast<_XUIDC*>(render->hDC) : nullptr;
    // Paired with the pop at the end; a return added in between would leave this opacity applied
    // to whatever is drawn next.
    GLPort::tglPushMulAlpha(element->m_Opacity);
    XUIMessageRender data;
    XUIMessage message;
    XuiMessageRender(&message, &data, dc, 0, element->m_BlendMode);
    XUIRESULT hr = XUI_S_OK;
    if (visualElement->m_ClipChildren) {
        // Cut at the visual's own rectangle; the control's children are not
        // drawn on this path.
        XuiClipRect clip;
        // If the clip cannot be set up, nothing is drawn, the result stays a success, and there is
        // no clip to end.
        if (XuiBeginClipRect(dc, visualElement->m_FullXForm, visualElement->m_Width, visualElement->m_Height,
                             RHI::MM_View, &clip)) {
            hr = XuiInvokeRender(visual, &message);
            XuiEndClipRect(clip);
        }
    } else {
        hr = XuiInvokeRender(visual, &message);
        // The visual is drawn first, so the children appear over it in list order. The message is
        // rebuilt for each child to carry its own blend mode, and the first failure ends the walk.
        for (XuiElement* child = element->m_pFirstChild; child && XUI_SUCCEEDED(hr); child = child->m_pNext) {
            XuiMessageRender(&message, &data, dc, 0, child->m_BlendMode);
            hr = XuiInvokeRender(XuiGetOuter(child->m_hObj), &message);
        }
    }
    GLPort::tglPopAlpha();
    return hr;
}

// Marks the message handled and plays nothing; the ranges are started by this class's own play
// methods.
XUIRESULT ISTouchAnimation::OnPlayVisual(XUIMessagePlayVisual*, int32_t& handled)
{
    handled = 1;
    return XUI_S_OK;
}

XUIRESULT ISTouchAnimation::OnPress(XUIMessagePress* press, int32_t& handled)
{
    handled = 1;
    // A connected signal replaces the bubbled notification, so parents do not get XN_PRESS from
    // such a control.
    if (!m_SigPress.empty()) {
        m_SigPress.emit();
        return XUI_S_OK;
    }
    // The user index travels as a single byte, so only the low eight bits of dwUser are kept; a
    // missing message gives 0.
    uint8_t user = press ? static_cast<uint8_t>(press->dwUser) : 0;
    return XuiBubbleNotify(XuiGetOuter(m_hObj), XN_PRESS, XuiGetOuter(m_hObj), 1, &user);
}

// Releases have no signal of their own and bubble even when m_SigPress took the press.
XUIRESULT ISTouchAnimation::OnPressRelease(XUIMessagePressRelease* release, int32_t& handled)
{
    handled = 1;
    uint8_t user = release ? static_cast<uint8_t>(release->dwUser) : 0;
    return XuiBubbleNotify(XuiGetOuter(m_hObj), XN_PRESS_RELEASE, XuiGetOuter(m_hObj), 1, &user);
}

}  // namespace IStage
