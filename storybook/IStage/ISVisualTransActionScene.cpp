/*
 * Runs transition actions one after another, on a single visual element that they share.
 * PostAction creates an action, queues it and arms a timer; on each tick Step looks at the head of
 * the queue only, starting it and playing its visual. The end notification of the animation runs
 * DoAction, and a later Step destroys and removes the action once IsDone agrees. When nothing can
 * be played, Step runs DoAction itself, so a missing visual does not block the queue.
 */
#include "IStage/ISVisualTransActionScene.h"

#include "GEBase/Rflx.h"
#include "GEBase/trace.h"
#include "IStage/ISAnim.h"
#include "IStage/ISScene.h"
#include "IStage/ISVisualTransAction.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Class/XuiVisualClass.h"
#include "xui/Core/XuiMessage.h"
#include "xui/Core/XuiTimer.h"

namespace IStage {

namespace {

// The queue steps once a frame on this timer.
constexpr uint32_t kQueueTimer = 1;
// The skin of the transition visuals.
constexpr const char* kDefaultPrefix = "skin2";
// Values of ISTimelineStateChanged::state: an end runs the head's work, a start is only logged.
constexpr int32_t kTimelineEnded = 1;
constexpr int32_t kTimelineStarted = 2;

const char* ClassOf(const VisualTransAction* action)
{
    // Falls back to an empty string because the result goes to a %s of the trace.
    const char* name = action ? rflx::getClassName(action->getClass()) : nullptr;
    return name ? name : "";
}

void SetVisualPrefix(_XUIOBJ* scene, const char* prefix)
{
    XUIMessageGetSetVisualPrefix set = {prefix};
    XuiSendMessageData(scene, XM_SET_VISUAL_PREFIX, &set, sizeof(set));
}

} // namespace

ISVisualTransActionScene::~ISVisualTransActionScene() { DestroyAll(); }

// Called by both OnDestroy and the destructor; the cleared queue makes the second call do nothing.
// A head that has already started gives back its any-input raise in its own destructor.
void ISVisualTransActionScene::DestroyAll()
{
    // Actions still queued are dropped without running.
    for (ActionParams& entry : m_Actions)
        DestroyAction(entry.action);
    m_Actions.clear();
}

XUIRESULT ISVisualTransActionScene::OnCreate()
{
    m_hVisual = nullptr;
    m_bTimerArmed = false;
    return XUI_S_OK;
}

XUIRESULT ISVisualTransActionScene::OnDestroy()
{
    if (m_bTimerArmed)
        XuiKillTimer(m_hObj, kQueueTimer);
    m_bTimerArmed = false;
    DestroyAll();
    return XUI_S_OK;
}

XUIRESULT ISVisualTransActionScene::OnInit(XUIMessageInit*, int32_t&)
{
    _XUIOBJ* scene = XuiGetOuter(m_hObj);
    _XUIOBJ* visual = nullptr;
    // Failures here still return XUI_S_OK and leave m_hVisual null. PlayVisual then returns 0, and
    // the actions do their work without animation.
    if (XUI_FAILED(XuiCreateObject("ISTouchAnimation", &visual)) || !visual) {
        TRACE_ALWAYS("ISVisualTransActionScene: the transition visual cannot be made");
        return XUI_S_OK;
    }
    visual = XuiGetOuter(visual);
    if (XUI_FAILED(XuiElementAddChild(scene, visual))) {
        TRACE_ALWAYS("ISVisualTransActionScene: the transition visual cannot join the scene");
        XuiDestroyObject(visual);
        return XUI_S_OK;
    }
    m_hVisual = visual;
    XuiSendMessageData(visual, XM_INIT, nullptr, 0);
    SetVisualPrefix(scene, kDefaultPrefix);
    XuiSendMessageData(visual, XM_INIT_RESOURCES, nullptr, 0);
    // Hidden until PlayVisual has a visual to show on it.
    XuiElementSetShow(visual, 0);
    XuiElementSetShow(scene, 1);
    return XUI_S_OK;
}

VisualTransAction* ISVisualTransActionScene::PostAction(const char* className, const char* visual,
                                                        const char* animation, const char* prefix)
{
    // The constructor runs here, but Start waits for the timer, so the caller can still set
    // properties on the returned action. The queue keeps ownership: the pointer is dead once Step
    // or DestroyAll has destroyed the action.
    VisualTransAction* action = CreateAction(className);
    if (!action)
        return nullptr;
    ActionParams entry;
    entry.action = action;
    entry.visual = visual ? visual : "";
    entry.animation = animation ? animation : "";
    entry.prefix = prefix ? prefix : "";
    m_Actions.push_back(entry);
    // Armed once; it runs every frame until the scene goes.
    if (!m_bTimerArmed && XUI_SUCCEEDED(XuiSetTimer(m_hObj, kQueueTimer, 0)))
        m_bTimerArmed = true;
    return action;
}

VisualTransAction* ISVisualTransActionScene::CreateAction(const char* className)
{
    rflx::RflxObject* object = nullptr;
    if (!className || rflx::createObject(className, &object) != rflx::ec_ok || !object) {
        TRACE_ALWAYS("ISVisualTransActionScene: no action of class \"%s\"", className ? className : "");
        return nullptr;
    }
    // The class name may belong to any reflected class, so the type is checked before the
    // static_cast; a foreign object is destroyed here, as nobody else holds it.
    if (!rflx::isInstanceOf(object, *VisualTransAction::_class())) {
        TRACE_ALWAYS("ISVisualTransActionScene: \"%s\" is no transition action", className);
        rflx::destroyObject(object);
        return nullptr;
    }
    return static_cast<VisualTransAction*>(object);
}

int ISVisualTransActionScene::DestroyAction(VisualTransAction*& action)
{
    const int result = action ? static_cast<int>(rflx::destroyObject(action)) : 0;
    action = nullptr;
    return result;
}

int ISVisualTransActionScene::PlayVisual(const char* visual, const char* animation, const char* prefix)
{
    if (!m_hVisual)
        return 0;
    if (ISAnim_IsPlaying(m_hVisual, -1))
        ISAnim_Stop(m_hVisual, -1);
    // The prefix goes first, since the visual is looked up under it. Null keeps the current prefix
    // and an empty one selects "skin2"; Step passes a string that is never null, so the prefix of
    // one action does not carry over to the next.
    if (prefix)
        SetVisualPrefix(XuiGetOuter(m_hObj), *prefix ? prefix : kDefaultPrefix);
    Xui::XuiControl* control = Xui::XuiControlFromHandle(m_hVisual);
    // A successful call is not enough: the control must also hold a visual afterwards, or there is
    // nothing to animate.
    if (XUI_FAILED(Xui::XuiControlSetVisual(m_hVisual, visual)) || !control || !control->m_hVisual) {
        TRACE_ALWAYS("ISVisualTransActionScene: no transition visual \"%s\"", visual ? visual : "");
        return 0;
    }
    XuiElementSetShow(m_hVisual, 1);
    return ISAnim_Play(m_hVisual, animation, nullptr, 1, 0, nullptr);
}

void ISVisualTransActionScene::Step()
{
    if (m_Actions.empty())
        return;
    // This reference stays valid if Start or DoAction posts another action, because push_back on a
    // deque does not move its elements.
    ActionParams& head = m_Actions.front();
    // A line for each step of the queue (an action started, its animation
    // started by the clock, the action done): the log tells the frames the
    // queue spends from frames that wait.
    if (!head.started) {
        TRACE_ALWAYS("ISVisualTransActionScene: %s starts, %s %s", ClassOf(head.action), head.visual.c_str(),
                     head.animation.c_str());
        head.started = true;
        head.action->Start();
        // visualDone is read after PlayVisual returns, so an end notification that came during the
        // call does not lead to a second DoAction.
        if (PlayVisual(head.visual.c_str(), head.animation.c_str(), head.prefix.c_str()) == 0 && !head.visualDone) {
            // Without an animation the work is done at once.
            head.visualDone = true;
            head.action->DoAction();
        }
    }
    // Reached in the same tick as the start. An ISMiniGameOutroAction without animation starts,
    // does its work and leaves the queue in one Step; the next action waits for the following
    // tick.
    if (!head.visualDone || !head.action->IsDone())
        return;
    TRACE_ALWAYS("ISVisualTransActionScene: %s done", ClassOf(head.action));
    // pop_front would drop only the pointer, so the action is destroyed first; IsIdle stays false
    // while its destructor runs.
    DestroyAction(head.action);
    m_Actions.pop_front();
}

XUIRESULT ISVisualTransActionScene::OnTimer(XUIMessageTimer*, int32_t& handled)
{
    handled = 1;
    Step();
    return XUI_S_OK;
}

XUIRESULT ISVisualTransActionScene::OnNotifyTimelineStateChanged(_XUIOBJ*, ISTimelineStateChanged* record,
                                                                 int32_t&)
{
    if (!record || m_Actions.empty())
        return XUI_S_OK;
    ActionParams& head = m_Actions.front();
    // The clock starts a played animation at its next pass, before it moves.
    if (record->state == kTimelineStarted && head.started && !head.visualDone)
        TRACE_ALWAYS("ISVisualTransActionScene: %s %s runs", head.visual.c_str(), head.animation.c_str());
    if (record->state != kTimelineEnded)
        return XUI_S_OK;
    // A second end of the same head does not run its work twice.
    if (head.visualDone)
        return XUI_S_OK;
    // Set before DoAction, so that a notification arriving during the work is ignored. Destroying
    // the action is left to Step, which lets the work go on over several frames.
    head.visualDone = true;
    head.action->DoAction();
    return XUI_S_OK;
}

} // namespace IStage
