/*
 * Turns quaternions into row-vector rotation matrices, tests them for identity and blends between
 * two of them. The functions share no state and do not normalise their input, so callers supply
 * unit quaternions. The template bodies live here and are instantiated for float at the end,
 * matching the extern declarations in the header.
 */
#include "GEBase/Math/tQuaternion.h"

#include "GEBase/Math/FloatHack.h"
#include "GEBase/Math/tQuaternionConst.h"
#include "GEBase/Math/tTrigonometry.h"

namespace tMath {

// For a quarter turn about z, q = (0, 0, 0.7071, 0.7071), r[0][0] is 0 and r[0][1] is 1, so the
// row vector (1, 0, 0) maps to (0, 1, 0).
template <typename T>
tMatrix<T, 4, 4> tQuaternionRotationMatrix4(const tVector<T, 4>& q)
{
    const T one = ttyper<T>::One;
    const T zero = ttyper<T>::Zero;
    const T x2 = q.x + q.x;
    const T y2 = q.y + q.y;
    const T z2 = q.z + q.z;
    tMatrix<T, 4, 4> r;
    r[0][0] = one - (q.y * y2 + q.z * z2);
    r[0][1] = q.x * y2 + z2 * q.w;
    r[0][2] = q.x * z2 - y2 * q.w;
    r[0][3] = zero;
    r[1][0] = q.x * y2 - z2 * q.w;
    r[1][1] = one - (q.x * x2 + q.z * z2);
    r[1][2] = q.y * z2 + q.w * x2;
    r[1][3] = zero;
    r[2][0] = q.x * z2 + y2 * q.w;
    r[2][1] = q.y * z2 - q.w * x2;
    r[2][2] = one - (q.x * x2 + q.y * y2);
    r[2][3] = zero;
    r[3][0] = zero;
    r[3][1] = zero;
    r[3][2] = zero;
    r[3][3] = one;
    return r;
}

// The tests are the bit-pattern comparisons, tested in this order.
template <typename T>
bool tQuaternionIsIdentity(const tVector<T, 4>& q)
{
    const T eps = tQuaternionConst<T>::unitEpsilon;
    // The inner FastAbs on w accepts both signs, since q and -q are the same rotation; the outer
    // one measures the distance from 1.
    return FloatHack::LessThan(FloatHack::FastAbs(q.x), eps) && FloatHack::LessThan(FloatHack::FastAbs(q.y), eps) &&
           FloatHack::LessThan(FloatHack::FastAbs(q.z), eps) &&
           FloatHack::LessThan(FloatHack::FastAbs(FloatHack::FastAbs(q.w) - ttyper<T>::One), eps);
}

template <typename T>
tVector<T, 4> tQuaternionSlerp(const tVector<T, 4>& q0, const tVector<T, 4>& q1, const T& t)
{
    const T one = ttyper<T>::One;
    T cosOmega = q0.x * q1.x + q0.y * q1.y + q0.z * q1.z + q0.w * q1.w;
    tVector<T, 4> to = q1;
    if (cosOmega < ttyper<T>::Zero) {
        // Take the shorter arc.
        cosOmega = -cosOmega;
        to = -q1;
    }
    T k0;
    T k1;
    // Rounding can push cosOmega slightly above 1; the difference is then negative and the linear
    // branch runs, which keeps tACos within its domain.
    if (one - cosOmega > ttyper<T>::Epsilon) {
        const T omega = tACos(cosOmega);
        const T inv = one / tSin(omega);
        // With omega at 60 degrees and t = 0.5, both weights are 0.5 / 0.866, about 0.577; t = 0
        // gives k0 = 1 and k1 = 0.
        k1 = inv * tSin(t * omega);
        k0 = tSin((one - t) * omega) * inv;
    } else {
        // Nearly equal rotations: the sine ratio would divide by almost zero.
        k1 = t;
        k0 = one - t;
    }
    return tVector<T, 4>(k0 * q0.x + k1 * to.x, k0 * q0.y + k1 * to.y, k0 * q0.z + k1 * to.z,
                         k0 * q0.w + k1 * to.w);
}

// Using another scalar type needs its own instantiation here, because the header only declares
// these templates.
template tMatrix<float, 4, 4> tQuaternionRotationMatrix4<float>(const tVector<float, 4>&);
template bool tQuaternionIsIdentity<float>(const tVector<float, 4>&);
template tVector<float, 4> tQuaternionSlerp<float>(const tVector<float, 4>&, const tVector<float, 4>&, const float&);

}  // namespace tMath
