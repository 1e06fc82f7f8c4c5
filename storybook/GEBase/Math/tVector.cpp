// Out-of-line vector operations: the Fixed dot and cross products, which sum
// raw products in 64 bits and shift once, and normalisation.
#include "GEBase/Math/tVector.h"

#include <cmath>

#include "GEBase/Math/FloatHack.h"

namespace tMath {

namespace {

uint64_t mul(Fixed a, Fixed b)
{
    return Fixed::wideProduct(a, b);
}

template <int N>
Fixed dot(const tVector<Fixed, N>& a, const tVector<Fixed, N>& b)
{
    uint64_t sum = 0;
    for (int i = 0; i < N; ++i)
        sum += mul(a[i], b[i]);
    return Fixed::fromWide(sum);
}

// The single-precision value of the double-precision square root of
// ((x*x + y*y) + z*z), the sums in float.
float length3(float x, float y, float z)
{
    return static_cast<float>(std::sqrt(static_cast<double>((x * x + y * y) + z * z)));
}

} // namespace

template <>
Fixed tVectorDot<Fixed, 3>(const tVector<Fixed, 3>& a, const tVector<Fixed, 3>& b)
{
    return dot(a, b);
}

template <>
Fixed tVectorDot<Fixed, 4>(const tVector<Fixed, 4>& a, const tVector<Fixed, 4>& b)
{
    return dot(a, b);
}

template <>
tVector<Fixed, 3> tVectorCross<Fixed>(const tVector<Fixed, 3>& a, const tVector<Fixed, 3>& b)
{
    return tVector<Fixed, 3>(Fixed::fromWide(mul(a.y, b.z) - mul(a.z, b.y)),
                             Fixed::fromWide(mul(a.z, b.x) - mul(a.x, b.z)),
                             Fixed::fromWide(mul(a.x, b.y) - mul(a.y, b.x)));
}

template <>
tVector<Fixed, 4> tVectorCross<Fixed>(const tVector<Fixed, 4>& a, const tVector<Fixed, 4>& b)
{
    const tVector<Fixed, 3> c = tVectorCross<Fixed>(tVector<Fixed, 3>(a.x, a.y, a.z), tVector<Fixed, 3>(b.x, b.y, b.z));
    return tVector<Fixed, 4>(c.x, c.y, c.z, ttyper<Fixed>::One);
}

template <>
tVector<Fixed, 2>& tVectorNormalize<Fixed, 2>(tVector<Fixed, 2>& out, const tVector<Fixed, 2>& v)
{
    const float x = v.x.toFloat();
    const float y = v.y.toFloat();
    // The approximate inverse square root of 0 is finite, so (0, 0) stays.
    const float s = FloatHack::InvSqrt(x * x + y * y);
    out = tVector<Fixed, 2>(Fixed(s * x), Fixed(s * y));
    return out;
}

template <>
tVector<Fixed, 2> tVectorNormalize<Fixed, 2>(const tVector<Fixed, 2>& v)
{
    tVector<Fixed, 2> out;
    return tVectorNormalize<Fixed, 2>(out, v);
}

template <>
tVector<Fixed, 3>& tVectorNormalize<Fixed, 3>(tVector<Fixed, 3>& out, const tVector<Fixed, 3>& v)
{
    const float x = v.x.toFloat();
    const float y = v.y.toFloat();
    const float z = v.z.toFloat();
    // A zero vector gives NaN products, which convert to raw 0.
    const float s = ttyper<float>::One / length3(x, y, z);
    out = tVector<Fixed, 3>(Fixed(s * x), Fixed(s * y), Fixed(s * z));
    return out;
}

template <>
tVector<Fixed, 3> tVectorNormalize<Fixed, 3>(const tVector<Fixed, 3>& v)
{
    tVector<Fixed, 3> out;
    return tVectorNormalize<Fixed, 3>(out, v);
}

template <>
tVector<float, 3> tVectorNormalize<float, 3>(const tVector<float, 3>& v)
{
    const float s = ttyper<float>::One / length3(v.x, v.y, v.z);
    return tVector<float, 3>(s * v.x, s * v.y, s * v.z);
}

} // namespace tMath
