/*
 * Turns dispatched touch and button messages into queue entries. Each queue subscribes through its
 * type table, but its Notify pushes only the state-changed message and returns false for others.
 */
#include "Selk/EventQueues.h"

namespace Quorvel {
namespace Selk {

namespace {
const tEventType kTouchEvents[] = {kAllTouchEvents};
const tEventType kButtonEvents[] = {kAllButtonEvents};
} // namespace

CTouchEventQueue::CTouchEventQueue() : CEventQueue(kTouchEvents, 1) {}

bool CTouchEventQueue::Notify(const IEventMessage& message)
{
    if (message.GetEventType() != kTouchStateChanged)
        return false;
    // static_cast checks nothing itself: the type test above is what permits the downcast.
    const tTouchData data = static_cast<const CTouchMessage&>(message).GetTouchState();
    push({data.touchState, data.x, data.y, 0, data.time, 0});
    return true;
}

CButtonEventQueue::CButtonEventQueue() : CEventQueue(kButtonEvents, 1) {}

bool CButtonEventQueue::Notify(const IEventMessage& message)
{
    if (message.GetEventType() != kButtonStateChanged)
        return false;
    const tButtonData data = static_cast<const CButtonMessage&>(message).GetButtonState();
    push({data.buttonState, data.buttonTransition, data.time, 0});
    return true;
}

} // namespace Selk
} // namespace Quorvel
