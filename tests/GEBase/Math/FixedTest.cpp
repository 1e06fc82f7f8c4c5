/*
 * Pins the arithmetic of Fixed at the level of its raw 32-bit integer, where 4096 units make 1.0.
 * Tables pair operands with exact raw results because the operations round differently: conversion
 * from float rounds halves away from zero, products go toward minus infinity, quotients toward
 * zero. At the ends of the range, float conversion saturates while sums, negation and products
 * wrap.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "GEBase/Math/Fixed.h"
#include "GEBase/Math/ttyper.h"

namespace {

using T = ttyper<Fixed>;

TEST(MathFixed, ConvertsFromFloatRoundingHalvesAwayFromZero)
{
    struct Case
    {
        float x;
        int32_t raw;
    };
    // 0.1f is about 409.6 units and becomes 410; minus two and a half units becomes -3, where ties
    // to even would give -2.
    const Case cases[] = {
        {0.0f, 0},
        {-0.0f, 0},
        {0.5f / 4096.0f, 1},
        {-0.5f / 4096.0f, -1},
        {0.49f / 4096.0f, 0},
        {1.0f, 4096},
        {-1.0f, -4096},
        {1.5f / 4096.0f, 2},
        {-2.5f / 4096.0f, -3},
        {0.1f, 410},
        {524287.0f, 524287 * 4096},
        {-524288.0f, INT32_MIN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Fixed(c.x).raw(), c.raw) << c.x;
}

TEST(MathFixed, OutOfRangeFloatsSaturateAndNaNGivesZero)
{
    EXPECT_EQ(Fixed(1e10f).raw(), INT32_MAX);
    EXPECT_EQ(Fixed(-1e10f).raw(), INT32_MIN);
    EXPECT_EQ(Fixed(INFINITY).raw(), INT32_MAX);
    EXPECT_EQ(Fixed(-INFINITY).raw(), INT32_MIN);
    EXPECT_EQ(Fixed(NAN).raw(), 0);
}

TEST(MathFixed, FourAtOnceConvertEachAsOneFloat)
{
    // Every value in every lane, beside neighbours of other signs and kinds.
    const float values[] = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f / 4096, -0.5f / 4096, 1.5f / 4096, -1.5f / 4096,
                            0.25f / 4096, -0.25f / 4096, 0.37f, -0.62f, 255.0f / 256, 524287.9f, -524288.0f,
                            524288.0f, -524289.0f, 2147483520.0f / 4096, -2147483648.0f / 4096, 1e10f, -1e10f,
                            INFINITY, -INFINITY, NAN, -NAN, 1e-30f, -1e-30f};
    const size_t count = sizeof values / sizeof values[0];
    for (size_t start = 0; start < count; ++start) {
        float in[4];
        // Stepping by 7 through the 27 values mixes kinds within a call: start 0 takes indices 0,
        // 7, 14 and 21. As start covers the whole list, every lane meets every value.
        for (size_t lane = 0; lane < 4; ++lane)
            in[lane] = values[(start + lane * 7) % count];
        Fixed out[4];
        Fixed::fromFloats4(in, out);
        for (size_t lane = 0; lane < 4; ++lane)
            EXPECT_EQ(out[lane].raw(), Fixed(in[lane]).raw()) << "lane " << lane << " value " << in[lane];
    }
}

TEST(MathFixed, ConvertsFromIntegerAndToFloat)
{
    EXPECT_EQ(Fixed(3).raw(), 3 * 4096);
    EXPECT_EQ(Fixed(-1).raw(), -4096);
    EXPECT_EQ(Fixed(-524288).raw(), INT32_MIN);
    EXPECT_EQ(Fixed::fromRaw(1).toFloat(), 1.0f / 4096.0f);
    EXPECT_EQ(Fixed::fromRaw(-6144).toFloat(), -1.5f);
    EXPECT_EQ(static_cast<float>(Fixed::fromRaw(INT32_MAX)), 524288.0f); // nearest float
}

TEST(MathFixed, ProductsShiftTowardMinusInfinity)
{
    struct Case
    {
        Fixed a, b;
        int32_t raw;
    };
    // Minus one unit times a half is -2048 before the shift by 12, which floors to -1, while plus
    // one unit gives 0. PiDiv180 holds 71 units, so 90 times it is 6390.
    const Case cases[] = {
        {Fixed::fromRaw(-1), T::Half, -1},
        {Fixed::fromRaw(1), T::Half, 0},
        {T::One, T::One, 4096},
        {T::Two, T::Half, 4096},
        {Fixed(90), T::PiDiv180, 6390},
        {Fixed(-3), Fixed(7), -21 * 4096},
        {Fixed::fromRaw(-3), Fixed::fromRaw(1), -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ((c.a * c.b).raw(), c.raw) << c.a.raw() << " * " << c.b.raw();
}

TEST(MathFixed, QuotientsTruncateTowardZero)
{
    struct Case
    {
        Fixed a, b;
        int32_t raw;
    };
    // One third is 16777216 / 12288 = 1365.33, so both signs drop the fraction; flooring would
    // give -1366 for the negative one.
    const Case cases[] = {
        {T::Three, T::Two, 6144},
        {T::One, T::Three, 1365},
        {-T::One, T::Three, -1365},
        {T::One, Fixed::fromRaw(1), 4096 * 4096},
        {Fixed(7), Fixed(-2), -14336},
    };
    for (const Case& c : cases)
        EXPECT_EQ((c.a / c.b).raw(), c.raw) << c.a.raw() << " / " << c.b.raw();
}

TEST(MathFixed, DivisionByZeroYieldsZeroWithoutTrapping)
{
    EXPECT_EQ((T::One / T::Zero).raw(), 0);
    EXPECT_EQ((T::LimitMin / T::Zero).raw(), 0);
    Fixed f = T::Three;
    f /= T::Zero;
    EXPECT_EQ(f.raw(), 0);
}

// INT32_MIN has no positive counterpart, so negating it gives it back. The product of 1000 by 1000
// is 4096000000 units, which reads as -198967296 in 32 signed bits.
TEST(MathFixed, SumsAndNegationWrapWithoutSaturating)
{
    EXPECT_EQ((T::LimitMax + T::Epsilon).raw(), INT32_MIN);
    EXPECT_EQ((T::LimitMin - T::Epsilon).raw(), INT32_MAX);
    EXPECT_EQ((-T::LimitMin).raw(), INT32_MIN);
    EXPECT_EQ((T::One - T::Three).raw(), -8192);
    // Products keep the low 32 bits of the shifted result.
    EXPECT_EQ((Fixed(1000) * Fixed(1000)).raw(), static_cast<int32_t>(static_cast<uint32_t>(1000000u << 12)));
}

TEST(MathFixed, ComparesRawValuesAsSignedIntegers)
{
    EXPECT_LT(T::LimitMin, T::Zero);
    EXPECT_LT(-T::One, T::Epsilon);
    EXPECT_GE(T::One, T::One);
    EXPECT_GE(T::Two, T::One);
    EXPECT_FALSE(T::One >= T::Two);
    EXPECT_LE(T::One, T::One);
    EXPECT_GT(T::LimitMax, T::_255_0);
    // Rounding in PiDiv180 is multiplied by 90: the product is 6390 units, while a quarter turn is
    // about 6434.
    EXPECT_NE(T::PiDiv2, Fixed(90) * T::PiDiv180);
}

} // namespace
