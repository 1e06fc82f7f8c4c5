// The engine's fixed-point scalar (format 20.12): one signed 32-bit raw value
// standing for raw / 4096. The per-vertex and per-pixel drawing paths keep
// their numbers in it; every operation is a few integer instructions.
#pragma once

#include <cstdint>

class Fixed
{
public:
    static constexpr int kFractionBits = 12;
    static constexpr int32_t kRawOne = 1 << kFractionBits;

    Fixed() = default;
    constexpr explicit Fixed(int n) : mRaw(static_cast<int32_t>(static_cast<uint32_t>(n) << kFractionBits)) {}
    explicit Fixed(float x) : mRaw(rawFromScaled(x > 0.0f ? x * 4096.0f + 0.5f : x * 4096.0f - 0.5f)) {}
    explicit Fixed(double x) : Fixed(static_cast<float>(x)) {}

    static constexpr Fixed fromRaw(int32_t raw) { return Fixed(RawTag{}, raw); }
    // Four floats, each converted as Fixed(float) converts it, in one go (a
    // colour's channels).
    static void fromFloats4(const float* in, Fixed* out);

    constexpr int32_t raw() const { return mRaw; }
    float toFloat() const { return static_cast<float>(mRaw) * (1.0f / 4096.0f); }
    explicit operator float() const { return toFloat(); }

    // A product of two raw values, widened so that runs of products can be
    // summed before the one shift (dot products, matrix products, minors).
    // The sum is kept unsigned so that it wraps instead of overflowing.
    static constexpr uint64_t wideProduct(Fixed a, Fixed b)
    {
        return static_cast<uint64_t>(static_cast<int64_t>(a.mRaw) * b.mRaw);
    }
    // Shifts a wide sum right by 12 with sign and keeps the low 32 bits.
    static constexpr Fixed fromWide(uint64_t sum)
    {
        return fromRaw(static_cast<int32_t>(static_cast<int64_t>(sum) >> kFractionBits));
    }

    constexpr Fixed operator-() const { return fromRaw(wrap(0u - static_cast<uint32_t>(mRaw))); }
    constexpr Fixed operator+(Fixed b) const { return fromRaw(wrap(static_cast<uint32_t>(mRaw) + static_cast<uint32_t>(b.mRaw))); }
    constexpr Fixed operator-(Fixed b) const { return fromRaw(wrap(static_cast<uint32_t>(mRaw) - static_cast<uint32_t>(b.mRaw))); }
    constexpr Fixed operator*(Fixed b) const { return fromWide(wideProduct(*this, b)); }
    Fixed operator/(Fixed b) const
    {
        if (b.mRaw == 0)
            return divideByZero(*this);
        return fromRaw(static_cast<int32_t>((static_cast<int64_t>(mRaw) * kRawOne) / b.mRaw));
    }

    Fixed& operator+=(Fixed b) { return *this = *this + b; }
    Fixed& operator-=(Fixed b) { return *this = *this - b; }
    Fixed& operator*=(Fixed b) { return *this = *this * b; }
    Fixed& operator/=(Fixed b) { return *this = *this / b; }

    constexpr bool operator==(Fixed b) const { return mRaw == b.mRaw; }
    constexpr bool operator!=(Fixed b) const { return mRaw != b.mRaw; }
    constexpr bool operator<(Fixed b) const { return mRaw < b.mRaw; }
    constexpr bool operator<=(Fixed b) const { return mRaw <= b.mRaw; }
    constexpr bool operator>(Fixed b) const { return mRaw > b.mRaw; }
    constexpr bool operator>=(Fixed b) const { return mRaw >= b.mRaw; }

private:
    struct RawTag {};
    constexpr Fixed(RawTag, int32_t raw) : mRaw(raw) {}

    static constexpr int32_t wrap(uint32_t bits) { return static_cast<int32_t>(bits); }

    // Truncates toward zero the way the device's float-to-integer conversion
    // does: out-of-range values saturate and a NaN gives 0, where a plain cast
    // would be undefined.
    static constexpr int32_t rawFromScaled(float r)
    {
        if (r != r)
            return 0;
        if (r >= 2147483648.0f)
            return INT32_MAX;
        if (r < -2147483648.0f)
            return INT32_MIN;
        return static_cast<int32_t>(r);
    }

    // A zero divisor is outside the domain; it reports and yields 0 instead of
    // trapping.
    static Fixed divideByZero(Fixed dividend);

    int32_t mRaw;
};

inline void Fixed::fromFloats4(const float* in, Fixed* out)
{
    typedef float Floats __attribute__((vector_size(4 * sizeof(float))));
    typedef int32_t Ints __attribute__((vector_size(4 * sizeof(int32_t))));
    Floats x;
    __builtin_memcpy(&x, in, sizeof x);
    // 0.5 for the values above zero, -0.5 for the others (NaN included).
    const Ints halfBits = Ints{0x3F000000, 0x3F000000, 0x3F000000, 0x3F000000} | (~(x > Floats{}) & INT32_MIN);
    Floats half;
    __builtin_memcpy(&half, &halfBits, sizeof half);
    const Floats r = x * 4096.0f + half;
    const Ints high = r >= 2147483648.0f, low = r < -2147483648.0f;
    // Only values inside the range are converted; NaN fails both tests and
    // every comparison, and gives 0.
    const Ints inside = (r == r) & ~high & ~low;
    Ints rBits;
    __builtin_memcpy(&rBits, &r, sizeof r);
    const Ints safeBits = rBits & inside;
    Floats safe;
    __builtin_memcpy(&safe, &safeBits, sizeof safe);
    const Ints raw = (__builtin_convertvector(safe, Ints) & inside) | (high & INT32_MAX) | (low & INT32_MIN);
    for (int i = 0; i < 4; ++i)
        out[i] = fromRaw(raw[i]);
}
