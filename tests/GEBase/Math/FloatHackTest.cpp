/*
 * Checks the bit-level float helpers of FloatHack against the C library over a shared set of bit
 * patterns, and against tables of edge cases. samplePatterns supplies the patterns and F turns
 * them into floats; a test skips the classes for which its comparison has no meaning. The tables
 * pin results where a helper parts from the library, such as the order of signed zeros or the
 * coarse logarithm of denormals. The last tests compare printed text exactly, using HeadBuffer to
 * end a listing that writes until its stream fails.
 */
#include <gtest/gtest.h>

#include <cfenv>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "GEBase/Math/FloatHack.h"

namespace {

// Names a float by its exact pattern, which reaches signed zeros, single denormals and particular
// NaNs that decimal literals express poorly.
float F(uint32_t bits)
{
    return FloatHack::fromBits(bits);
}

// Patterns across the whole line: a stride through all 2^32 patterns plus the
// edges of every class (zeros, denormals, normals, infinities, NaNs).
std::vector<uint32_t> samplePatterns()
{
    std::vector<uint32_t> patterns = {
        0x00000000, 0x80000000, 0x00000001, 0x80000001, 0x00000002, 0x003FFFFF, 0x00400000, 0x007FFFFF,
        0x807FFFFF, 0x00800000, 0x80800000, 0x00800001, 0x3F7FFFFF, 0x3F800000, 0xBF800000, 0x3F800001,
        0x7F7FFFFF, 0xFF7FFFFF, 0x7F800000, 0xFF800000, 0x7F800001, 0xFF800001, 0x7FC00000, 0xFFC00000,
        0x7FFFFFFF, 0xFFFFFFFF, 0x4B400000, 0xCB400000, 0x4A7FFFFC, 0xCA7FFFFC,
    };
    // The counter needs 64 bits: a 32-bit one would wrap and never exceed 0xFFFFFFFF, so the loop
    // would not end. The odd stride varies the low bits as well as the exponent, and yields about
    // 65,550 patterns.
    for (uint64_t b = 7; b <= 0xFFFFFFFFull; b += 65521)
        patterns.push_back(static_cast<uint32_t>(b));
    return patterns;
}

TEST(MathFloatHack, ClassificationMatchesTheCLibrary)
{
    for (uint32_t b : samplePatterns()) {
        const float x = F(b);
        const int cls = std::fpclassify(x);
        SCOPED_TRACE(b);
        // Each predicate is compared for equality with the library's class, so a wrong true fails
        // as surely as a wrong false.
        EXPECT_EQ(FloatHack::IsNaN(x), cls == FP_NAN);
        EXPECT_EQ(FloatHack::IsInfinity(x), cls == FP_INFINITE);
        EXPECT_EQ(FloatHack::IsDenormalized(x), cls == FP_SUBNORMAL);
        EXPECT_EQ(FloatHack::IsValid(x), cls != FP_NAN && cls != FP_INFINITE);
    }
    EXPECT_TRUE(FloatHack::TestArchitecture());
}

TEST(MathFloatHack, SignTricksMatchTheCLibrary)
{
    for (uint32_t b : samplePatterns()) {
        const float x = F(b);
        SCOPED_TRACE(b);
        EXPECT_FALSE(std::signbit(FloatHack::FastAbs(x)));
        // Patterns are compared instead of values because a NaN is unequal even to itself; this
        // way the NaN samples are checked too.
        EXPECT_EQ(FloatHack::bits(FloatHack::FastAbs(x)), b & 0x7FFFFFFFu);
        EXPECT_NE(std::signbit(FloatHack::Negate(x)), std::signbit(x));
        EXPECT_EQ(FloatHack::bits(FloatHack::Negate(x)), b ^ 0x80000000u);
        // NaNs are left out because the value comparison below would fail for them whatever the
        // helper returned. The sign is tested separately, since -0.0f == 0.0f would hide a zero
        // that kept its sign.
        if (!std::isnan(x)) {
            const float clamped = FloatHack::ClampNonnegative(x);
            EXPECT_FALSE(std::signbit(clamped));
            EXPECT_EQ(clamped, std::signbit(x) ? 0.0f : x);
        }
        unsigned sign, exponent, fraction;
        FloatHack::SplitFloat(x, sign, exponent, fraction);
        EXPECT_EQ(sign != 0, std::signbit(x));
        EXPECT_EQ(FloatHack::bits(FloatHack::MakeFloat(sign, exponent, fraction)), b);
    }
    unsigned sign, exponent, fraction;
    // -1.0f is 0xBF800000: sign bit 1, exponent field 127 with its bias still in it, and fraction
    // 0 because the leading one is not stored.
    FloatHack::SplitFloat(-1.0f, sign, exponent, fraction);
    EXPECT_EQ(sign, 1u);
    EXPECT_EQ(exponent, 127u);
    EXPECT_EQ(fraction, 0u);
    EXPECT_EQ(FloatHack::MakeFloat(1, 127, 0), -1.0f);
    // Exponent and fraction are masked to their fields.
    EXPECT_EQ(FloatHack::bits(FloatHack::MakeFloat(0, 0x1FF, 0xFF800000)), 0x7F800000u);
}

TEST(MathFloatHack, IntegerConversionsRoundTiesToEven)
{
    // lrintf and llrintf follow the current rounding mode, so the expected values are ties to even
    // only while this holds.
    ASSERT_EQ(std::fegetround(), FE_TONEAREST);
    for (int i = -4194303; i <= 4194303; i += 997) {
        for (float frac : {0.0f, 0.25f, 0.5f, 0.75f, -0.5f}) {
            // Below 2^22 in magnitude floats are at most 0.25 apart, so these sums are exact and
            // the halves are true ties.
            const float x = static_cast<float>(i) + frac;
            // The added fraction can step past the end of the range: -4194303 - 0.5 is skipped
            // here.
            if (x < -4194303.0f || x > 4194303.0f)
                continue;
            EXPECT_EQ(FloatHack::FloatToInt(x), std::lrintf(x)) << x;
            EXPECT_EQ(FloatHack::FloatToLong(x), std::lrintf(x)) << x;
        }
        EXPECT_EQ(FloatHack::IntToFloat(i), static_cast<float>(i)) << i;
    }
    for (uint32_t b : samplePatterns()) {
        const float x = F(b);
        // The limits are lopsided because -2^31 fits a 32-bit integer and 2^31 does not.
        if (std::isnan(x) || x < -2147483648.0f || x >= 2147483648.0f)
            continue;
        EXPECT_EQ(FloatHack::FloatToLong(x), std::llrintf(x)) << x;
    }

    struct Case
    {
        float x;
        int rounded;
    };
    const Case cases[] = {{2.5f, 2}, {3.5f, 4}, {-1.5f, -2}, {-2.5f, -2}, {0.5f, 0}, {-0.0f, 0},
                          {4194303.0f, 4194303}, {-4194303.0f, -4194303}};
    for (const Case& c : cases)
        EXPECT_EQ(FloatHack::FloatToInt(c.x), c.rounded) << c.x;
    EXPECT_EQ(FloatHack::FloatToLong(2.5f), 2);
    EXPECT_EQ(FloatHack::FloatToLong(-2.5f), -2);
    // Written as a difference because 2147483648 does not fit a 32-bit long.
    EXPECT_EQ(FloatHack::FloatToLong(-2147483648.0f), -2147483647L - 1);
    EXPECT_EQ(FloatHack::IntToFloat(-4194303), -4194303.0f);
    EXPECT_EQ(FloatHack::bits(FloatHack::IntToFloat(0)), 0u);

    // Past the magic range the conversions stay exact and saturate.
    const Case beyond[] = {{4194304.5f, 4194304}, {-5e6f, -5000000}, {16777216.0f, 16777216},
                           {3e9f, INT_MAX}, {-3e9f, INT_MIN}, {std::nanf(""), 0}};
    // 4194304.5f is exactly representable and ties down to the even 4194304. 3e9f lies above
    // INT_MAX and stops there, and a NaN converts to 0.
    for (const Case& c : beyond)
        EXPECT_EQ(FloatHack::FloatToInt(c.x), c.rounded) << c.x;
    EXPECT_EQ(FloatHack::IntToFloat(16777216), 16777216.0f);
    EXPECT_EQ(FloatHack::IntToFloat(-5000000), -5000000.0f);
}

TEST(MathFloatHack, OrderingMatchesFloatComparisonExceptAtTheEdges)
{
    std::vector<float> values;
    // The comparison below takes every pair, so the samples are thinned to those whose low byte is
    // 7. That keeps about one in 256, some 70,000 pairs instead of over four billion.
    for (uint32_t b : samplePatterns())
        if (!std::isnan(F(b)) && (b & 0xFFu) == 7u)
            values.push_back(F(b));
    for (float v : {0.0f, -0.0f, 1.0f, -1.0f, 2.0f, -2.0f, INFINITY, -INFINITY, 1e-45f, -1e-45f})
        values.push_back(v);
    for (float a : values)
        for (float b : values) {
            // Zeros of different sign are equal as floats but ordered by the helpers, -0.0f below
            // 0.0f; the table below pins that.
            if (a == 0.0f && b == 0.0f)
                continue;
            EXPECT_EQ(FloatHack::LessThan(a, b), a < b) << a << " < " << b;
            EXPECT_EQ(FloatHack::GreaterThan(a, b), a > b) << a << " > " << b;
        }

    struct Case
    {
        float a, b;
        bool less, greater;
    };
    const Case cases[] = {
        {-0.0f, 0.0f, true, false}, {0.0f, -0.0f, false, true}, {-2.0f, -1.0f, true, false},
        {-1.0f, -1.0f, false, false}, {1.0f, 1.0f, false, false}, {-0.0f, -0.0f, false, false},
        {1e-7f, 1e-6f, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FloatHack::LessThan(c.a, c.b), c.less) << c.a << " < " << c.b;
        EXPECT_EQ(FloatHack::GreaterThan(c.a, c.b), c.greater) << c.a << " > " << c.b;
    }
    // NaNs order by their patterns instead of comparing false.
    EXPECT_TRUE(FloatHack::LessThan(1.0f, F(0x7FC00000)));
    // The program's epsilon test.
    EXPECT_TRUE(FloatHack::LessThan(FloatHack::FastAbs(-5e-7f), 1e-6f));
    // The sign has to be removed first: -2e-6f itself is less than 1e-6f, but its magnitude is
    // not.
    EXPECT_FALSE(FloatHack::LessThan(FloatHack::FastAbs(-2e-6f), 1e-6f));
}

TEST(MathFloatHack, UlpComparisonAgreesWithNextafter)
{
    for (uint32_t b : samplePatterns()) {
        const float x = F(b);
        // Infinities and NaNs have no neighbours to step through. From FLT_MAX both steps up would
        // end at infinity, making up2 the same as up1 and breaking the checks that expect two
        // steps.
        if (!std::isfinite(x) || std::fabs(x) == FLT_MAX)
            continue;
        SCOPED_TRACE(b);
        const float up1 = std::nextafterf(x, INFINITY);
        const float up2 = std::nextafterf(up1, INFINITY);
        EXPECT_TRUE(FloatHack::LomontCompare(x, x, 0));
        EXPECT_TRUE(FloatHack::LomontCompare(x, up1, 1));
        EXPECT_TRUE(FloatHack::LomontCompare(up1, x, 1));
        EXPECT_FALSE(FloatHack::LomontCompare(x, up1, 0));
        // Holds across zero only if both zeros count as one value: from 0x80000001 the steps are
        // -0.0f and then 0x00000001, a distance of exactly 2.
        EXPECT_FALSE(FloatHack::LomontCompare(x, up2, 1));
        EXPECT_TRUE(FloatHack::LomontCompare(x, up2, 2));
    }
    EXPECT_TRUE(FloatHack::LomontCompare(1.0f, std::nextafterf(1.0f, 2.0f), 1));
    EXPECT_FALSE(FloatHack::LomontCompare(1.0f, std::nextafterf(1.0f, 2.0f), 0));
    EXPECT_TRUE(FloatHack::LomontCompare(0.0f, -0.0f, 0));
    EXPECT_TRUE(FloatHack::LomontCompare(-0.0f, 0.0f, 0));
    EXPECT_FALSE(FloatHack::LomontCompare(1.0f, -1.0f, 1000));
}

TEST(MathFloatHack, Log2MatchesIlogb)
{
    for (uint32_t b : samplePatterns()) {
        const float x = F(b);
        // Written as a negated comparison so that NaNs are skipped along with zeros and negatives.
        if (!(x > 0.0f) || std::isinf(x))
            continue;
        SCOPED_TRACE(b);
        EXPECT_EQ(FloatHack::IntLog2Exact(x), std::ilogb(x));
        // The coarse form gives -127 for every denormal, while the exact one follows the leading
        // bit down to -149.
        EXPECT_EQ(FloatHack::IntLog2(x), std::fpclassify(x) == FP_SUBNORMAL ? -127 : std::ilogb(x));
    }
    struct Case
    {
        uint32_t bits;
        int exact, coarse;
    };
    // 0x00400000 is 2^-127, where both forms still agree; 0x00200000 is 2^-128, where only the
    // exact one follows. 0x3F400000 is 0.75, whose logarithm rounds down to -1.
    const Case cases[] = {
        {0x3F800000, 0, 0}, {0x3F400000, -1, -1}, {0x00000001, -149, -127},
        {0x00400000, -127, -127}, {0x00200000, -128, -127}, {0x7F7FFFFF, 127, 127},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FloatHack::IntLog2Exact(F(c.bits)), c.exact) << c.bits;
        EXPECT_EQ(FloatHack::IntLog2(F(c.bits)), c.coarse) << c.bits;
    }
}

