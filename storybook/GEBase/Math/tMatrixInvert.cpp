// Matrix inverses: the 4x4 scheme shared by float and Fixed, and the Fixed
// 3x3 inverse. Fixed rounds every quantity where it is formed (each minor,
// the determinant and each output element is one 64-bit sum shifted once),
// which fixes the exact raw results.
#include "GEBase/Math/FloatHack.h"
#include "GEBase/Math/tMatrix.h"
#include "GEBase/trace.h"

namespace tMath {

namespace {

// The arithmetic of the 4x4 scheme, per scalar type.
template <typename T>
struct InvertOps;

template <>
struct InvertOps<float>
{
    // The singular-matrix divisor, in place of a determinant of 0.
    static constexpr float kSingularDivisor = 1e-4f;

    static bool nearlyEqual(float a, float b)
    {
        return FloatHack::LessThan(FloatHack::FastAbs(a - b), ttyper<float>::Epsilon);
    }
    static float minor2(float a, float b, float c, float d) { return a * d - b * c; }
    static float minor3(float e1, float m1, float e2, float m2, float e3, float m3)
    {
        return (e1 * m1 - e2 * m2) + e3 * m3;
    }
    static float sum4(float a1, float b1, float a2, float b2, float a3, float b3, float a4, float b4)
    {
        return a1 * b1 + a2 * b2 + a3 * b3 + a4 * b4;
    }
};

template <>
struct InvertOps<Fixed>
{
    static constexpr Fixed kSingularDivisor = ttyper<Fixed>::_0_0_0_1;

    static uint64_t mul(Fixed a, Fixed b) { return Fixed::wideProduct(a, b); }

    // Epsilon is one raw unit, so "closer than Epsilon" means equal.
    static bool nearlyEqual(Fixed a, Fixed b) { return a == b; }
    static Fixed minor2(Fixed a, Fixed b, Fixed c, Fixed d) { return Fixed::fromWide(mul(a, d) - mul(b, c)); }
    static Fixed minor3(Fixed e1, Fixed m1, Fixed e2, Fixed m2, Fixed e3, Fixed m3)
    {
        return Fixed::fromWide(mul(e1, m1) - mul(e2, m2) + mul(e3, m3));
    }
    static Fixed sum4(Fixed a1, Fixed b1, Fixed a2, Fixed b2, Fixed a3, Fixed b3, Fixed a4, Fixed b4)
    {
        return Fixed::fromWide(mul(a1, b1) + mul(a2, b2) + mul(a3, b3) + mul(a4, b4));
    }
};

template <typename T>
tMatrix<T, 4, 4> invert4x4(const tMatrix<T, 4, 4>& m)
{
    using Ops = InvertOps<T>;

    // A pure translation inverts by negating it, with no division at all.
    bool translationOnly = Ops::nearlyEqual(m.m[3][3], ttyper<T>::_1_0);
    for (int i = 0; i < 12 && translationOnly; ++i)
        translationOnly = Ops::nearlyEqual(m.data()[i], tMatrix34Const<T>::Identity[i]);
    if (translationOnly) {
        tMatrix<T, 4, 4> out = m;
        out.m[3][0] = -m.m[3][0];
        out.m[3][1] = -m.m[3][1];
        out.m[3][2] = -m.m[3][2];
        return out;
    }

    // The eighteen 2x2 minors: six row pairs over the column pairs (2, 3),
    // (1, 3) and (1, 2), each formed once and shared by the 3x3 minors.
    static const int kColumnPairs[3][2] = {{2, 3}, {1, 3}, {1, 2}};
    T minors[4][4][3]; // [r1][r2][column pair], r1 < r2
    for (int r1 = 0; r1 < 4; ++r1)
        for (int r2 = r1 + 1; r2 < 4; ++r2)
            for (int p = 0; p < 3; ++p) {
                const int c1 = kColumnPairs[p][0];
                const int c2 = kColumnPairs[p][1];
                minors[r1][r2][p] = Ops::minor2(m.m[r1][c1], m.m[r1][c2], m.m[r2][c1], m.m[r2][c2]);
            }

    // Cofactors: each 3x3 minor is expanded along its first remaining column
    // (column 1 for the cofactors of column 0, column 0 for the others) over
    // the remaining rows in increasing order; the sign comes after the minor.
    T cof[4][4];
    for (int r = 0; r < 4; ++r) {
        int rows[3];
        for (int i = 0, n = 0; i < 4; ++i)
            if (i != r)
                rows[n++] = i;
        for (int c = 0; c < 4; ++c) {
            const int column = c == 0 ? 1 : 0;
            const int pair = c <= 1 ? 0 : c - 1;
            const T minor = Ops::minor3(m.m[rows[0]][column], minors[rows[1]][rows[2]][pair], m.m[rows[1]][column],
                                        minors[rows[0]][rows[2]][pair], m.m[rows[2]][column],
                                        minors[rows[0]][rows[1]][pair]);
            cof[r][c] = ((r + c) & 1) ? -minor : minor;
        }
    }

    const T det = Ops::sum4(m.m[0][0], cof[0][0], m.m[1][0], cof[1][0], m.m[2][0], cof[2][0], m.m[3][0], cof[3][0]);
    const T divisor = Ops::nearlyEqual(det, ttyper<T>::Zero) ? Ops::kSingularDivisor : det;
    const T invDet = ttyper<T>::One / divisor;

    tMatrix<T, 4, 4> out;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out.m[i][j] = cof[j][i] * invDet;
    return out;
}

} // namespace

template <>
tMatrix<Fixed, 4, 4> tMatrixInvert<Fixed>(const tMatrix<Fixed, 4, 4>& m)
{
    return invert4x4(m);
}

template <>
tMatrix<float, 4, 4> tMatrixInvert<float>(const tMatrix<float, 4, 4>& m)
{
    return invert4x4(m);
}

template <>
tMatrix<Fixed, 3, 3> tMatrixInvert<Fixed>(const tMatrix<Fixed, 3, 3>& m)
{
    using Ops = InvertOps<Fixed>;

    // Cofactors: the minor over the other rows and columns, in increasing
    // order, with the sign applied after the shift.
    Fixed cof[3][3];
    for (int r = 0; r < 3; ++r) {
        const int r1 = r == 0 ? 1 : 0;
        const int r2 = r == 2 ? 1 : 2;
        for (int c = 0; c < 3; ++c) {
            const int c1 = c == 0 ? 1 : 0;
            const int c2 = c == 2 ? 1 : 2;
            const Fixed minor = Ops::minor2(m.m[r1][c1], m.m[r1][c2], m.m[r2][c1], m.m[r2][c2]);
            cof[r][c] = ((r + c) & 1) ? -minor : minor;
        }
    }
    const Fixed det = Fixed::fromWide(Ops::mul(m.m[0][0], cof[0][0]) + Ops::mul(m.m[1][0], cof[1][0]) +
                                      Ops::mul(m.m[2][0], cof[2][0]));

    tMatrix<Fixed, 3, 3> out;
    if (det == ttyper<Fixed>::Zero) {
        // Its adjugate would be divided by zero: a singular matrix has no
        // inverse, and the caller gets the zero matrix.
        TRACE_ALWAYS("tMatrixInvert: singular 3x3 Fixed matrix, returning the zero matrix");
        for (auto& row : out.m)
            for (Fixed& e : row)
                e = ttyper<Fixed>::Zero;
        return out;
    }
    const Fixed invDet = ttyper<Fixed>::One / det;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out.m[i][j] = cof[j][i] * invDet;
    return out;
}

} // namespace tMath
