/*
 * Gives each trigonometric template its float and Fixed specialisations. The Fixed ones all run
 * one adapter over the matching float function, so a change to a float body changes both types.
 */
#include "GEBase/Math/tTrigonometry.h"

#include <cmath>

namespace tMath {

namespace {

// Float result back to Fixed with the half-away-from-zero rounding.
template <float (*F)(const float&)>
Fixed throughFloat(const Fixed& x)
{
    // The result is rounded to a step of 1/4096: the sine of 1.0 is 0.84147, which comes back as
    // raw 3447.
    return Fixed(F(x.toFloat()));
}

} // namespace

template <>
float tSin<float>(const float& x)
{
    return std::sin(x);
}

template <>
float tCos<float>(const float& x)
{
    return std::cos(x);
}

template <>
float tTan<float>(const float& x)
{
    return std::tan(x);
}

template <>
float tCot<float>(const float& x)
{
    return 1.0f / std::tan(x);
}

template <>
float tASin<float>(const float& x)
{
    // Evaluated in double and rounded to float once at the end; an argument outside -1 to 1 gives
    // NaN.
    return static_cast<float>(std::asin(static_cast<double>(x)));
}

template <>
float tACos<float>(const float& x)
{
    return static_cast<float>(std::acos(static_cast<double>(x)));
}

template <> Fixed tSin<Fixed>(const Fixed& x) { return throughFloat<tSin<float>>(x); }
template <> Fixed tCos<Fixed>(const Fixed& x) { return throughFloat<tCos<float>>(x); }
template <> Fixed tTan<Fixed>(const Fixed& x) { return throughFloat<tTan<float>>(x); }
template <> Fixed tCot<Fixed>(const Fixed& x) { return throughFloat<tCot<float>>(x); }
template <> Fixed tASin<Fixed>(const Fixed& x) { return throughFloat<tASin<float>>(x); }
template <> Fixed tACos<Fixed>(const Fixed& x) { return throughFloat<tACos<float>>(x); }


int generateFixedTrigonometricFunctionTable()
{
    return 0;
}

int generateFloatTrigonometricFunctionTable()
{
    return 0;
}

} // namespace tMath
