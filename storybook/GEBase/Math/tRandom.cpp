#include "GEBase/Math/tRandom.h"

#include "GEBase/trace.h"

namespace tMath {
namespace {
unsigned GMathGlobal = 0;
}

void iRandomSeed(unsigned seed)
{
    GMathGlobal = seed;
}

int iRandom()
{
    GMathGlobal = GMathGlobal * 214013u + 2531011u;
    return static_cast<int>((GMathGlobal >> 16) & 0x7FFF);
}

template <> int tRand<int>(const int& lo, const int& hi)
{
    if (hi < lo) {
        // An empty range would divide by zero.
        trace(__FILE__, __LINE__, false, false, false, "tRand: empty range %d..%d, giving %d", lo, hi, lo);
        return lo;
    }
    // The width is formed in 64 bits so that the widest ranges do not overflow.
    long long width = static_cast<long long>(hi) - lo + 1;
    return static_cast<int>(lo + iRandom() % width);
}
}  // namespace tMath
