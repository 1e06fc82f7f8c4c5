// Debug output of the device: lines go to standard error.
#pragma once
#include <cstdint>

namespace Quorvel {
namespace Selk {

class CDebugMPI {
public:
    explicit CDebugMPI(uint32_t signature) : mSignature(signature) {}
    void DebugOut(int level, const char* format, ...) const __attribute__((format(printf, 3, 4)));
    uint32_t GetSignature() const { return mSignature; }

private:
    uint32_t mSignature;
};

} // namespace Selk
} // namespace Quorvel
