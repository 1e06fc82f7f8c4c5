/*
 * Works on floats as 32-bit patterns: bits and fromBits bracket the integer steps, and the masks
 * below pick out sign, exponent and fraction. InvSqrt and FastSqrt1 share one estimate, the
 * conversions add a large constant so that the integer lands in the low bits, and ClampAB scales
 * onto Clamp01. Nothing is remembered between calls. Preconditions are checked by assert alone, so
 * callers must keep them when NDEBUG is set.
 */
#include "GEBase/Math/FloatHack.h"

#include <cassert>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ostream>

namespace {

constexpr uint32_t kSignBit = 0x80000000u;
constexpr uint32_t kExponentMask = 0x7F800000u;
constexpr uint32_t kFractionMask = 0x007FFFFFu;
constexpr uint32_t kOneBits = 0x3F800000u;
constexpr uint32_t kInvSqrtMagic = 0x5F375A86u;

// 1.5 * 2^23: adding it leaves round(x) in the low fraction bits.
constexpr float kIntMagic = 12582912.0f;
constexpr uint32_t kIntMagicBits = 0x4B400000u;
constexpr int kIntMagicOffset = 0x400000;
// Up to 2^22 - 1 either way, the sum with kIntMagic stays inside [2^23, 2^24), where neighbouring
// floats are exactly 1 apart.
constexpr int kIntMagicLimit = 4194303;
// 2^52 + 2^31: the double counterpart for the whole 32-bit range.
constexpr uint64_t kLongMagicBits = 0x4330000080000000ull;

uint32_t exponentField(uint32_t b) { return (b & kExponentMask) >> 23; }

// Newton step of the bit-trick inverse square root.
float invSqrtStep(float x)
{
    const float half = 0.5f * x;
    // Halving the pattern roughly halves the exponent, and the subtraction negates it. For x = 4
    // this gives about 0.4831, which the step below refines to about 0.4992.
    const int32_t i = static_cast<int32_t>(kInvSqrtMagic - static_cast<uint32_t>(static_cast<int32_t>(FloatHack::bits(x)) >> 1));
    const float y = FloatHack::fromBits(static_cast<uint32_t>(i));
    return y * (1.5f - y * (half * y));
}

} // namespace

bool FloatHack::TestArchitecture()
{
    return true;
}

bool FloatHack::IsNaN(float x)
{
    const uint32_t b = bits(x);
    return exponentField(b) == 0xFF && (b & kFractionMask) != 0;
}

bool FloatHack::IsInfinity(float x)
{
    const uint32_t b = bits(x);
    return exponentField(b) == 0xFF && (b & kFractionMask) == 0;
}

bool FloatHack::IsDenormalized(float x)
{
    const uint32_t b = bits(x);
    return exponentField(b) == 0 && (b & kFractionMask) != 0;
}

bool FloatHack::IsValid(float x)
{
    return exponentField(bits(x)) != 0xFF;
}

float FloatHack::Negate(float x)
{
    return fromBits(bits(x) ^ kSignBit);
}

float FloatHack::InvSqrt(float x)
{
    return invSqrtStep(x);
}

float FloatHack::FastSqrt1(float x)
{
    assert("fval >= 0" && x >= 0.0f);
    // Zero and denormals return 0 at once, since the estimate relies on a normalized exponent.
    if (exponentField(bits(x)) == 0)
        return 0.0f;
    return x * invSqrtStep(x);
}

float FloatHack::FastSqrt2(float x)
{
    assert("fval >= 0" && x >= 0.0f);
    const int32_t magnitude = static_cast<int32_t>(bits(x) & ~kSignBit);
    // Halves the pattern's distance from that of 1.0, and with it the exponent: 4.0 gives exactly
    // 2.0, while 2.0 gives 1.5. Zero gives a tiny positive number, not 0.
    const int32_t halved = ((magnitude - static_cast<int32_t>(kOneBits)) >> 1) + static_cast<int32_t>(kOneBits);
    return fromBits(static_cast<uint32_t>(halved));
}

