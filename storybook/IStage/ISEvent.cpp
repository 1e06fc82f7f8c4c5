#include "IStage/ISEvent.h"

#include <deque>

#include "GEBase/LiveObjects.h"
#include "GEBase/sys.h"
#include "GEBase/trace.h"
#include "IStage/ISAnim.h"
#include "IStage/ISDragable.h"
#include "IStage/ISObjectCast.h"
#include "IStage/ISScriptBinding.h"
#include "IStage/ISSndSequencer.h"
#include "IStage/ISSound.h"
#include "IStage/ISText.h"
#include "IStage/ISTouchAnimation.h"
#include "ScriptManager/ScriptApi.h"

namespace {

// More pending records than this means nobody reads the queue.
const size_t kMaxPendingEvents = 100;

std::deque<ISEvent>& Queue()
{
    static std::deque<ISEvent> queue;
    return queue;
}

// Stale by the given clock readings: made before the last frame and at least
// one frame time ago. The scripts read the queue early in a frame, before the
// UI's timelines and presses push theirs: a record of the last frame has not
// been before them yet, however long ago by the clock it was made (a release
// that a press range's end reports early in a frame would otherwise go before
// the next frame's scripts see it, and the press it ends would stay open).
bool IsStale(const ISEvent& event, unsigned frame, float time, float frameTime)
{
    return event.getFrame() + 1 < frame && time - event.getTime() >= frameTime;
}

void DropStaleFront()
{
    std::deque<ISEvent>& queue = Queue();
    while (!queue.empty() && queue.front().sweepAble())
        queue.pop_front();
}

}  // namespace

ISEvent::ISEvent() { stamp(); }

ISEvent::ISEvent(const ISEvent& other)
    : mType(other.mType), mNumber(other.mNumber), mSender(other.mSender), mReceiver(other.mReceiver)
{
    track(other);
    stamp();
}

ISEvent& ISEvent::operator=(const ISEvent& other)
{
    if (this == &other)
        return *this;
    mType = other.mType;
    mNumber = other.mNumber;
    mSender = other.mSender;
    mReceiver = other.mReceiver;
    track(other);
    stamp();
    return *this;
}

// The generation is the one the source knew for this very handle, else the
// live one now: records are copied into the queue and into scripts right
// after they are filled, while their objects live.
ISEvent::Named ISEvent::Track(_XUIOBJ* handle, const Named& known)
{
    Named named;
    named.handle = handle;
    if (handle)
        named.generation = known.handle == handle && known.generation ? known.generation
                                                                        : LiveObjects::Generation(handle);
    return named;
}

_XUIOBJ* ISEvent::Live(_XUIOBJ* handle, const Named& known)
{
    if (!handle)
        return nullptr;
    if (known.handle == handle && known.generation)
        return LiveObjects::IsAlive(handle, known.generation) ? handle : nullptr;
    return LiveObjects::Generation(handle) ? handle : nullptr;
}

void ISEvent::track(const ISEvent& other)
{
    mSenderSeen = Track(other.mSender, other.mSenderSeen);
    mReceiverSeen = Track(other.mReceiver, other.mReceiverSeen);
}

_XUIOBJ* ISEvent::getSender() const { return Live(mSender, mSenderSeen); }

_XUIOBJ* ISEvent::getReceiver() const { return Live(mReceiver, mReceiverSeen); }

void ISEvent::stamp()
{
    mFrame = sys::getFrameCount();
    mTime = sys::getTime();
}

bool ISEvent::sweepAble() const { return IsStale(*this, sys::getFrameCount(), sys::getTime(), sys::getFrameTime()); }

ISEvent* ISEQueue_Push(const ISEvent* event)
{
    if (!event)
        return nullptr;
    std::deque<ISEvent>& queue = Queue();
    if (queue.size() > kMaxPendingEvents) {
        TRACE_ALWAYS("Event data in ISEQueue is too many!");
        queue.clear();
    }
    queue.push_back(*event);
    return &queue.back();
}

int ISEQueue_Empty() { return Queue().empty() ? 1 : 0; }

ISEvent* ISEQueue_GetTop()
{
    DropStaleFront();
    std::deque<ISEvent>& queue = Queue();
    return queue.empty() ? nullptr : &queue.front();
}

void ISEQueue_Pop()
{
    DropStaleFront();
    std::deque<ISEvent>& queue = Queue();
    if (!queue.empty())
        queue.pop_front();
}

