/*
 * Checks float matrix, trigonometry and vector code against references computed in the tests
 * themselves. Products come in three call styles, written to a raw array, returned by value, or
 * written to an output that may alias an operand, and they have to agree bit for bit, NaNs aside.
 * Inverses are checked by multiplying back in double. The rest fixes edge behaviour: what zero
 * matrices and zero vectors give, where the translation shortcut ends and which functions go
 * through double.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "GEBase/Math/FloatHack.h"
#include "GEBase/Math/tMatrix.h"
#include "GEBase/Math/tTrigonometry.h"
#include "GEBase/Math/tVector.h"

namespace {

using namespace tMath;
using FloatM4 = tMatrix<float, 4, 4>;

FloatM4 randomFloatMatrix(std::mt19937& rng, float spread)
{
    std::uniform_real_distribution<float> d(-spread, spread);
    FloatM4 m;
    for (int i = 0; i < 16; ++i)
        m.data()[i] = d(rng);
    return m;
}

// Comparing bits tells -0.0 from 0.0, which == does not.
void expectSame(const FloatM4& a, const FloatM4& b)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(FloatHack::bits(a.data()[i]), FloatHack::bits(b.data()[i])) << i;
}

TEST(MathFloatMatrix, ProductsMatchADoubleReference)
{
    std::mt19937 rng(99);
    for (int n = 0; n < 20; ++n) {
        const FloatM4 a = randomFloatMatrix(rng, 10.0f), b = randomFloatMatrix(rng, 10.0f);
        const FloatM4 byValue = FMatrixMultiply_4x4(a, b);
        const FloatM4 affine = FMatrixMultiply_4x4_43(a, b);
        FloatM4 raw, rawAffine;
        MatrixMultiply_4x4(raw.m, a.m, b.m);
        MatrixMultiply_4x4_43(rawAffine.m, a.m, b.m);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
                double full = 0.0, three = 0.0;
                for (int k = 0; k < 4; ++k)
                    full += static_cast<double>(a.m[r][k]) * b.m[k][c];
                for (int k = 0; k < 3; ++k)
                    three += static_cast<double>(a.m[r][k]) * b.m[k][c];
                // In the 4x4_43 form b's last row is added to row 3 as it is, not scaled by
                // a.m[3][3], and column 3 is copied from a. The random inputs are not affine, so a
                // full product would fail here.
                if (r == 3)
                    three += b.m[3][c];
                // Sums can reach 400, where neighbouring floats are about 3e-5 apart; 1e-3 leaves
                // room for several roundings.
                EXPECT_NEAR(byValue.m[r][c], full, 1e-3) << r << "," << c;
                EXPECT_EQ(raw.m[r][c], byValue.m[r][c]);
                if (c < 3)
                    EXPECT_NEAR(affine.m[r][c], three, 1e-3) << r << "," << c;
                else
                    EXPECT_EQ(affine.m[r][c], a.m[r][3]);
                EXPECT_EQ(rawAffine.m[r][c], affine.m[r][c]);
            }
    }
}

TEST(MathFloatMatrix, ProductsRoundEachElementAsTheElementLoopInItsOrder)
{
    // Each element is ((a0*b0 + a1*b1) + a2*b2) + a3*b3 in float, bit for bit,
    // also for signed zeros, infinities and subnormal numbers; a NaN is a NaN
    // (which of two NaN operands an addition passes on follows the operand
    // order the compiler picks, in either form).
    const float inf = std::numeric_limits<float>::infinity();
    // Chosen to hit the edges: 0 times infinity gives NaN, 3.4e38 doubled overflows to infinity,
    // and 1e-20 squared gives 1e-40, a subnormal number.
    const float specials[] = {-0.0f, 0.0f, 1.0f, -1.0f, inf, -inf, std::numeric_limits<float>::quiet_NaN(),
                              1e-40f, -3e-39f, 3.4e38f, 1e-20f, 0.1f};
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> pick(0, int(sizeof specials / sizeof specials[0]) - 1);
    std::uniform_real_distribution<float> spread(-1e4f, 1e4f);
    for (int n = 0; n < 200; ++n) {
        FloatM4 a, b;
        for (int i = 0; i < 16; ++i) {
            // a is ordinary for even n and b for multiples of 3, so six rounds go through the four
            // mixes: n = 0 has no specials, 1 has them on both sides, 2 only in b, 3 only in a.
            a.data()[i] = n % 2 ? specials[pick(rng)] : spread(rng);
            b.data()[i] = n % 3 ? specials[pick(rng)] : spread(rng);
        }
        FloatM4 expected;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
                // volatile sends each partial sum through memory as a float, so the compiler can
                // neither regroup the additions nor keep extra precision between them.
                volatile float sum = a.m[r][0] * b.m[0][c];
                for (int k = 1; k < 4; ++k)
                    sum = sum + a.m[r][k] * b.m[k][c];
                expected.m[r][c] = sum;
            }
        FloatM4 out, raw;
        MatrixMultiply_4x4(raw.m, a.m, b.m);
        tMatrixMultiply(out, a, b);
        const FloatM4 byValue = FMatrixMultiply_4x4(a, b);
        SCOPED_TRACE(n);
        const FloatM4* const products[] = {&raw, &out, &byValue};
        for (const FloatM4* product : products)
            for (int i = 0; i < 16; ++i) {
                const float got = product->data()[i], want = expected.data()[i];
                if (std::isnan(want))
                    EXPECT_TRUE(std::isnan(got)) << i;
                else
                    EXPECT_EQ(FloatHack::bits(got), FloatHack::bits(want)) << i;
            }
    }
}

TEST(MathFloatMatrix, ProductWithTheIdentityReturnsTheMatrix)
{
    std::mt19937 rng(5);
    const FloatM4 m = randomFloatMatrix(rng, 100.0f);
    FloatM4 out;
    // An element is x * 1 plus three zeros, which is exact for finite nonzero x, so bits can be
    // compared.
    expectSame(tMatrixMultiply(out, m, tMatrix4Const<float>::Identity), m);
    expectSame(tMatrixMultiply(out, tMatrix4Const<float>::Identity, m), m);
}

TEST(MathFloatConstants, IdentityZeroAndUpAxisHoldTheirValues)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(tMatrix4Const<float>::Identity.m[r][c], r == c ? 1.0f : 0.0f) << r << c;
    EXPECT_TRUE((tVector3Const<float>::Zero == tVector<float, 3>(0.0f, 0.0f, 0.0f)));
    EXPECT_TRUE((tVector3Const<float>::YAxis == tVector<float, 3>(0.0f, 1.0f, 0.0f)));
}

// An output written element by element into an operand would spoil values that later elements
// still need. The left operand, the right one and then both at once are tried.
TEST(MathFloatMatrix, AliasingSafeProductGivesTheSameResultAsASeparateOutput)
{
    std::mt19937 rng(7);
    for (int n = 0; n < 10; ++n) {
        const FloatM4 a = randomFloatMatrix(rng, 3.0f), b = randomFloatMatrix(rng, 3.0f);
        FloatM4 separate;
        tMatrixMultiply(separate, a, b);
        expectSame(separate, FMatrixMultiply_4x4(a, b));

        FloatM4 left = a; // out is the left operand
        EXPECT_EQ(&tMatrixMultiply(left, left, b), &left);
        expectSame(left, separate);

        FloatM4 right = b; // out is the right operand
        EXPECT_EQ(&tMatrixMultiply(right, a, right), &right);
        expectSame(right, separate);

        FloatM4 both = a;
        tMatrixMultiply(both, both, both);
        expectSame(both, FMatrixMultiply_4x4(a, a));
    }
}

TEST(MathFloatMatrix, InvertOfATranslationNegatesItWithoutDivision)
{
    FloatM4 m = tMatrix4Const<float>::Identity;
    m.m[3][0] = 5.0f;
    m.m[3][1] = -6.5f;
    m.m[3][2] = 1e30f;
    m.m[0][0] = 1.0f + 5e-7f; // within Epsilon: still a translation
    const FloatM4 inv = tMatrixInvert(m);
    EXPECT_EQ(inv.m[3][0], -5.0f);
    EXPECT_EQ(inv.m[3][1], 6.5f);
    EXPECT_EQ(inv.m[3][2], -1e30f);
    EXPECT_EQ(inv.m[0][0], m.m[0][0]); // copied, not inverted
    EXPECT_EQ(inv.m[3][3], 1.0f);
}

TEST(MathFloatMatrix, InvertJustOutsideEpsilonTakesTheGeneralPath)
{
    FloatM4 m = tMatrix4Const<float>::Identity;
    m.m[0][0] = 1.0f + 2e-6f;
    m.m[3][0] = 5.0f;
    const FloatM4 inv = tMatrixInvert(m);
    // A copied element would be 1.000002 while the true inverse is 0.999998, and the bound of 1e-7
    // below tells them apart.
    EXPECT_NE(inv.m[0][0], m.m[0][0]);
    EXPECT_NEAR(inv.m[0][0], 1.0 / (1.0 + 2e-6), 1e-7);
    EXPECT_NEAR(inv.m[3][0], -5.0 / (1.0 + 2e-6), 1e-5);
}

TEST(MathFloatMatrix, InvertOfTheZeroMatrixIsTheZeroMatrix)
{
    FloatM4 zero;
    for (int i = 0; i < 16; ++i)
        zero.data()[i] = 0.0f;
    // A plain division of cofactors by the determinant would be 0 / 0, which is NaN; the expected
    // result is zero.
    const FloatM4 inv = tMatrixInvert(zero);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(inv.data()[i], 0.0f) << i;
}

TEST(MathFloatMatrix, InvertMatchesADoubleReference)
{
    std::mt19937 rng(2024);
    for (int n = 0; n < 50; ++n) {
        FloatM4 m = randomFloatMatrix(rng, 0.2f);
        // With 1 added the diagonal is at least 0.8 against at most 0.6 for the rest of the row,
        // so the matrix is invertible and well enough conditioned for a bound of 1e-5.
        for (int i = 0; i < 4; ++i)
            m.m[i][i] += 1.0f;
        const FloatM4 inv = tMatrixInvert(m);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
                double sum = 0.0;
                for (int k = 0; k < 4; ++k)
                    sum += static_cast<double>(m.m[r][k]) * inv.m[k][c];
                EXPECT_NEAR(sum, r == c ? 1.0 : 0.0, 1e-5) << n << ": " << r << "," << c;
            }
    }
}

TEST(MathFloatVector, TrigonometricWrappers)
{
    // tan(0) is +0 and 1 / +0 is +infinity; asin of 2 has no real value and gives NaN.
    EXPECT_EQ(tCot(0.0f), INFINITY);
    EXPECT_EQ(tACos(1.0f), 0.0f);
    EXPECT_TRUE(std::isnan(tASin(2.0f)));
    for (float x : {-3.0f, -0.5f, 0.0f, 0.7f, 1.5f, 10.0f}) {
        EXPECT_EQ(tSin(x), std::sin(x)) << x;
        EXPECT_EQ(tCos(x), std::cos(x)) << x;
        EXPECT_EQ(tTan(x), std::tan(x)) << x;
        EXPECT_EQ(tCot(x), 1.0f / std::tan(x)) << x;
    }
    for (float x : {-1.0f, -0.3f, 0.0f, 0.5f, 1.0f}) {
        // These two compute in double and round once to float, which can differ in the last bit
        // from float overloads such as those used for sine, cosine and tangent above.
        EXPECT_EQ(tASin(x), static_cast<float>(std::asin(static_cast<double>(x)))) << x;
        EXPECT_EQ(tACos(x), static_cast<float>(std::acos(static_cast<double>(x)))) << x;
    }
    EXPECT_EQ(generateFloatTrigonometricFunctionTable(), 0);
}

TEST(MathFloatVector, NormalizeZeroAndDivide)
{
    // The length is 5, so the components are 3/5 and 4/5. The zero vector below divides 0 by 0 and
    // gives NaN, so callers that cannot take NaN have to exclude it first.
    const tVector<float, 3> n = tVectorNormalize(tVector<float, 3>(0.0f, 3.0f, 4.0f));
    EXPECT_EQ(n.x, 0.0f);
    EXPECT_FLOAT_EQ(n.y, 0.6f);
    EXPECT_FLOAT_EQ(n.z, 0.8f);
    const tVector<float, 3> z = tVectorNormalize(tVector<float, 3>(0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(std::isnan(z.x) && std::isnan(z.y) && std::isnan(z.z));

    tVector<float, 3> v(1.0f, 2.0f, 3.0f);
    v.zero();
    EXPECT_EQ(v, (tVector<float, 3>(0.0f, 0.0f, 0.0f)));

    const tVector<float, 2> q = tVector<float, 2>(1.0f, 3.0f) / 3.0f;
    EXPECT_EQ(q.x, 1.0f / 3.0f);
    EXPECT_EQ(q.y, 1.0f);
    // A division, not a multiplication by the reciprocal: 41 * (1/41) is not 1.
    volatile float reciprocal = 1.0f / 41.0f;
    // Makes sure that 41 does tell the two methods apart; volatile keeps the reciprocal a rounded
    // float at run time.
    ASSERT_NE(41.0f * reciprocal, 1.0f);
    EXPECT_EQ((tVector<float, 2>(5.0f, 41.0f) / 41.0f).y, 1.0f);
}

TEST(MathFloatVector, ComponentOrderAndArithmetic)
{
    tVector<float, 4> v(1.0f, 2.0f, 3.0f, 4.0f);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(v[i], static_cast<float>(i + 1));
    // Index and name reach the same storage: v[3] is w.
    v[3] = 8.0f;
    EXPECT_EQ(v.w, 8.0f);
    EXPECT_EQ(sizeof(v), 4 * sizeof(float));
    // The 16 elements lie without padding, which the loops over data() rely on.
    EXPECT_EQ(sizeof(FloatM4), 16 * sizeof(float));
    EXPECT_EQ((tVector<float, 2>(1.0f, 2.0f) + tVector<float, 2>(3.0f, 5.0f)), (tVector<float, 2>(4.0f, 7.0f)));
    EXPECT_EQ((2.0f * tVector<float, 3>(1.0f, -2.0f, 3.0f)), (tVector<float, 3>(2.0f, -4.0f, 6.0f)));
    EXPECT_EQ(tVectorDot(tVector<float, 3>(1, 2, 3), tVector<float, 3>(4, 5, 6)), 32.0f);
    EXPECT_EQ(tVectorCross(tVector<float, 3>(1, 0, 0), tVector<float, 3>(0, 1, 0)), (tVector<float, 3>(0, 0, 1)));
}

} // namespace