long FloatHack::FloatToLong(float x)
{
    double magic;
    std::memcpy(&magic, &kLongMagicBits, sizeof magic);
    // Doubles just above 2^52 are 1 apart, so the addition itself rounds, by default with ties to
    // even: 2.5 gives 2. For -1 the low word is 0x7FFFFFFF, and taking off 2^31 leaves -1.
    const double d = static_cast<double>(x) + magic;
    uint64_t b;
    std::memcpy(&b, &d, sizeof b);
    return static_cast<int32_t>(static_cast<uint32_t>(b) - kSignBit);
}

int FloatHack::FloatToInt(float x)
{
    // The magic sum holds up to 2^22; values from data (scene times) can lie
    // beyond it, and take the library's rounding, saturated, NaN as 0.
    if (!(x >= -kIntMagicLimit && x <= kIntMagicLimit)) {
        if (x != x)
            return 0;
        if (x <= static_cast<float>(INT_MIN))
            return INT_MIN;
        // INT_MAX becomes 2^31 as a float, so whatever gets past this test fits an int.
        if (x >= static_cast<float>(INT_MAX))
            return INT_MAX;
        return static_cast<int>(std::lrintf(x));
    }
    const float s = x + kIntMagic;
    // For -1 the sum is 12582911 with fraction 0x3FFFFF, and subtracting 0x400000 gives -1.
    return static_cast<int>(bits(s) & kFractionMask) - kIntMagicOffset;
}

float FloatHack::IntToFloat(int i)
{
    if (i < -kIntMagicLimit || i > kIntMagicLimit)
        return static_cast<float>(i);
    // Adding i to the pattern moves i floats away from kIntMagic, each 1 apart, so the subtraction
    // is exact: 5 gives 12582917 - 12582912.
    return fromBits(static_cast<uint32_t>(i) + kIntMagicBits) - kIntMagic;
}

bool FloatHack::LomontCompare(float a, float b, int maxDiff)
{
    uint32_t ia = bits(a);
    const uint32_t ib = bits(b);
    // Mirror a negative a onto the integer line so that -0 meets +0.
    if ((ia ^ ib) & kSignBit)
        ia = kSignBit - ia;
    // The difference wraps, and both sums below keep a clear top bit when it is within maxDiff of
    // zero. For 1.0 and the next float up it is -1: maxDiff 1 gives sums 0 and 2, so true; maxDiff
    // 0 gives -1 and 1, so false.
    const uint32_t diff = ia - ib;
    const uint32_t v1 = static_cast<uint32_t>(maxDiff) + diff;
    const uint32_t v2 = static_cast<uint32_t>(maxDiff) - diff;
    return ((~(v1 | v2)) & kSignBit) != 0;
}

float FloatHack::MakeFloat(unsigned sign, unsigned exponent, unsigned fraction)
{
    // Excess bits of each part are dropped. The exponent is the biased field: 0, 128, 0x400000
    // makes 1.5 * 2 = 3.0.
    return fromBits((sign << 31) | ((exponent << 23) & kExponentMask) | (fraction & kFractionMask));
}

void FloatHack::SplitFloat(float x, unsigned& sign, unsigned& exponent, unsigned& fraction)
{
    const uint32_t b = bits(x);
    sign = b >> 31;
    exponent = (b >> 23) & 0xFF;
    fraction = b & kFractionMask;
}

float FloatHack::ClampNonnegative(float x)
{
    const float result = (bits(x) & kSignBit) ? 0.0f : x;
    assert("0 <= val.f" && 0.0f <= result);
    return result;
}

float FloatHack::Clamp01(float x)
{
    const float t = (bits(x) & kSignBit) ? 0.0f : x;
    // The upper limit is a sign test too: 3 gives u = -2, set to 0, and so 1. Going through 1 - t
    // loses tiny inputs: 1e-9 comes out as 0.
    float u = 1.0f - t;
    if (bits(u) & kSignBit)
        u = 0.0f;
    const float result = 1.0f - u;
    assert("(0 <= val.f) && (val.f <= 1.0f)" && result >= 0.0f && result <= 1.0f);
    return result;
}

float FloatHack::ClampAB(float x, float A, float B)
{
    assert("A < B" && A < B);
    const float t = (x - A) / (B - A);
    // (B - A) * 1 + A may round one step past B, so the result is not
    // asserted to lie in [A, B].
    return (B - A) * Clamp01(t) + A;
}