void ISEQueue_Sweep()
{
    const float time = sys::getTime();
    const unsigned frame = sys::getFrameCount();
    const float frameTime = sys::getFrameTime();
    std::deque<ISEvent>& queue = Queue();
    auto fresh = queue.begin();
    while (fresh != queue.end() && IsStale(*fresh, frame, time, frameTime))
        ++fresh;
    queue.erase(queue.begin(), fresh);
}

void ISEQueue_Clear() { Queue().clear(); }

bool IsEventDone(const ISEvent* event)
{
    if (!event)
        return true;
    switch (event->getType()) {
    case Event_AnimEnd:
        if (IStage::ISObjectCast<IStage::ISTouchAnimation>(event->getSender()))
            return ISAnim_IsPlaying(event->getSender(), event->getNumber()) == 0;
        return ISSpread_TimelineIsStopped(event->getSender(), event->getNumber()) != 0;
    case Event_TextAnimEnd: {
        // The word is a list of one; the number is its highlight's id.
        _XUIOBJ* word = event->getSender();
        return ISText_IsHighlighting(&word, 1, event->getNumber()) == 0;
    }
    case Event_SndEnd:
        return ISSnd_IsPlaying(event->getNumber()) == 0;
    case Event_SeqEnd:
        return ISSnd_IsSequencePlayingByInstId(static_cast<unsigned>(event->getNumber())) == 0;
    case Event_MoveEnd:
        return !ISDragable_IsMoving(event->getSender(), event->getNumber());
    default:
        return true;
    }
}

namespace {

const struct {
    const char* name;
    int value;
} kEventConstants[] = {
    {"Event_AnimEnd", Event_AnimEnd},
    {"Event_TextAnimEnd", Event_TextAnimEnd},
    {"Event_SndEnd", Event_SndEnd},
    {"Event_SeqEnd", Event_SeqEnd},
    {"Event_TextTouch", Event_TextTouch},
    {"Event_AnimTouch", Event_AnimTouch},
    {"Event_NotifyPress", Event_NotifyPress},
    {"Event_NotifyPressRelease", Event_NotifyPressRelease},
    {"Event_DragDrop", Event_DragDrop},
    {"Event_ShakeDevice", Event_ShakeDevice},
    {"Event_TiltDevice", Event_TiltDevice},
    {"Event_GotoNextPage", Event_GotoNextPage},
    {"Event_GotoPrevPage", Event_GotoPrevPage},
    {"Event_MoveEnd", Event_MoveEnd},
    {"Event_PhysicsCollision", Event_PhysicsCollision},
    {"Event_PhysicsMousePress", Event_PhysicsMousePress},
    {"Event_PhysicsMouseRelease", Event_PhysicsMouseRelease},
    {"Event_PageChanged", Event_PageChanged},
    {"Event_SpreadChanged", Event_SpreadChanged},
};

// The script methods read the event without changing it.
template <class R, R (*Read)(const ISEvent&)>
int EventMethod(lua_State* L)
{
    if (!lua_tinker::check<ISEvent*>(L, 1))
        return lua_error(L);
    lua_tinker::push(L, Read(*lua_tinker::detail::get<ISEvent*>(L, 1)));
    return 1;
}

int Type(const ISEvent& event) { return event.getType(); }
int Number(const ISEvent& event) { return event.getNumber(); }
HXUIOBJ Sender(const ISEvent& event) { return HXUIOBJ(event.getSender()); }
HXUIOBJ Receiver(const ISEvent& event) { return HXUIOBJ(event.getReceiver()); }

}  // namespace

void ISEvent::registerExtra()
{
    lua_State* L = crim::_internal::_current_lua_context();
    for (const auto& constant : kEventConstants) {
        lua_pushnumber(L, constant.value);
        lua_setglobal(L, constant.name);
    }
    const struct {
        const char* name;
        lua_CFunction method;
    } methods[] = {
        {"getType", EventMethod<int, Type>},
        {"getSender", EventMethod<HXUIOBJ, Sender>},
        {"getReceiver", EventMethod<HXUIOBJ, Receiver>},
        {"getNumber", EventMethod<int, Number>},
    };
    lua_tinker::detail::push_class(L, lua_tinker::class_key<ISEvent>());
    if (lua_istable(L, -1)) {
        for (const auto& method : methods) {
            lua_pushstring(L, method.name);
            lua_pushcfunction(L, method.method);
            lua_rawset(L, -3);
        }
    }
    lua_pop(L, 1);
}
