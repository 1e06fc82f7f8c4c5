// Debug output of the device: lines go to standard output, with the
// title's trace (the host keeps both in OUT/trace.log). Each object may
// set a level; lines of a higher level are dropped. Without one every line
// prints.
#pragma once
#include <climits>
#include <cstdint>

namespace Quorvel {
namespace Selk {

class CDebugMPI {
public:
    explicit CDebugMPI(uint32_t signature) : mSignature(signature) {}
    void DebugOut(int level, const char* format, ...) const __attribute__((format(printf, 3, 4)));
    uint32_t GetSignature() const { return mSignature; }
    void SetDebugLevel(int level) { mLevel = level; }
    int GetDebugLevel() const { return mLevel; }

private:
    uint32_t mSignature;
    int mLevel = INT_MAX;
};

} // namespace Selk
} // namespace Quorvel
