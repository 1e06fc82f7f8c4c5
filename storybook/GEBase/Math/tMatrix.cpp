// Matrix products, determinants and inverses, written once for float and
// Fixed. Fixed sums every run of raw products in 64 bits and shifts it once,
// where the quantity is formed (each minor, determinant, product element and
// inverse element), which fixes the exact raw results.
#include "GEBase/Math/tMatrix.h"

#include <cstring>

#include "GEBase/Math/FloatHack.h"
#include "GEBase/Math/Mat4x4MulGcCacheManager.h"
#include "GEBase/trace.h"

namespace tMath {

namespace {

// The arithmetic of a run of products per scalar type: Sum accumulates
// products, in the order they are added, and result() turns it into T.
template <typename T>
struct ScalarOps;

template <>
struct ScalarOps<float>
{
    using Sum = float;
    // The singular-matrix divisor of the 4x4 inverse, in place of 0.
    static constexpr float kSingularDivisor = 1e-4f;

    static Sum mul(float a, float b) { return a * b; }
    static float result(Sum s) { return s; }
    static bool nearlyEqual(float a, float b)
    {
        return FloatHack::LessThan(FloatHack::FastAbs(a - b), ttyper<float>::Epsilon);
    }
};

template <>
struct ScalarOps<Fixed>
{
    // Unsigned, so that a sum wraps instead of overflowing.
    using Sum = uint64_t;
    static constexpr Fixed kSingularDivisor = ttyper<Fixed>::_0_0_0_1;

    static Sum mul(Fixed a, Fixed b) { return Fixed::wideProduct(a, b); }
    static Fixed result(Sum s) { return Fixed::fromWide(s); }
    // Epsilon is one raw unit, so "closer than Epsilon" means equal.
    static bool nearlyEqual(Fixed a, Fixed b) { return a == b; }
};

// a*d - b*c, one rounding.
template <typename T>
T minor2(const T& a, const T& b, const T& c, const T& d)
{
    using Ops = ScalarOps<T>;
    return Ops::result(Ops::mul(a, d) - Ops::mul(b, c));
}

// (e1*m1 - e2*m2) + e3*m3, one rounding.
template <typename T>
T minor3(const T& e1, const T& m1, const T& e2, const T& m2, const T& e3, const T& m3)
{
    using Ops = ScalarOps<T>;
    return Ops::result(Ops::mul(e1, m1) - Ops::mul(e2, m2) + Ops::mul(e3, m3));
}

// out[r][c] = sum over k < K of a[r][k] * b[k][c]. The affine form (K = 3)
// adds b's translation to row 3 after the rounding and copies column 3 from a.
template <typename T, int K>
void multiply4x4(T out[4][4], const T a[4][4], const T b[4][4])
{
    using Ops = ScalarOps<T>;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < (K == 4 ? 4 : 3); ++c) {
            typename Ops::Sum sum = Ops::mul(a[r][0], b[0][c]);
            for (int k = 1; k < K; ++k)
                sum = sum + Ops::mul(a[r][k], b[k][c]);
            out[r][c] = Ops::result(sum);
            if (K == 3 && r == 3)
                out[r][c] += b[3][c];
        }
        if (K == 3)
            out[r][3] = a[r][3];
    }
}

// The float 4x4 product a row at a time: out row r is a[r][0] * b row 0 plus
// a[r][1] * b row 1 and so on, added in the same order as the element loop
// above, so each element is rounded exactly as there. b is read whole and
// each row of a before its row of out is written.
typedef float Row4 __attribute__((vector_size(4 * sizeof(float))));

template <>
void multiply4x4<float, 4>(float out[4][4], const float a[4][4], const float b[4][4])
{
    Row4 b0, b1, b2, b3;
    std::memcpy(&b0, b[0], sizeof b0);
    std::memcpy(&b1, b[1], sizeof b1);
    std::memcpy(&b2, b[2], sizeof b2);
    std::memcpy(&b3, b[3], sizeof b3);
    for (int r = 0; r < 4; ++r) {
        Row4 sum = a[r][0] * b0;
        sum = sum + a[r][1] * b1;
        sum = sum + a[r][2] * b2;
        sum = sum + a[r][3] * b3;
        std::memcpy(out[r], &sum, sizeof sum);
    }
}

template <typename T, int K>
tMatrix<T, 4, 4> product(const tMatrix<T, 4, 4>& a, const tMatrix<T, 4, 4>& b)
{
    tMatrix<T, 4, 4> out;
    multiply4x4<T, K>(out.m, a.m, b.m);
    return out;
}

