// Float vector and matrix math: 4x4 products and normalisation.
#include <cmath>

#include "GEBase/Math/Mat4x4MulGcCacheManager.h"
#include "GEBase/Math/tMatrix.h"
#include "GEBase/Math/tVector.h"

namespace tMath {

void MatrixMultiply_4x4(float out[4][4], const float a[4][4], const float b[4][4])
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[r][c] = a[r][0] * b[0][c] + a[r][1] * b[1][c] + a[r][2] * b[2][c] + a[r][3] * b[3][c];
}

// Row 3 of a is treated as a point with w = 1, whatever a[3][3] holds. With identity upper parts,
// translations (1, 2, 3) in a and (10, 20, 30) in b give (11, 22, 33).
void MatrixMultiply_4x4_43(float out[4][4], const float a[4][4], const float b[4][4])
{
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c) {
            out[r][c] = a[r][0] * b[0][c] + a[r][1] * b[1][c] + a[r][2] * b[2][c];
            if (r == 3)
                out[r][c] += b[3][c];
        }
        out[r][3] = a[r][3];
    }
}

tMatrix<float, 4, 4> FMatrixMultiply_4x4(const tMatrix<float, 4, 4>& a, const tMatrix<float, 4, 4>& b)
{
    tMatrix<float, 4, 4> out;
    MatrixMultiply_4x4(out.m, a.m, b.m);
    return out;
}

tMatrix<float, 4, 4> FMatrixMultiply_4x4_43(const tMatrix<float, 4, 4>& a, const tMatrix<float, 4, 4>& b)
{
    tMatrix<float, 4, 4> out;
    MatrixMultiply_4x4_43(out.m, a.m, b.m);
    return out;
}

template <>
tMatrix<float, 4, 4>& tMatrixMultiply<float, 4, 4, 4, 4>(tMatrix<float, 4, 4>& out, const tMatrix<float, 4, 4>& a,
                                                       const tMatrix<float, 4, 4>& b)
{
    Mat4x4MulGcCacheManager& cache = Mat4x4MulGcCacheManager::instance();
    // Both product paths write to target, so an out that is also an operand is diverted to temp
    // and overwritten only once the product is complete. The test compares whole-object addresses
    // and does not detect partial overlap.
    const bool aliased = &out == &a || &out == &b;
    tMatrix<float, 4, 4> temp;
    tMatrix<float, 4, 4>& target = aliased ? temp : out;
    if (cache.isEnabled())
        cache.multiply(target, a, b);
    else
        MatrixMultiply_4x4(target.m, a.m, b.m);
    if (aliased)
        out = temp;
    return out;
}

// v must have a nonzero length: for (0, 0, 0) s is infinite and each component becomes NaN, with
// no conversion to Fixed to turn it into 0.
template <>
tVector<float, 3> tVectorNormalize<float, 3>(const tVector<float, 3>& v)
{
    const float len = static_cast<float>(std::sqrt(static_cast<double>((v.x * v.x + v.y * v.y) + v.z * v.z)));
    const float s = ttyper<float>::One / len;
    return tVector<float, 3>(s * v.x, s * v.y, s * v.z);
}

} // namespace tMath