TEST(MathFloatHack, ApproximateSquareRoots)
{
    for (uint32_t b : samplePatterns()) {
        const float x = F(b);
        if (std::fpclassify(x) != FP_NORMAL || x < 0.0f)
            continue;
        SCOPED_TRACE(b);
        // The reference is computed in double so that its own rounding is negligible beside the
        // 0.2 percent allowed.
        const double exact = 1.0 / std::sqrt(static_cast<double>(x));
        EXPECT_LT(std::fabs(FloatHack::InvSqrt(x) / exact - 1.0), 0.002);
        EXPECT_LT(std::fabs(FloatHack::FastSqrt1(x) / std::sqrt(static_cast<double>(x)) - 1.0), 0.002);
        // Halving the exponent: exact at even powers of two, close elsewhere.
        EXPECT_LT(std::fabs(FloatHack::FastSqrt2(x) / std::sqrt(static_cast<double>(x)) - 1.0), 0.07);
    }
    struct Case
    {
        float x;
        uint32_t bits;
    };
    // Each expected pattern is the input's pattern shifted right by one plus 0x1FC00000. For 4.0f,
    // 0x40800000 becomes 0x20400000 and then 0x40000000, which is 2.0f. For 2.0f the result is
    // 1.5f, about 6 percent over the root and inside the 0.07 allowed above. Zero keeps the bare
    // constant, so it does not give zero.
    const Case cases[] = {{4.0f, 0x40000000}, {0.25f, 0x3F000000}, {2.0f, 0x3FC00000}, {0.0f, 0x1FC00000},
                          {16.0f, 0x40800000}, {1.0f, 0x3F800000}};
    for (const Case& c : cases)
        EXPECT_EQ(FloatHack::bits(FloatHack::FastSqrt2(c.x)), c.bits) << c.x;
    EXPECT_EQ(FloatHack::FastSqrt2(2.0f), 1.5f);
    EXPECT_EQ(FloatHack::FastSqrt1(0.0f), 0.0f);
    EXPECT_EQ(FloatHack::FastSqrt1(F(0x00000005)), 0.0f);
    // The reciprocal at zero must be large but finite: infinity times zero is a NaN, and the
    // product checked below has to be 0.
    EXPECT_TRUE(std::isfinite(FloatHack::InvSqrt(0.0f)));
    EXPECT_GT(FloatHack::InvSqrt(0.0f), 1e19f);
    EXPECT_EQ(0.0f * FloatHack::InvSqrt(0.0f), 0.0f);
}

