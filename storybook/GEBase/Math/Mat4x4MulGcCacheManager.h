// The process-wide cache of float 4x4 products behind tMath::tMatrixMultiply.
// A product found again is copied from its block instead of being computed.
// The switch starts false and the title leaves it off, so normally every
// product is computed directly and the block map stays empty.
#pragma once

#include <cstdint>

#include "GEBase/GcCache.h"
#include "GEBase/Singleton.h"
#include "GEBase/Math/tMatrix.h"

// The two operands of a product: left then right, row-major.
struct Mat4x4Pair
{
    tMath::tMatrix<float, 4, 4> left;
    tMath::tMatrix<float, 4, 4> right;
};

struct GcMat4x4MulComparisonStrategy
{
    // The wrapping sum of the bit patterns of nine chosen elements of each
    // operand; equal hashes are told apart by the byte comparison.
    static uint32_t hash(const Mat4x4Pair& pair);
    static bool equal(const Mat4x4Pair& a, const Mat4x4Pair& b);
};

// Times are sys::getTime seconds, and a generation counts as that many seconds.
struct GcMat4x4MulGenerationStrategy
{
    static bool grows(uint32_t generation, float age) { return age > static_cast<float>(generation); }
    static bool expired(uint32_t generation, float idle) { return idle > static_cast<float>(generation); }
};

struct GcMat4x4MulSweepingStrategy
{
    // True at most once per 0.1 s of the global clock.
    static bool sweepable();
};

using Mat4x4MulGcCache =
    GcCache<Mat4x4Pair, tMath::tMatrix<float, 4, 4>, uint32_t, GcMat4x4MulComparisonStrategy, float,
            GcMat4x4MulGenerationStrategy, true, GcMat4x4MulSweepingStrategy,
            GcReleaseTargetStrategy<tMath::tMatrix<float, 4, 4> > >;

class Mat4x4MulGcCacheManager : public Singleton<Mat4x4MulGcCacheManager, Tag_Singleton_Auto>
{
public:
    Mat4x4MulGcCacheManager() = default;
    Mat4x4MulGcCacheManager(const Mat4x4MulGcCacheManager&) = delete;
    Mat4x4MulGcCacheManager& operator=(const Mat4x4MulGcCacheManager&) = delete;

    void setEnabled(bool enabled) { mEnabled = enabled; }
    bool isEnabled() const { return mEnabled; }

    // out = a * b through the cache; out must not be a or b.
    void multiply(tMath::tMatrix<float, 4, 4>& out, const tMath::tMatrix<float, 4, 4>& a,
                  const tMath::tMatrix<float, 4, 4>& b);

    const Mat4x4MulGcCache& cache() const { return mCache; }

private:
    Mat4x4MulGcCache mCache;
    bool mEnabled = false;
};
