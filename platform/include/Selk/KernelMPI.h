// Kernel services: the microsecond clock and sleeping. The clock is virtual by
// default (advanced by the host one frame at a time) so that runs repeat.
#pragma once
#include <cstdint>

namespace Quorvel {
namespace Selk {

class CKernelMPI {
public:
    CKernelMPI();
    ~CKernelMPI();
    bool IsValid() const { return true; }
    // Microseconds since the clock's origin.
    uint64_t GetElapsedTimeAsMicroseconds() const;
    uint32_t GetElapsedTimeAsMSecs() const;
    // Sleeps the calling thread; on the virtual clock it also advances it
    // when called on the thread that drives the clock (Host::AdvanceClock).
    void TaskSleep(uint32_t ms) const;
};

} // namespace Selk
} // namespace Quorvel