TEST(MathFloatHack, Clamps)
{
    struct Case
    {
        float x, clamped;
    };
    // For 1e-10f, 1 - x rounds to exactly 1, so the result is 0 although the input is inside the
    // range.
    const Case clamp01[] = {{-3.0f, 0.0f}, {7.0f, 1.0f}, {0.25f, 0.25f}, {1.0f, 1.0f},
                            {0.0f, 0.0f},  {-INFINITY, 0.0f}, {INFINITY, 1.0f},
                            {1e-10f, 0.0f}}; // 1 - (1 - x) loses low bits
    for (const Case& c : clamp01)
        EXPECT_EQ(FloatHack::Clamp01(c.x), c.clamped) << c.x;
    EXPECT_FALSE(std::signbit(FloatHack::Clamp01(-0.0f)));
    EXPECT_FALSE(std::signbit(FloatHack::ClampNonnegative(-0.0f)));
    EXPECT_EQ(FloatHack::ClampNonnegative(-5.0f), 0.0f);
    EXPECT_EQ(FloatHack::ClampNonnegative(5.0f), 5.0f);

    const Case clampAB[] = {{15.0f, 15.0f}, {25.0f, 20.0f}, {5.0f, 10.0f}, {10.0f, 10.0f}, {20.0f, 20.0f}};
    for (const Case& c : clampAB)
        EXPECT_EQ(FloatHack::ClampAB(c.x, 10.0f, 20.0f), c.clamped) << c.x;
    EXPECT_EQ(FloatHack::ClampAB(-7.0f, -2.0f, 3.0f), -2.0f);
    // The upper end may round one step past B; it never asserts.
    EXPECT_NEAR(FloatHack::ClampAB(9.0f, 0.1f, 0.7f), 0.7f, 1e-7f);
}

