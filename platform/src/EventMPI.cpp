// One dispatcher for every device event service. Listeners are called on the
// thread that posts, which off the device is the host's main thread.
#include "Selk/EventMPI.h"
#include "Selk/HostControl.h"
#include "Selk/KernelMPI.h"

#include <algorithm>
#include <mutex>

namespace Quorvel {
namespace Selk {

namespace {
// The state shared by all the services and the Host functions. The lock is recursive because
// PostEvent holds it while it calls Notify: a listener that registers, unregisters or posts from
// there would deadlock on a plain mutex.
struct DeviceState {
    std::recursive_mutex lock;
    std::vector<IEventListener*> listeners;
    tButtonData buttons{};
    tAccelerometerData accel{};
    int orientation = 0;
    int power = kPowerNormal;
};

// Built on first use, so a service called while other objects are still being constructed at load
// time finds it ready.
DeviceState& device()
{
    static DeviceState state;
    return state;
}

uint32_t nowMs() { return CKernelMPI().GetElapsedTimeAsMSecs(); }
} // namespace

bool IEventListener::Handles(tEventType type) const
{
    // A listed type whose low 16 bits are zero stands for its whole group, matched on the high 16
    // bits. Listed 0x00050000 takes 0x00050003 but not 0x00060003; listed 0x00050003 takes only
    // itself.
    for (tEventType t : mTypes)
        if (t == type || ((t & 0xFFFF) == 0 && (t & 0xFFFF0000) == (type & 0xFFFF0000)))
            return true;
    return false;
}

tErrType CEventMPI::RegisterEventListener(IEventListener* listener, int)
{
    if (!listener)
        return kListenerNotRegistered;
    DeviceState& d = device();
    std::lock_guard<std::recursive_mutex> guard(d.lock);
    // A second registration changes nothing and still returns kNoErr, so a listener is notified
    // once per event and one unregistration removes it.
    if (std::find(d.listeners.begin(), d.listeners.end(), listener) == d.listeners.end())
        d.listeners.push_back(listener);
    return kNoErr;
}

tErrType CEventMPI::UnregisterEventListener(IEventListener* listener)
{
    DeviceState& d = device();
    std::lock_guard<std::recursive_mutex> guard(d.lock);
    auto it = std::find(d.listeners.begin(), d.listeners.end(), listener);
    if (it == d.listeners.end())
        return kListenerNotRegistered;
    d.listeners.erase(it);
    return kNoErr;
}

void CEventMPI::PostEvent(const IEventMessage& message)
{
    DeviceState& d = device();
    std::lock_guard<std::recursive_mutex> guard(d.lock);
    // A listener may unregister itself (or another) while it is notified.
    std::vector<IEventListener*> targets = d.listeners;
    // Each target is looked up again in the live list, since an earlier one may have removed it
    // and it may no longer exist. A listener added during the dispatch is not in the copy and
    // first hears the next event.
    for (IEventListener* l : targets)
        if (std::find(d.listeners.begin(), d.listeners.end(), l) != d.listeners.end() && l->Handles(message.GetEventType()))
            l->Notify(message);
}

tButtonData CButtonMPI::GetButtonState() const { return device().buttons; }
int CPowerMPI::GetPowerState() const { return device().power; }
tAccelerometerData CAccelerometerMPI::GetAccelerometerData() const { return device().accel; }

void CAccelerometerMPI::SetAccelerometerMode(int mode)
{
    const bool startsSampling = mode == 1 && mMode != 1;
    // Set before posting, so a listener that sets mode 1 again from Notify does not start another
    // post. Only the change into mode 1 sends the last reading.
    mMode = mode;
    if (startsSampling)
        PostEvent(CAccelerometerMessage(device().accel));
}
int CAccelerometerMPI::GetOrientation() const { return device().orientation; }

namespace Host {

void SendButtons(uint32_t mask)
{
    tButtonData data{};
    // The buttons that changed, taken before the stored state is replaced: from 0b0011 to 0b0110
    // the transition is 0b0101.
    data.buttonTransition = device().buttons.buttonState ^ mask;
    data.buttonState = mask;
    data.time = nowMs();
    // Stored before the post, so a listener that calls GetButtonState from Notify sees the new
    // state.
    device().buttons = data;
    CEventMPI().PostEvent(CButtonMessage(data));
}

void SendTouch(bool down, int x, int y)
{
    tTouchData data{};
    data.touchState = down ? 1 : 0;
    data.x = static_cast<int16_t>(x);
    data.y = static_cast<int16_t>(y);
    data.time = nowMs();
    CEventMPI().PostEvent(CTouchMessage(data));
}

void SendOrientation(int orientation)
{
    device().orientation = orientation;
    CEventMPI().PostEvent(CAccelerometerMessage(orientation));
}

void SendAccelerometer(int x, int y, int z)
{
    tAccelerometerData data{};
    data.accelX = x;
    data.accelY = y;
    data.accelZ = z;
    data.time = nowMs();
    device().accel = data;
    CEventMPI().PostEvent(CAccelerometerMessage(data));
}

void SendPower(int state)
{
    device().power = state;
    CEventMPI().PostEvent(CPowerMessage(state));
}

void SendAudioTrigger()
{
    CEventMPI().PostEvent(IEventMessage(kAudioTriggeredEvent));
}

int RegisteredListenerCount()
{
    std::lock_guard<std::recursive_mutex> guard(device().lock);
    return static_cast<int>(device().listeners.size());
}

} // namespace Host
} // namespace Selk
} // namespace Quorvel
