// The animation clock: all playing timelines advance together in passes of
// 16 ms, and their starts and ends are announced to their elements.
#pragma once

namespace Xui {

// Empties the waiting queue and the running list (the timelines themselves
// are untouched); called when the UI runtime shuts down.
void XuiClearTimeline();

}  // namespace Xui