template <typename T>
tMatrix<T, 4, 4> invert4x4(const tMatrix<T, 4, 4>& m)
{
    using Ops = ScalarOps<T>;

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
                minors[r1][r2][p] = minor2(m.m[r1][c1], m.m[r1][c2], m.m[r2][c1], m.m[r2][c2]);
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
            const T minor = minor3(m.m[rows[0]][column], minors[rows[1]][rows[2]][pair], m.m[rows[1]][column],
                                   minors[rows[0]][rows[2]][pair], m.m[rows[2]][column],
                                   minors[rows[0]][rows[1]][pair]);
            cof[r][c] = ((r + c) & 1) ? -minor : minor;
        }
    }

    const T det = Ops::result(Ops::mul(m.m[0][0], cof[0][0]) + Ops::mul(m.m[1][0], cof[1][0]) +
                              Ops::mul(m.m[2][0], cof[2][0]) + Ops::mul(m.m[3][0], cof[3][0]));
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
Fixed tDet2x2<Fixed>(const Fixed& a, const Fixed& b, const Fixed& c, const Fixed& d)
{
    return minor2(a, b, c, d);
}

template <>
Fixed tDet3x3<Fixed>(const Fixed& a11, const Fixed& a12, const Fixed& a13, const Fixed& a21, const Fixed& a22,
                     const Fixed& a23, const Fixed& a31, const Fixed& a32, const Fixed& a33)
{
    return minor3(a11, minor2(a22, a23, a32, a33), a21, minor2(a12, a13, a32, a33), a31, minor2(a12, a13, a22, a23));
}

void MatrixMultiply_4x4(Fixed out[4][4], const Fixed a[4][4], const Fixed b[4][4])
{
    multiply4x4<Fixed, 4>(out, a, b);
}

void MatrixMultiply_4x4_43(Fixed out[4][4], const Fixed a[4][4], const Fixed b[4][4])
{
    multiply4x4<Fixed, 3>(out, a, b);
}

void MatrixMultiply_4x4(float out[4][4], const float a[4][4], const float b[4][4])
{
    multiply4x4<float, 4>(out, a, b);
}

void MatrixMultiply_4x4_43(float out[4][4], const float a[4][4], const float b[4][4])
{
    multiply4x4<float, 3>(out, a, b);
}

tMatrix<Fixed, 4, 4> FMatrixMultiply_4x4(const tMatrix<Fixed, 4, 4>& a, const tMatrix<Fixed, 4, 4>& b)
{
    return product<Fixed, 4>(a, b);
}

tMatrix<Fixed, 4, 4> FMatrixMultiply_4x4_43(const tMatrix<Fixed, 4, 4>& a, const tMatrix<Fixed, 4, 4>& b)
{
    return product<Fixed, 3>(a, b);
}

tMatrix<float, 4, 4> FMatrixMultiply_4x4(const tMatrix<float, 4, 4>& a, const tMatrix<float, 4, 4>& b)
{
    return product<float, 4>(a, b);
}

tMatrix<float, 4, 4> FMatrixMultiply_4x4_43(const tMatrix<float, 4, 4>& a, const tMatrix<float, 4, 4>& b)
{
    return product<float, 3>(a, b);
}

namespace {

// Kept out of line: the title leaves the cache off.
__attribute__((noinline)) tMatrix<float, 4, 4>& cachedProduct(tMatrix<float, 4, 4>& out,
                                                              const tMatrix<float, 4, 4>& a,
                                                              const tMatrix<float, 4, 4>& b)
{
    const bool aliased = &out == &a || &out == &b;
    tMatrix<float, 4, 4> temp;
    tMatrix<float, 4, 4>& target = aliased ? temp : out;
    Mat4x4MulGcCacheManager::instance().multiply(target, a, b);
    if (aliased)
        out = temp;
    return out;
}

}  // namespace

template <>
tMatrix<float, 4, 4>& tMatrixMultiply<float, 4, 4, 4, 4>(tMatrix<float, 4, 4>& out, const tMatrix<float, 4, 4>& a,
                                                       const tMatrix<float, 4, 4>& b)
{
    // The row product reads all it needs before each write, so out may be a
    // or b; the cache's product may not.
    if (Mat4x4MulGcCacheManager::instance().isEnabled())
        return cachedProduct(out, a, b);
    multiply4x4<float, 4>(out.m, a.m, b.m);
    return out;
}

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
    using Ops = ScalarOps<Fixed>;

    // Cofactors: the minor over the other rows and columns, in increasing
    // order, with the sign applied after the shift.
    Fixed cof[3][3];
    for (int r = 0; r < 3; ++r) {
        const int r1 = r == 0 ? 1 : 0;
        const int r2 = r == 2 ? 1 : 2;
        for (int c = 0; c < 3; ++c) {
            const int c1 = c == 0 ? 1 : 0;
            const int c2 = c == 2 ? 1 : 2;
            const Fixed minor = minor2(m.m[r1][c1], m.m[r1][c2], m.m[r2][c1], m.m[r2][c2]);
            cof[r][c] = ((r + c) & 1) ? -minor : minor;
        }
    }
    const Fixed det =
        Ops::result(Ops::mul(m.m[0][0], cof[0][0]) + Ops::mul(m.m[1][0], cof[1][0]) + Ops::mul(m.m[2][0], cof[2][0]));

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
