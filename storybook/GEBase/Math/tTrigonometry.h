// Trigonometric functions of the tMath library (radians). There are no
// tables: float calls the C library, Fixed goes through float and back.
#pragma once

#include "GEBase/Math/Fixed.h"

namespace tMath {

template <typename T>
T tSin(const T& x);
template <typename T>
T tCos(const T& x);
template <typename T>
T tTan(const T& x);
template <typename T>
T tCot(const T& x);
template <typename T>
T tASin(const T& x);
template <typename T>
T tACos(const T& x);

template <> float tSin<float>(const float& x);
template <> float tCos<float>(const float& x);
template <> float tTan<float>(const float& x);
template <> float tCot<float>(const float& x);
template <> float tASin<float>(const float& x);
template <> float tACos<float>(const float& x);

template <> Fixed tSin<Fixed>(const Fixed& x);
template <> Fixed tCos<Fixed>(const Fixed& x);
template <> Fixed tTan<Fixed>(const Fixed& x);
template <> Fixed tCot<Fixed>(const Fixed& x);
template <> Fixed tASin<Fixed>(const Fixed& x);
template <> Fixed tACos<Fixed>(const Fixed& x);

// Start-up hooks kept from the table-driven days: they build nothing and
// return 0.
int generateFixedTrigonometricFunctionTable();
int generateFloatTrigonometricFunctionTable();

} // namespace tMath
