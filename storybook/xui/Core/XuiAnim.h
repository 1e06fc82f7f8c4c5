// The animation clock: all playing timelines advance together in passes of
// 16 ms, and their starts and ends are announced to their elements.
#pragma once

#include <cstdint>

#include "xui/Core/XuiTypes.h"

struct XUITimeline;

// Advances every playing timeline by the elapsed milliseconds, in passes of
// 16 ms with a correction toward 60 frames per second; 0.
XUIRESULT XuiAnimRun(int32_t ms);
// XUI_E_FAIL when the timeline is already running or waiting.
XUIRESULT XuiAnimAddTimeline(XUITimeline* timeline);
// Safe during a pass: entries are only marked and the pass sweeps them.
XUIRESULT XuiAnimRemoveTimeline(XUITimeline* timeline);
// The step length in milliseconds.
uint32_t XuiGetSleepInterval();

namespace Xui {

// An entry of the running list; equal by timeline.
struct TimelineNode {
    XUITimeline* pTimeline;
    int32_t bRemoved;

    bool operator==(const TimelineNode& other) const { return pTimeline == other.pTimeline; }
};

// Unregisters the element's timeline and detaches it (it is not freed).
XUIRESULT XuiAnimRemoveObjectTimeline(_XUIOBJ* hObj);
// Empties the waiting queue and the running list (the timelines themselves
// are untouched); called when the UI runtime shuts down.
void XuiClearTimeline();
// Entries of the running list, those marked removed included.
uint32_t XuiGetTimelineCount();
// The timeline of that entry, or null when it is marked removed.
XUITimeline* XuiGetTimeline(uint32_t index);

}  // namespace Xui