TEST(MathFloatHack, DumpFloatWritesValueHexAndDecimalPatterns)
{
    std::ostringstream out;
    FloatHack::DumpFloat(1.0f, out);
    FloatHack::DumpFloat(-1.0f, out);
    // Prints as ff if DumpFloat leaves the stream in hexadecimal, so this checks that the caller's
    // base is restored. The decimal column is signed: 0xBF800000 reads as -1082130432.
    out << 255;
    EXPECT_EQ(out.str(), "1\t 3f800000\t 1065353216\n-1\t bf800000\t -1082130432\n255");

    // The caller's fixed notation and precision apply to the value column: 0.5f prints as 0.50.
    std::ostringstream fixed;
    fixed.setf(std::ios::fixed, std::ios::floatfield);
    fixed.precision(2);
    FloatHack::DumpFloat(0.5f, fixed);
    EXPECT_EQ(fixed.str(), "0.50\t 3f000000\t 1056964608\n");
}

// Keeps the first bytes written and then fails, like a full device.
class HeadBuffer : public std::streambuf
{
public:
    explicit HeadBuffer(size_t limit) : mLimit(limit) {}
    std::string text;

protected:
    // No put area is set up, so the stream buffer passes its characters through here one by one.
    // Returning eof at the limit makes the output stream set its bad bit.
    int_type overflow(int_type c) override
    {
        if (c == traits_type::eof() || text.size() >= mLimit)
            return traits_type::eof();
        text.push_back(static_cast<char>(c));
        return c;
    }

private:
    size_t mLimit;
};

