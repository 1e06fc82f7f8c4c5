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

uint64_t gNextSerial = 0;

std::map<TimerID, TimerDetails>& Timers()
{
    static std::map<TimerID, TimerDetails> timers;
    return timers;
}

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
    return Timers().erase(TimerID(hObj, id)) ? XUI_S_OK : XUI_E_FAIL;
}

XUIRESULT Xui::XuiKillAllTimer(_XUIOBJ* hObj)
{
    if (!hObj)
        return XUI_E_FAIL;
    _XUIOBJ* outer = XuiGetOuter(hObj);
    auto& timers = Timers();
    for (auto it = timers.begin(); it != timers.end();) {
        if (XuiGetOuter(it->first.first) == outer)
            it = timers.erase(it);
        else
            ++it;
    }
    return XUI_S_OK;
}

XUIRESULT XuiTimersRun(int32_t elapsedMs)
{
    auto& timers = Timers();
    // The list's storage is kept from run to run (no allocation a frame); a
    // run started from a handler finds it taken and makes its own.
    static std::vector<std::pair<uint64_t, TimerID>> spare;
    std::vector<std::pair<uint64_t, TimerID>> due = std::move(spare);
    due.clear();
    for (auto& entry : timers) {
        TimerDetails& timer = entry.second;
        timer.elapsed += elapsedMs;
        if (timer.elapsed >= timer.period) {
            timer.elapsed = 0;
            due.emplace_back(timer.serial, entry.first);
        }
    }
    // Due timers fire in the order they were set, not in the order of their
    // objects' addresses, which change from run to run (address
    // randomisation, a scene read from its cache rather than its text) and
    // with them what a frame shows.
    if (due.size() > 1)
        std::sort(due.begin(), due.end());
    // A handler may set or kill timers: each due one is looked up again, by
    // its serial too. A timer killed and set again under the same key (an
    // object destroyed and a new one made at its address, which depends on
    // the allocator) is a new timer and waits for the next run.
    for (const auto& entry : due) {
        const TimerID& key = entry.second;
        const auto found = timers.find(key);
        if (found == timers.end() || found->second.serial != entry.first)
            continue;
        XUIMessageTimer data = {key.second};
        XuiSendMessageData(key.first, XM_TIMER, &data, sizeof(data));
    }
    spare = std::move(due);
    return XUI_S_OK;
}
