// Shared quaternion constants. Quaternions are tVector<T, 4> (x, y, z, w),
// w the scalar part.
#pragma once

#include "GEBase/Math/tVector.h"

namespace tMath {

template <typename T>
struct tQuaternionConst;

template <>
struct tQuaternionConst<Fixed>
{
    static constexpr tVector<Fixed, 4> identity{ttyper<Fixed>::Zero, ttyper<Fixed>::Zero, ttyper<Fixed>::Zero,
                                                ttyper<Fixed>::One};
    static constexpr Fixed unitEpsilon = ttyper<Fixed>::Epsilon;
};

template <>
struct tQuaternionConst<float>
{
    // Tolerance of the quaternion identity test.
    static constexpr float unitEpsilon = 1e-4f;
};

} // namespace tMath
