// The device clock. Plain globals with constant initialisation, so the clock
// works while other objects are being constructed at load time.
#include "Selk/KernelMPI.h"
#include "Selk/HostControl.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace Quorvel {
namespace Selk {

namespace {
std::atomic<bool> gVirtual{true};
std::atomic<uint64_t> gVirtualUs{0};
// The cost of one reading of the virtual clock, and what the readings since
// the last advance have added (at most kMaxReadTimeUs).
std::atomic<uint64_t> gReadCostUs{0};
std::atomic<uint64_t> gReadTimeUs{0};
const uint64_t kMaxReadTimeUs = 1000;

// The thread that drives frames is the last one to choose or advance the
// virtual clock: it holds the ticket last handed out. Only its readings and
// sleeps move the clock, so that how far the clock moves in a frame does not
// depend on how the other threads (a boot thread, a loader) are scheduled.
std::atomic<uint64_t> gDriverTicket{0};
thread_local uint64_t tTicket = 0;

void becomeDriver()
{
    if (tTicket == 0 || tTicket != gDriverTicket)
        tTicket = ++gDriverTicket;
}

bool onDriver() { return tTicket != 0 && tTicket == gDriverTicket; }

uint64_t virtualMicroseconds()
{
    const uint64_t cost = gReadCostUs;
    if (cost == 0 || !onDriver())
        return gVirtualUs;
    uint64_t spent = gReadTimeUs.load();
    uint64_t next = 0;
    do {
        next = std::min(spent + cost, kMaxReadTimeUs);
    } while (!gReadTimeUs.compare_exchange_weak(spent, next));
    return gVirtualUs + next;
}

uint64_t realMicroseconds()
{
    static const auto origin = std::chrono::steady_clock::now();
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now() - origin).count();
}
} // namespace

namespace Host {
void UseVirtualClock(bool isVirtual)
{
    gVirtual = isVirtual;
    becomeDriver();
}
bool IsVirtualClock() { return gVirtual; }
void SetClockReadCost(uint64_t microseconds)
{
    gReadCostUs = microseconds;
    gReadTimeUs = 0;
}

void AdvanceClock(uint64_t microseconds)
{
    becomeDriver();
    // The readings' time is part of the step, not added to it.
    gVirtualUs += microseconds;
    gReadTimeUs = 0;
}
} // namespace Host

CKernelMPI::CKernelMPI() {}
CKernelMPI::~CKernelMPI() {}

uint64_t CKernelMPI::GetElapsedTimeAsMicroseconds() const
{
    return gVirtual ? virtualMicroseconds() : realMicroseconds();
}

uint32_t CKernelMPI::GetElapsedTimeAsMSecs() const
{
    return static_cast<uint32_t>(GetElapsedTimeAsMicroseconds() / 1000);
}

void CKernelMPI::TaskSleep(uint32_t ms) const
{
    if (gVirtual && (onDriver() || gDriverTicket == 0)) {
        // The driving thread polls for work done elsewhere (or nothing drives
        // the clock yet): let the clock move and give the other threads a
        // moment of real time.
        gVirtualUs += uint64_t(ms) * 1000;
        std::this_thread::sleep_for(std::chrono::microseconds(ms ? 200 : 0));
        return;
    }
    // Any other thread waits in real time and leaves the clock to the driver.
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace Selk
} // namespace Quorvel
