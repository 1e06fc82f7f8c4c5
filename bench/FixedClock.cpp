// The clock of day in a counted run (InstructionCount.h): fixed, so that
// what the title makes of it is the same at any hour. A log's first lines
// print the hour and the date, and the digits of a number move the count.
// The host programs export time(), so that the module's and the libraries'
// calls come here; their other runs read the real clock.
#include "HostBenchSupport.h"

#include <time.h>

namespace {
bool gFixed = false;
// 1 January 2026, 00:00:00 UTC.
const time_t kFixedDay = 1767225600;
} // namespace

namespace hostbench {
void fixClockOfDay() { gFixed = true; }
} // namespace hostbench

extern "C" time_t time(time_t* out)
{
    timespec now{};
    if (gFixed)
        now.tv_sec = kFixedDay;
    else
        clock_gettime(CLOCK_REALTIME, &now);
    if (out)
        *out = now.tv_sec;
    return now.tv_sec;
}
