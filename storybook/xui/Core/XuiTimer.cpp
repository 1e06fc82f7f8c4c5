#include "xui/Core/XuiTimer.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "xui/Core/XuiMessage.h"
#include "xui/Core/XuiObject.h"

namespace {

typedef std::pair<_XUIOBJ*, uint32_t> TimerID;

struct TimerDetails {
    int32_t period;
    int32_t elapsed;
    // When the timer was set, counted over all timers.
    uint64_t serial;
};

typedef std::map<TimerID, TimerDetails> TimerMap;

uint64_t gNextSerial = 0;
// Raised by every removal of a timer: while a run's handlers remove none,
// each of its due timers is still there under its serial.
uint64_t gTimersRemoved = 0;

TimerMap& Timers()
{
    static TimerMap timers;
    return timers;
}

// A timer due in a run: serials are unique, so they alone give the order.
struct DueTimer {
    uint64_t serial;
    TimerID key;

    bool operator<(const DueTimer& other) const { return serial < other.serial; }
};

}  // namespace

XUIRESULT XuiSetTimer(_XUIOBJ* hObj, uint32_t id, int32_t periodMs)
{
    bool added = Timers().emplace(TimerID(hObj, id), TimerDetails{periodMs, 0, gNextSerial}).second;
    if (added)
        ++gNextSerial;
    return added ? XUI_S_OK : XUI_E_FAIL;
}

XUIRESULT XuiKillTimer(_XUIOBJ* hObj, uint32_t id)
{
    if (!Timers().erase(TimerID(hObj, id)))
        return XUI_E_FAIL;
    ++gTimersRemoved;
    return XUI_S_OK;
}

XUIRESULT Xui::XuiKillAllTimer(_XUIOBJ* hObj)
{
    if (!hObj)
        return XUI_E_FAIL;
    _XUIOBJ* outer = XuiGetOuter(hObj);
    auto& timers = Timers();
    for (auto it = timers.begin(); it != timers.end();) {
        if (XuiGetOuter(it->first.first) == outer) {
            it = timers.erase(it);
            ++gTimersRemoved;
        } else
            ++it;
    }
    return XUI_S_OK;
}

XUIRESULT XuiTimersRun(int32_t elapsedMs)
{
    auto& timers = Timers();
    // The list's storage is kept from run to run (no allocation a frame); a
    // run started from a handler finds it taken and makes its own.
    static std::vector<DueTimer> spare;
    std::vector<DueTimer> due = std::move(spare);
    due.clear();
    for (auto& entry : timers) {
        TimerDetails& timer = entry.second;
        timer.elapsed += elapsedMs;
        if (timer.elapsed >= timer.period) {
            timer.elapsed = 0;
            due.push_back(DueTimer{timer.serial, entry.first});
        }
    }
    // Due timers fire in the order they were set, not in the order of their
    // objects' addresses, which change from run to run (address
    // randomisation, a scene read from its cache rather than its text) and
    // with them what a frame shows.
    if (due.size() > 1)
        std::sort(due.begin(), due.end());
    // A handler may set or kill timers: once one has killed any, each due
    // timer is looked up again, by its serial too. A timer killed and set again under the
    // same key (an object destroyed and a new one made at its address, which
    // depends on the allocator) is a new timer and waits for the next run.
    const uint64_t removed = gTimersRemoved;
    for (const DueTimer& entry : due) {
        if (gTimersRemoved != removed) {
            const auto found = timers.find(entry.key);
            if (found == timers.end() || found->second.serial != entry.serial)
                continue;
        }
        XUIMessageTimer data = {entry.key.second};
        XuiSendMessageData(entry.key.first, XM_TIMER, &data, sizeof(data));
    }
    spare = std::move(due);
    return XUI_S_OK;
}
