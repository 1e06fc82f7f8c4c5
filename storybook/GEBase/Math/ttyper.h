// Named per-type constants. Generic math code takes every number it needs from
// ttyper<T>, so one template text serves float, double, Fixed and the integral
// types. Integral instances hold the real value truncated toward zero.
#pragma once

#include <limits>
#include <type_traits>

#include "GEBase/Math/Fixed.h"

namespace ttyper_detail {

// The real value as stored for T: the nearest float or double, or the value
// truncated toward zero for integral types (255 wraps to the byte 0xFF in char).
template <typename T>
constexpr T value(double real)
{
    // The step through long long covers the whole range of constants used below. A direct
    // conversion of 255.0 to a signed char would be out of range, which is undefined and not
    // allowed in a constant expression.
    if constexpr (std::is_integral_v<T>)
        return static_cast<T>(static_cast<long long>(real));
    else
        return static_cast<T>(real);
}

// Uses lowest() because min() of a floating type is its smallest positive normal value, not its
// most negative one. For char the byte is fixed at 0x80, which reads as -128 where char is signed.
template <typename T>
constexpr T limitMin()
{
    if constexpr (std::is_same_v<T, char>)
        return static_cast<char>(0x80);
    else
        return std::numeric_limits<T>::lowest();
}

template <typename T>
constexpr T limitMax()
{
    if constexpr (std::is_same_v<T, char>)
        return static_cast<char>(0x7F);
    else
        return std::numeric_limits<T>::max();
}

// Comparison tolerances, wider than the machine epsilon: 1e-6 is about eight times that of float,
// and 1e-15 about four and a half times that of double. Integral types get 0, so a test against
// Epsilon is exact for them.
template <typename T>
constexpr T epsilon()
{
    if constexpr (std::is_same_v<T, float>)
        return 1e-6f;
    else if constexpr (std::is_same_v<T, double>)
        return 1e-15;
    else
        return 0;
}

// Kept in double so that the derived angles are worked out in double and rounded to T once.
constexpr double kPi = 3.14159265358979323846;

} // namespace ttyper_detail

// Each constant is formed at compile time from a double. An integral T keeps only the whole part,
// so Pi is 3, Pi2 is 6, PiDiv2 is 1 and PiInvDiv180 is 57.
template <typename T>
struct ttyper
{
    // Fixed is a class type and would fail this check, which is why it has its own specialisation
    // below. Another number class needs one too before generic code can use it.
    static_assert(std::is_arithmetic_v<T>, "ttyper holds constants of scalar types only");

    static constexpr T LimitMin = ttyper_detail::limitMin<T>();
    static constexpr T LimitMax = ttyper_detail::limitMax<T>();
    static constexpr T Epsilon = ttyper_detail::epsilon<T>();
    static constexpr T Zero = ttyper_detail::value<T>(0.0);
    // 0 for an integral T, so integral code must not divide by it.
    static constexpr T Half = ttyper_detail::value<T>(0.5);
    static constexpr T One = ttyper_detail::value<T>(1.0);
    // One and a half, not one half; an integral T holds 1.
    static constexpr T OneHalf = ttyper_detail::value<T>(1.5);
    static constexpr T Two = ttyper_detail::value<T>(2.0);
    static constexpr T Three = ttyper_detail::value<T>(3.0);
    static constexpr T _0_0 = ttyper_detail::value<T>(0.0);
    // The tenths and the two smaller fractions after them are 0 for an integral T.
    static constexpr T _0_1 = ttyper_detail::value<T>(0.1);
    static constexpr T _0_2 = ttyper_detail::value<T>(0.2);
    static constexpr T _0_3 = ttyper_detail::value<T>(0.3);
    static constexpr T _0_4 = ttyper_detail::value<T>(0.4);
    static constexpr T _0_5 = ttyper_detail::value<T>(0.5);
    static constexpr T _0_6 = ttyper_detail::value<T>(0.6);
    static constexpr T _0_7 = ttyper_detail::value<T>(0.7);
    static constexpr T _0_8 = ttyper_detail::value<T>(0.8);
    static constexpr T _0_9 = ttyper_detail::value<T>(0.9);
    // Each underscore after the first digit pair adds a decimal place: this is 0.01 and the next
    // is 0.001.
    static constexpr T _0_0_1 = ttyper_detail::value<T>(0.01);
    static constexpr T _0_0_0_1 = ttyper_detail::value<T>(0.001);
    static constexpr T _1_0 = ttyper_detail::value<T>(1.0);
    static constexpr T _2_0 = ttyper_detail::value<T>(2.0);
    static constexpr T _3_0 = ttyper_detail::value<T>(3.0);
    static constexpr T _4_0 = ttyper_detail::value<T>(4.0);
    static constexpr T _5_0 = ttyper_detail::value<T>(5.0);
    static constexpr T _6_0 = ttyper_detail::value<T>(6.0);
    static constexpr T _7_0 = ttyper_detail::value<T>(7.0);
    static constexpr T _8_0 = ttyper_detail::value<T>(8.0);
    static constexpr T _9_0 = ttyper_detail::value<T>(9.0);
    static constexpr T _10_0 = ttyper_detail::value<T>(10.0);
    static constexpr T _100_0 = ttyper_detail::value<T>(100.0);
    static constexpr T _255_0 = ttyper_detail::value<T>(255.0);
    static constexpr T Pi = ttyper_detail::value<T>(ttyper_detail::kPi);
    static constexpr T Pi2 = ttyper_detail::value<T>(2.0 * ttyper_detail::kPi);
    static constexpr T PiDiv2 = ttyper_detail::value<T>(ttyper_detail::kPi / 2.0);
    static constexpr T PiDiv4 = ttyper_detail::value<T>(ttyper_detail::kPi / 4.0);
    // Multiply degrees by this to get radians; it is 0 for an integral T.
    static constexpr T PiDiv180 = ttyper_detail::value<T>(ttyper_detail::kPi / 180.0);
    // The inverse factor, 180 / pi, from radians to degrees.
    static constexpr T PiInvDiv180 = ttyper_detail::value<T>(180.0 / ttyper_detail::kPi);
    static constexpr T Sqrt2 = ttyper_detail::value<T>(1.41421356237309504880);
    static constexpr T Sqrt3 = ttyper_detail::value<T>(1.73205080756887729353);
};

