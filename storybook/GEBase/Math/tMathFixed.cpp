// Fixed-point vector and matrix math. Every run of raw products is summed in
// 64 bits and shifted right by 12 once, where the quantity is formed; that
// fixes the exact raw results of the determinants and inverses.
#include <cmath>

#include "GEBase/Math/FloatHack.h"
#include "GEBase/Math/tMatrix.h"
#include "GEBase/Math/tVector.h"

namespace tMath {

namespace {

using Wide = uint64_t;

// The raw product carries 24 fraction bits, so products can be added and subtracted before any
// shift. Wide is unsigned, so a negative difference wraps modulo 2^64 instead of overflowing.
Wide mul(Fixed a, Fixed b)
{
    return Fixed::wideProduct(a, b);
}

// One shift per sum keeps fractions that separate shifts would drop: two products of raw 2048 each
// sum to 4096 and give raw 1, while shifting each first would give 0 + 0.
Fixed shifted(Wide sum)
{
    return Fixed::fromWide(sum);
}

// (a*d - b*c) >> 12: the 2x2 minor as one 64-bit difference.
Fixed minor2(Fixed a, Fixed b, Fixed c, Fixed d)
{
    return shifted(mul(a, d) - mul(b, c));
}

template <int N>
Fixed dot(const tVector<Fixed, N>& a, const tVector<Fixed, N>& b)
{
    Wide sum = 0;
    for (int i = 0; i < N; ++i)
        sum += mul(a[i], b[i]);
    return shifted(sum);
}

// Each element is stored as soon as it is formed: if out were a, out[0][0] would replace the
// a[0][0] that columns 1 to 3 of row 0 still need.
void multiply4x4(Fixed out[4][4], const Fixed a[4][4], const Fixed b[4][4])
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[r][c] = shifted(mul(a[r][0], b[0][c]) + mul(a[r][1], b[1][c]) + mul(a[r][2], b[2][c]) +
                                mul(a[r][3], b[3][c]));
}

// Column 3 of b is not read and counts as (0, 0, 0, 1). The result matches the full product only
// when column 3 of a has that form too.
void multiply4x4Affine(Fixed out[4][4], const Fixed a[4][4], const Fixed b[4][4])
{
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c) {
            out[r][c] = shifted(mul(a[r][0], b[0][c]) + mul(a[r][1], b[1][c]) + mul(a[r][2], b[2][c]));
            // b's translation is already at Fixed scale, so it is added after the shift; inside
            // the 64-bit sum it would first need scaling by 4096.
            if (r == 3)
                out[r][c] += b[3][c];
        }
        out[r][3] = a[r][3];
    }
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
    return tVector<Fixed, 3>(shifted(mul(a.y, b.z) - mul(a.z, b.y)), shifted(mul(a.z, b.x) - mul(a.x, b.z)),
                             shifted(mul(a.x, b.y) - mul(a.y, b.x)));
}

// The w of both inputs is ignored and the result's w is One, so a four-component dot with this
// result also adds in the other vector's w.
template <>
tVector<Fixed, 4> tVectorCross<Fixed>(const tVector<Fixed, 4>& a, const tVector<Fixed, 4>& b)
{
    const tVector<Fixed, 3> c = tVectorCross<Fixed>(tVector<Fixed, 3>(a.x, a.y, a.z), tVector<Fixed, 3>(b.x, b.y, b.z));
    return tVector<Fixed, 4>(c.x, c.y, c.z, ttyper<Fixed>::One);
}

template <>
Fixed tDet2x2<Fixed>(const Fixed& a, const Fixed& b, const Fixed& c, const Fixed& d)
{
    return minor2(a, b, c, d);
}

template <>
Fixed tDet3x3<Fixed>(const Fixed& a11, const Fixed& a12, const Fixed& a13, const Fixed& a21, const Fixed& a22,
                     const Fixed& a23, const Fixed& a31, const Fixed& a32, const Fixed& a33)
{
    // The minors are rounded to Fixed before the final sum, so expanding along a different row or
    // column could change the determinant's low bits.
    const Fixed m1 = minor2(a22, a23, a32, a33);
    const Fixed m2 = minor2(a12, a13, a32, a33);
    const Fixed m3 = minor2(a12, a13, a22, a23);
    return shifted(mul(a11, m1) - mul(a21, m2) + mul(a31, m3));
}

void MatrixMultiply_4x4(Fixed out[4][4], const Fixed a[4][4], const Fixed b[4][4])
{
    multiply4x4(out, a, b);
}

void MatrixMultiply_4x4_43(Fixed out[4][4], const Fixed a[4][4], const Fixed b[4][4])
{
    multiply4x4Affine(out, a, b);
}

tMatrix<Fixed, 4, 4> FMatrixMultiply_4x4(const tMatrix<Fixed, 4, 4>& a, const tMatrix<Fixed, 4, 4>& b)
{
    tMatrix<Fixed, 4, 4> out;
    multiply4x4(out.m, a.m, b.m);
    return out;
}

tMatrix<Fixed, 4, 4> FMatrixMultiply_4x4_43(const tMatrix<Fixed, 4, 4>& a, const tMatrix<Fixed, 4, 4>& b)
{
    tMatrix<Fixed, 4, 4> out;
    multiply4x4Affine(out.m, a.m, b.m);
    return out;
}

template <>
tVector<Fixed, 2>& tVectorNormalize<Fixed, 2>(tVector<Fixed, 2>& out, const tVector<Fixed, 2>& v)
{
    // Both components are copied before out is written, so out may be v. For (3, 4) the squared
    // length is 25, s is about 0.2 and the result about (0.6, 0.8).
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
    // This form divides by a true square root instead of using the approximation: (0, 3, 4) has
    // length 5, so s is 0.2.
    const float len = static_cast<float>(std::sqrt(static_cast<double>((x * x + y * y) + z * z)));
    // A zero vector gives NaN products, which convert to raw 0.
    const float s = ttyper<float>::One / len;
    out = tVector<Fixed, 3>(Fixed(s * x), Fixed(s * y), Fixed(s * z));
    return out;
}

template <>
tVector<Fixed, 3> tVectorNormalize<Fixed, 3>(const tVector<Fixed, 3>& v)
{
    tVector<Fixed, 3> out;
    return tVectorNormalize<Fixed, 3>(out, v);
}

} // namespace tMath
