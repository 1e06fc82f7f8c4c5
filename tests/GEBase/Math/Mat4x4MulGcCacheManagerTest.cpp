/*
 * Checks that products served from a process-wide matrix cache are bit-identical to directly
 * computed ones, and how long cached pairs live. The tests multiply through tMatrixMultiply, then
 * look inside the shared manager for the block that holds the pair. Time is moved on with
 * AdvanceClock rather than by sleeping, so ageing and sweeping can be stepped exactly. Blocks
 * outlive the test that made them, so the fixture draws fresh operands and switches the cache on
 * before a test and off after it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "GEBase/Math/Mat4x4MulGcCacheManager.h"
#include "GEBase/Math/tMatrix.h"
#include "Selk/HostControl.h"

namespace {

using Quorvel::Selk::Host::AdvanceClock;
using M4 = tMath::tMatrix<float, 4, 4>;
using Block = Mat4x4MulGcCache::GcBlock;

// AdvanceClock is fed microseconds: 600 * kMs moves it 0.6 seconds.
constexpr uint64_t kMs = 1000;

M4 randomMatrix(std::mt19937& rng)
{
    std::uniform_real_distribution<float> d(-5.0f, 5.0f);
    M4 m;
    for (int i = 0; i < 16; ++i)
        m.data()[i] = d(rng);
    return m;
}

Mat4x4MulGcCacheManager& manager()
{
    return Mat4x4MulGcCacheManager::instance();
}

// Scans the blocks instead of going through the hash, so a pair is found by its bytes even when
// another block shares its hash. The pointer is valid until that block is erased.
const Block* findBlock(const M4& a, const M4& b)
{
    for (const auto& entry : manager().cache().blocks())
        if (std::memcmp(&entry.second.key.left, &a, sizeof a) == 0 &&
            std::memcmp(&entry.second.key.right, &b, sizeof b) == 0)
            return &entry.second;
    return nullptr;
}

// Compares bytes rather than values, so one differing last bit fails, and so would 0.0 in place of
// -0.0.
void expectProduct(const M4& out, const M4& a, const M4& b)
{
    const M4 expected = tMath::FMatrixMultiply_4x4(a, b);
    EXPECT_EQ(std::memcmp(&out, &expected, sizeof out), 0);
}

// The title leaves the switch off: products are computed and nothing is kept.
TEST(MathMatCache, OffKeepsNothing)
{
    const Mat4x4MulGcCacheManager fresh;
    EXPECT_FALSE(fresh.isEnabled());
    EXPECT_EQ(fresh.cache().size(), 0u);

    manager().setEnabled(false);
    // Other tests may have left blocks in the shared cache, so the size is compared with this one
    // and not with zero.
    const size_t before = manager().cache().size();
    std::mt19937 rng(1);
    const M4 a = randomMatrix(rng), b = randomMatrix(rng);
    M4 out;
    for (int i = 0; i < 3; ++i) {
        tMath::tMatrixMultiply(out, a, b);
        expectProduct(out, a, b);
    }
    EXPECT_EQ(manager().cache().size(), before);
    EXPECT_EQ(findBlock(a, b), nullptr);
}

class MathMatCacheOn : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The cache is process-wide: each test draws operands of its own.
        static unsigned seed = 42;
        rng.seed(++seed);
        manager().setEnabled(true);
    }
    void TearDown() override { manager().setEnabled(false); }
    std::mt19937 rng;
};

TEST_F(MathMatCacheOn, HitReturnsTheStoredProductAndGrowsTheGeneration)
{
    const M4 a = randomMatrix(rng), b = randomMatrix(rng);
    M4 out;
    tMath::tMatrixMultiply(out, a, b);
    expectProduct(out, a, b);
    const Block* block = findBlock(a, b);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->generation, 1u);
    EXPECT_EQ(block->age, 0.0f);
    EXPECT_EQ(std::memcmp(&block->target, &out, sizeof out), 0);
    const size_t size = manager().cache().size();

    // The accumulated use time must pass the generation, in seconds.
    const struct
    {
        uint64_t advanceMs;
        uint32_t generation;
    } steps[] = {{600, 1}, {600, 2}, {700, 2}, {400, 3}};
    // The age runs 0.6, 1.2, 1.9, 2.3: 1.2 passes generation 1 and 1.9 stays below 2, so the count
    // rises at the second and fourth step.
    for (const auto& step : steps) {
        AdvanceClock(step.advanceMs * kMs);
        M4 again;
        tMath::tMatrixMultiply(again, a, b);
        expectProduct(again, a, b);
        EXPECT_EQ(manager().cache().size(), size);
        EXPECT_EQ(findBlock(a, b), block);
        EXPECT_EQ(block->generation, step.generation) << step.advanceMs;
    }
    EXPECT_NEAR(block->age, 2.3f, 1e-3f);

    // The generation stops at 32.
    for (int i = 0; i < 40; ++i) {
        // Forty seconds is more than any generation up to 32, so a hit can raise it; 40 hits
        // starting from 3 would reach 43 without the stop.
        AdvanceClock(40000 * kMs);
        tMath::tMatrixMultiply(out, a, b);
    }
    EXPECT_EQ(block->generation, 32u);
}

TEST_F(MathMatCacheOn, EqualHashesAreToldApartByTheBytes)
{
    // Element 15 does not enter the key: both pairs land under one hash.
    const M4 a = randomMatrix(rng), b = randomMatrix(rng);
    M4 a2 = a;
    a2.m[3][3] += 1.0f;
    ASSERT_EQ(GcMat4x4MulComparisonStrategy::hash(Mat4x4Pair{a, b}), GcMat4x4MulComparisonStrategy::hash(Mat4x4Pair{a2, b}));

    M4 out1, out2;
    tMath::tMatrixMultiply(out1, a, b);
    tMath::tMatrixMultiply(out2, a2, b);
    const Block* first = findBlock(a, b);
    const Block* second = findBlock(a2, b);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->hash, second->hash);

    // Both pairs are cached by now. A lookup that took the first block under the hash would return
    // a's product for a2.
    for (int i = 0; i < 2; ++i) {
        tMath::tMatrixMultiply(out1, a, b);
        tMath::tMatrixMultiply(out2, a2, b);
        expectProduct(out1, a, b);
        expectProduct(out2, a2, b);
    }
    // The one inserted later sits after the earlier one.
    auto range = manager().cache().blocks().equal_range(first->hash);
    std::vector<const Block*> order;
    for (auto it = range.first; it != range.second; ++it)
        order.push_back(&it->second);
    ASSERT_GE(order.size(), 2u);
    EXPECT_LT(std::find(order.begin(), order.end(), first), std::find(order.begin(), order.end(), second));
}

TEST_F(MathMatCacheOn, HashSumsTheBitPatternsOfTheChosenElements)
{
    Mat4x4Pair pair;
    for (int i = 0; i < 16; ++i) {
        pair.left.data()[i] = 0.0f;
        pair.right.data()[i] = 0.0f;
    }
    pair.left.m[0][0] = 1.0f;  // 0x3F800000
    pair.right.m[3][1] = 2.0f; // 0x40000000
    pair.left.m[1][3] = 5.0f;  // element 7: not hashed
    // 0x3F800000 + 0x40000000 = 0x7F800000; the zeros add nothing and neither does 5.0f.
    EXPECT_EQ(GcMat4x4MulComparisonStrategy::hash(pair), 0x7F800000u);
    pair.right.m[2][2] = -0.0f; // 0x80000000
    pair.left.m[2][2] = -0.0f;  // wraps
    EXPECT_EQ(GcMat4x4MulComparisonStrategy::hash(pair), 0x7F800000u);
}

TEST_F(MathMatCacheOn, AliasedOperandsAreCachedLikeSeparateOnes)
{
    const M4 a = randomMatrix(rng), b = randomMatrix(rng);
    M4 left = a;
    // The output overwrites the left operand, so the key has to hold a's bytes from before the
    // write; the lookup of (a, b) below proves it.
    tMath::tMatrixMultiply(left, left, b);
    expectProduct(left, a, b);
    ASSERT_NE(findBlock(a, b), nullptr);
    M4 right = b;
    tMath::tMatrixMultiply(right, a, right); // a hit
    expectProduct(right, a, b);
}

TEST_F(MathMatCacheOn, SweepRemovesIdleBlocksAtMostEveryTenthOfASecond)
{
    auto miss = [&](M4& a, M4& b) {
        a = randomMatrix(rng);
        b = randomMatrix(rng);
        M4 out;
        tMath::tMatrixMultiply(out, a, b);
    };
    M4 xa, xb, ya, yb, za, zb, wa, wb;
    miss(xa, xb);
    AdvanceClock(980 * kMs);
    miss(ya, yb); // the last sweep test happens now
    ASSERT_NE(findBlock(xa, xb), nullptr);

    AdvanceClock(50 * kMs);
    miss(za, zb); // x is idle for more than its generation, but no sweep is due
    EXPECT_NE(findBlock(xa, xb), nullptr);

    // x has now been idle 1.13 seconds against generation 1, and 150 ms have passed since the last
    // sweep test, so x goes. y at 0.15 and z at 0.1 seconds stay.
    AdvanceClock(100 * kMs);
    miss(wa, wb);
    EXPECT_EQ(findBlock(xa, xb), nullptr);
    EXPECT_NE(findBlock(ya, yb), nullptr);
    EXPECT_NE(findBlock(za, zb), nullptr);
    EXPECT_NE(findBlock(wa, wb), nullptr);

    // Everything idle longer than its generation goes at the next sweep.
    AdvanceClock(40000 * kMs);
    // The wait was longer than the highest generation, 32, so blocks left by other tests go too
    // and this newly drawn pair is alone.
    miss(xa, xb);
    EXPECT_EQ(manager().cache().size(), 1u);
}

} // namespace