// The Fixed constants are the real values times 4096 rounded to the nearest
// raw value. They are constant-initialised, so they hold their values before
// any static initialiser of the module runs.
template <>
struct ttyper<Fixed>
{
    // The raw limits stand for -524288 and for 524288 less 1/4096.
    static constexpr Fixed LimitMin = Fixed::fromRaw(INT32_MIN);
    static constexpr Fixed LimitMax = Fixed::fromRaw(INT32_MAX);
    // One raw step, 1/4096 or about 0.00024, the smallest difference two Fixed values can have.
    static constexpr Fixed Epsilon = Fixed::fromRaw(1);
    static constexpr Fixed Zero = Fixed::fromRaw(0);
    static constexpr Fixed Half = Fixed::fromRaw(2048);
    static constexpr Fixed One = Fixed::fromRaw(4096);
    static constexpr Fixed OneHalf = Fixed::fromRaw(6144);
    static constexpr Fixed Two = Fixed::fromRaw(8192);
    static constexpr Fixed Three = Fixed::fromRaw(12288);
    static constexpr Fixed _0_0 = Fixed::fromRaw(0);
    // 0.1 * 4096 is 409.6, stored as 410, so the value held is about 0.1001. Sums of such
    // constants carry these roundings: ten of these make raw 4100, not 4096.
    static constexpr Fixed _0_1 = Fixed::fromRaw(410);
    static constexpr Fixed _0_2 = Fixed::fromRaw(819);
    static constexpr Fixed _0_3 = Fixed::fromRaw(1229);
    static constexpr Fixed _0_4 = Fixed::fromRaw(1638);
    static constexpr Fixed _0_5 = Fixed::fromRaw(2048);
    static constexpr Fixed _0_6 = Fixed::fromRaw(2458);
    static constexpr Fixed _0_7 = Fixed::fromRaw(2867);
    static constexpr Fixed _0_8 = Fixed::fromRaw(3277);
    static constexpr Fixed _0_9 = Fixed::fromRaw(3686);
    static constexpr Fixed _0_0_1 = Fixed::fromRaw(41);
    // 4.096 rounds to 4, so the value held is about 0.00098.
    static constexpr Fixed _0_0_0_1 = Fixed::fromRaw(4);
    // The constructor takes the value itself, so Fixed(1) equals One, while fromRaw(1) is only
    // 1/4096.
    static constexpr Fixed _1_0 = Fixed(1);
    static constexpr Fixed _2_0 = Fixed(2);
    static constexpr Fixed _3_0 = Fixed(3);
    static constexpr Fixed _4_0 = Fixed(4);
    static constexpr Fixed _5_0 = Fixed(5);
    static constexpr Fixed _6_0 = Fixed(6);
    static constexpr Fixed _7_0 = Fixed(7);
    static constexpr Fixed _8_0 = Fixed(8);
    static constexpr Fixed _9_0 = Fixed(9);
    static constexpr Fixed _10_0 = Fixed(10);
    static constexpr Fixed _100_0 = Fixed(100);
    static constexpr Fixed _255_0 = Fixed(255);
    // The four angles keep exact ratios after rounding: 25736, 12868, 6434 and 3217 each halve to
    // the next, so two PiDiv2 make exactly one Pi.
    static constexpr Fixed Pi = Fixed::fromRaw(12868);
    static constexpr Fixed Pi2 = Fixed::fromRaw(25736);
    static constexpr Fixed PiDiv2 = Fixed::fromRaw(6434);
    static constexpr Fixed PiDiv4 = Fixed::fromRaw(3217);
    // 71.49 rounds to 71, an error of about 0.7 percent that grows with the angle: 180 times this
    // is raw 12780, which is 88 steps short of Pi.
    static constexpr Fixed PiDiv180 = Fixed::fromRaw(71);
    static constexpr Fixed PiInvDiv180 = Fixed::fromRaw(234684);
    static constexpr Fixed Sqrt2 = Fixed::fromRaw(5793);
    static constexpr Fixed Sqrt3 = Fixed::fromRaw(7094);
};

