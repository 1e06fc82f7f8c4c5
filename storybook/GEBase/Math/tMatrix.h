// Small matrices of the tMath library over float or Fixed, stored row-major
// (element [r][c] at index r * C + c). Vectors are row vectors multiplied on
// the left (p * M), the translation of an affine 4x4 matrix is in row 3, and
// A * B applies A first. The sixteen numbers are the same, in the same order,
// as OpenGL's column-major layout, so matrices go to the renderer unchanged.
#pragma once

#include "GEBase/Math/ttyper.h"

namespace tMath {

template <typename T, int R, int C>
struct tMatrix
{
    using value_type = T;
    static constexpr int kRows = R;
    static constexpr int kColumns = C;

    T m[R][C];

    T* operator[](int r) { return m[r]; }
    const T* operator[](int r) const { return m[r]; }

    T* data() { return &m[0][0]; }
    const T* data() const { return &m[0][0]; }
};

template <typename T>
struct tMatrix4Const
{
    static constexpr tMatrix<T, 4, 4> Identity = {{
        {ttyper<T>::One, ttyper<T>::Zero, ttyper<T>::Zero, ttyper<T>::Zero},
        {ttyper<T>::Zero, ttyper<T>::One, ttyper<T>::Zero, ttyper<T>::Zero},
        {ttyper<T>::Zero, ttyper<T>::Zero, ttyper<T>::One, ttyper<T>::Zero},
        {ttyper<T>::Zero, ttyper<T>::Zero, ttyper<T>::Zero, ttyper<T>::One},
    }};
};

// The first three rows of the 4x4 identity, row-major; the 4x4 inverses test
// for a pure translation against it.
template <typename T>
struct tMatrix34Const
{
    static constexpr T Identity[12] = {
        ttyper<T>::One,  ttyper<T>::Zero, ttyper<T>::Zero, ttyper<T>::Zero,
        ttyper<T>::Zero, ttyper<T>::One,  ttyper<T>::Zero, ttyper<T>::Zero,
        ttyper<T>::Zero, ttyper<T>::Zero, ttyper<T>::One,  ttyper<T>::Zero,
    };
};

template <typename T>
T tDet2x2(const T& a, const T& b, const T& c, const T& d)
{
    return a * d - b * c;
}

// Expansion along the first column.
template <typename T>
T tDet3x3(const T& a11, const T& a12, const T& a13, const T& a21, const T& a22, const T& a23, const T& a31,
          const T& a32, const T& a33)
{
    return a11 * tDet2x2(a22, a23, a32, a33) - a21 * tDet2x2(a12, a13, a32, a33) + a31 * tDet2x2(a12, a13, a22, a23);
}

template <>
Fixed tDet2x2<Fixed>(const Fixed& a, const Fixed& b, const Fixed& c, const Fixed& d);
template <>
Fixed tDet3x3<Fixed>(const Fixed& a11, const Fixed& a12, const Fixed& a13, const Fixed& a21, const Fixed& a22,
                     const Fixed& a23, const Fixed& a31, const Fixed& a32, const Fixed& a33);

template <typename T>
tMatrix<T, 3, 3> tMatrixInvert(const tMatrix<T, 3, 3>& m);
template <typename T>
tMatrix<T, 4, 4> tMatrixInvert(const tMatrix<T, 4, 4>& m);

// A singular 3x3 matrix yields the zero matrix (reported); a singular 4x4 one
// divides its adjugate by _0_0_0_1 instead of 0.
template <>
tMatrix<Fixed, 3, 3> tMatrixInvert<Fixed>(const tMatrix<Fixed, 3, 3>& m);
template <>
tMatrix<Fixed, 4, 4> tMatrixInvert<Fixed>(const tMatrix<Fixed, 4, 4>& m);
template <>
tMatrix<float, 4, 4> tMatrixInvert<float>(const tMatrix<float, 4, 4>& m);

// Raw-array products: out must not be the storage of a or b, since it is
// written while they are still read. The _43 forms treat both operands as
// affine: three-term sums, row 3 adds b's translation after the sum, and
// column 3 is copied from a.
void MatrixMultiply_4x4(Fixed out[4][4], const Fixed a[4][4], const Fixed b[4][4]);
void MatrixMultiply_4x4_43(Fixed out[4][4], const Fixed a[4][4], const Fixed b[4][4]);
void MatrixMultiply_4x4(float out[4][4], const float a[4][4], const float b[4][4]);
void MatrixMultiply_4x4_43(float out[4][4], const float a[4][4], const float b[4][4]);

tMatrix<Fixed, 4, 4> FMatrixMultiply_4x4(const tMatrix<Fixed, 4, 4>& a, const tMatrix<Fixed, 4, 4>& b);
tMatrix<Fixed, 4, 4> FMatrixMultiply_4x4_43(const tMatrix<Fixed, 4, 4>& a, const tMatrix<Fixed, 4, 4>& b);
tMatrix<float, 4, 4> FMatrixMultiply_4x4(const tMatrix<float, 4, 4>& a, const tMatrix<float, 4, 4>& b);
tMatrix<float, 4, 4> FMatrixMultiply_4x4_43(const tMatrix<float, 4, 4>& a, const tMatrix<float, 4, 4>& b);

// out = a * b; out may be a or b. The float 4x4 form goes through the
// matrix-product cache when its switch is on.
template <typename T, int R1, int C1, int R2, int C2>
tMatrix<T, R1, C2>& tMatrixMultiply(tMatrix<T, R1, C2>& out, const tMatrix<T, R1, C1>& a, const tMatrix<T, R2, C2>& b);

template <>
tMatrix<float, 4, 4>& tMatrixMultiply<float, 4, 4, 4, 4>(tMatrix<float, 4, 4>& out, const tMatrix<float, 4, 4>& a,
                                                       const tMatrix<float, 4, 4>& b);

} // namespace tMath