int FloatHack::IntLog2(float x)
{
    assert("fval > 0" && x > 0.0f);
    // With the sign clear, the shift leaves the biased exponent: 10 is 1.25 * 2^3, so 130 - 127 =
    // 3. Denormals give -127.
    return static_cast<int>(bits(x) >> 23) - 127;
}

int FloatHack::IntLog2Exact(float x)
{
    assert("fval > 0" && x > 0.0f);
    const uint32_t b = bits(x);
    const uint32_t e = exponentField(b);
    if (e != 0)
        return static_cast<int>(e) - 127;
    uint32_t f = b & kFractionMask;
    int result = -127;
    // Each shift needed to bring up the top fraction bit lowers the power by one: 0x400000 is
    // 2^-127 unshifted, and 0x000001 takes 22 shifts to reach -149.
    while (f != 0 && !(f & 0x400000u)) {
        f <<= 1;
        --result;
    }
    return result;
}

void FloatHack::DumpFloat(float x, std::ostream& stream)
{
    const int32_t pattern = static_cast<int32_t>(bits(x));
    stream << static_cast<double>(x) << "\t ";
    stream.setf(std::ios::hex, std::ios::basefield);
    stream << pattern;
    // The stream is left in decimal, whatever base it had before the call.
    stream.setf(std::ios::dec, std::ios::basefield);
    stream << "\t " << pattern << std::endl;
}

void FloatHack::MakeNumberLine(std::ostream& stream)
{
    struct Section
    {
        const char* title;
        uint32_t patterns[7];
        int count; // 1: a single value; 6: three values, "...", three values
    };
    static const Section sections[] = {
        {"Negative NaNs\n", {0xFFFFFFFF, 0xFFFFFFFE, 0xFFFFFFFD, 0xFF800003, 0xFF800002, 0xFF800001}, 6},
        {"\nNegative infinity\n", {0xFF800000}, 1},
        {"\nNegative normalized\n", {0xFF7FFFFF, 0xFF7FFFFE, 0xFF7FFFFD, 0x80800002, 0x80800001, 0x80800000}, 6},
        {"\nNegative denormalized\n", {0x807FFFFF, 0x807FFFFE, 0x807FFFFD, 0x80000003, 0x80000002, 0x80000001}, 6},
        {"\nNegative zero\n", {0x80000000}, 1},
        {"\nPositive zero\n", {0x00000000}, 1},
        {"\nPositive denormalized\n", {0x00000001, 0x00000002, 0x00000003, 0x007FFFFD, 0x007FFFFE, 0x007FFFFF}, 6},
        {"\nPositive normalized\n", {0x00800000, 0x00800001, 0x00800002, 0x7F7FFFFD, 0x7F7FFFFE, 0x7F7FFFFF}, 6},
        {"\nPositive infinity\n", {0x7F800000}, 1},
        {"\nPositive NaNs\n", {0x7F800001, 0x7F800002, 0x7F800003, 0x7FFFFFFD, 0x7FFFFFFE, 0x7FFFFFFF}, 6},
    };
    for (const Section& section : sections) {
        stream << section.title;
        for (int i = 0; i < section.count; ++i) {
            if (i == 3)
                stream << "...\n";
            DumpFloat(fromBits(section.patterns[i]), stream);
        }
    }
    stream << "\nEXTRA***********************\n";

    // The infinities and NaNs of each sign, skipping values the C library
    // prints as quiet NaNs ("1.#QNAN" style, the 'Q' after the sign).
    struct Run
    {
        uint32_t first;
        int qIndex;
    };
    static const Run runs[] = {{0x7F800000u, 3}, {0xFF800000u, 4}};
    char text[64];
    for (const Run& run : runs) {
        for (uint32_t n = 0; n < (1u << 23); ++n) {
            // Nothing more reaches a failed stream; formatting the rest of the
            // 2^24 values into it would only waste time.
            if (!stream)
                return;
            const float x = fromBits(run.first + n);
            std::snprintf(text, sizeof text, "%f", static_cast<double>(x));
            // Where the library prints "nan" or "-nan", this index holds the terminator, so
            // nothing is skipped.
            if (text[run.qIndex] != 'Q')
                DumpFloat(x, stream);
        }
    }
}
