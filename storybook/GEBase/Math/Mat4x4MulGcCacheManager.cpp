/*
 * Looks up a matrix product by the bytes of both operands: a hit refreshes the block and copies
 * its result, while a miss computes the product, stores it and then gives the cache a chance to
 * sweep. The enabled switch is not consulted here, so that choice belongs to the caller.
 */
#include "GEBase/Math/Mat4x4MulGcCacheManager.h"

#include <cstring>

#include "GEBase/Math/FloatHack.h"
#include "GEBase/sys.h"

static_assert(sizeof(Mat4x4Pair) == 32 * sizeof(float), "the pair is compared as 32 packed floats");

uint32_t GcMat4x4MulComparisonStrategy::hash(const Mat4x4Pair& pair)
{
    // Both operands use the same elements, so a * b and b * a hash alike and equal must separate
    // them.
    static const int kHashedElements[] = {0, 1, 2, 4, 5, 8, 10, 12, 13};
    uint32_t sum = 0;
    for (int i : kHashedElements)
        sum += FloatHack::bits(pair.left.data()[i]);
    for (int i : kHashedElements)
        sum += FloatHack::bits(pair.right.data()[i]);
    return sum;
}

bool GcMat4x4MulComparisonStrategy::equal(const Mat4x4Pair& a, const Mat4x4Pair& b)
{
    // Compared as bytes, -0 and +0 count as different.
    return std::memcmp(&a, &b, sizeof(Mat4x4Pair)) == 0;
}

bool GcMat4x4MulSweepingStrategy::sweepable()
{
    static bool started = false;
    static float lastSweep = 0.0f;
    const float now = sys::getTime();
    // The first call only starts the interval.
    if (!started) {
        started = true;
        lastSweep = now;
    }
    if (now - lastSweep > 0.1f) {
        lastSweep = now;
        return true;
    }
    return false;
}

void Mat4x4MulGcCacheManager::multiply(tMath::tMatrix<float, 4, 4>& out, const tMath::tMatrix<float, 4, 4>& a,
                                       const tMath::tMatrix<float, 4, 4>& b)
{
    const Mat4x4Pair pair{a, b};
    if (Mat4x4MulGcCache::GcBlock* block = mCache.find(pair)) {
        Mat4x4MulGcCache::touch(*block, sys::getTime());
        out = block->target;
        return;
    }
    tMath::MatrixMultiply_4x4(out.m, a.m, b.m);
    const float now = sys::getTime();
    mCache.insert(pair, out, now);
    mCache.sweepIfDue(now);
}
