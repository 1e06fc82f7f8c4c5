#include "IStage/ISEvent.h"

#include <deque>

#include "GEBase/sys.h"
#include "GEBase/trace.h"
#include "IStage/ISAnim.h"
#include "IStage/ISDragable.h"
#include "IStage/ISObjectCast.h"
#include "IStage/ISSndSequencer.h"
#include "IStage/ISSound.h"
#include "IStage/ISText.h"
#include "IStage/ISTouchAnimation.h"

namespace {

// More pending records than this means nobody reads the queue.
const size_t kMaxPendingEvents = 100;

std::deque<ISEvent>& Queue()
{
    static std::deque<ISEvent> queue;
    return queue;
}

// Stale by the given clock readings: made in an earlier frame and at least
// one frame time ago.
bool IsStale(const ISEvent& event, unsigned frame, float time, float frameTime)
{
    return event.getFrame() < frame && time - event.getTime() >= frameTime;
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
    stamp();
    return *this;
}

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