// The expected text is built with DumpFloat itself, so this test covers the order of patterns and
// the captions; the line format is pinned by the test above.
TEST(MathFloatHack, NumberLineWalksTheClassesInOrderAndStopsOnAFailedStream)
{
    std::ostringstream expected;
    auto dump = [&](std::initializer_list<uint32_t> patterns) {
        for (uint32_t b : patterns)
            FloatHack::DumpFloat(F(b), expected);
    };
    expected << "Negative NaNs\n";
    // Negative patterns count down and positive ones count up, so the values climb from one end of
    // the line to the other. A long class shows its first three and last three patterns around the
    // dots.
    dump({0xFFFFFFFF, 0xFFFFFFFE, 0xFFFFFFFD});
    expected << "...\n";
    dump({0xFF800003, 0xFF800002, 0xFF800001});
    expected << "\nNegative infinity\n";
    dump({0xFF800000});
    expected << "\nNegative normalized\n";
    dump({0xFF7FFFFF, 0xFF7FFFFE, 0xFF7FFFFD});
    expected << "...\n";
    dump({0x80800002, 0x80800001, 0x80800000});
    expected << "\nNegative denormalized\n";
    dump({0x807FFFFF, 0x807FFFFE, 0x807FFFFD});
    expected << "...\n";
    dump({0x80000003, 0x80000002, 0x80000001});
    expected << "\nNegative zero\n";
    dump({0x80000000});
    expected << "\nPositive zero\n";
    dump({0x00000000});
    expected << "\nPositive denormalized\n";
    dump({0x00000001, 0x00000002, 0x00000003});
    expected << "...\n";
    dump({0x007FFFFD, 0x007FFFFE, 0x007FFFFF});
    expected << "\nPositive normalized\n";
    dump({0x00800000, 0x00800001, 0x00800002});
    expected << "...\n";
    dump({0x7F7FFFFD, 0x7F7FFFFE, 0x7F7FFFFF});
    expected << "\nPositive infinity\n";
    dump({0x7F800000});
    expected << "\nPositive NaNs\n";
    dump({0x7F800001, 0x7F800002, 0x7F800003});
    expected << "...\n";
    dump({0x7FFFFFFD, 0x7FFFFFFE, 0x7FFFFFFF});
    expected << "\nEXTRA***********************\n";
    // The C library prints no 'Q' in NaNs, so the extra run starts with +inf.
    dump({0x7F800000, 0x7F800001});

    // The limit is exactly the expected length, so the first character past it fails. A listing
    // that stopped early would leave the stream good and fail the last check.
    HeadBuffer head(expected.str().size());
    std::ostream out(&head);
    FloatHack::MakeNumberLine(out);
    EXPECT_EQ(head.text, expected.str());
    EXPECT_TRUE(out.bad());
}

} // namespace
