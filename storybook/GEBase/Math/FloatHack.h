// Float tricks done on the IEEE-754 single-precision bit pattern instead of the
// value: classification, sign tricks, approximate square roots, magic-number
// conversions, integer-compared ordering, clamps and base-2 logarithms. Float
// arithmetic is emulated in software on the device, so these are much cheaper.
#pragma once

#include <cstdint>
#include <cstring>
#include <iosfwd>

class FloatHack
{
public:
    static bool TestArchitecture();

    static bool IsNaN(float x);
    static bool IsInfinity(float x);
    static bool IsDenormalized(float x);
    static bool IsValid(float x);

    static float FastAbs(float x) { return fromBits(bits(x) & 0x7FFFFFFFu); }
    static float Negate(float x);

    static float InvSqrt(float x);
    static float FastSqrt1(float x);
    static float FastSqrt2(float x);

    static long FloatToLong(float x);
    static int FloatToInt(float x);
    static float IntToFloat(int i);

    // a < b and a > b decided on the bit patterns: the program's epsilon test
    // is LessThan(FastAbs(d), epsilon).
    // Inline: the drawing walk asks them for every element it visits.
    static bool LessThan(float a, float b)
    {
        const int32_t ia = static_cast<int32_t>(bits(a));
        const int32_t ib = static_cast<int32_t>(bits(b));
        if (ia < 0 && ib < 0)
            return ib < ia;
        return ia < ib;
    }
    // |x| below 1e-6, the program's float epsilon, by that test.
    static bool NearlyZero(float x) { return LessThan(FastAbs(x), 1e-6f); }
    static bool GreaterThan(float a, float b) { return LessThan(b, a); }
    // True when a and b are at most maxDiff representable floats apart.
    static bool LomontCompare(float a, float b, int maxDiff);

    static float MakeFloat(unsigned sign, unsigned exponent, unsigned fraction);
    static void SplitFloat(float x, unsigned& sign, unsigned& exponent, unsigned& fraction);

    static float ClampNonnegative(float x);
    static float Clamp01(float x);
    static float ClampAB(float x, float A, float B);

    static int IntLog2(float x);
    static int IntLog2Exact(float x);

    static void DumpFloat(float x, std::ostream& stream);
    static void MakeNumberLine(std::ostream& stream);

    static uint32_t bits(float x)
    {
        uint32_t b;
        std::memcpy(&b, &x, sizeof b);
        return b;
    }
    static float fromBits(uint32_t b)
    {
        float x;
        std::memcpy(&x, &b, sizeof x);
        return x;
    }
};
