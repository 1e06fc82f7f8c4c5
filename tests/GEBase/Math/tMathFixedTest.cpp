/*
 * Pins down the rounding of fixed-point vector, matrix and trigonometry code, in many places to
 * the raw unit of 1/4096. Products are expected to be summed wide and shifted by 12 once, while a
 * reciprocal is cut to a raw value before it is used. Inputs are built from real values or
 * directly from raw integers. Inverses of general matrices are judged by how far their product
 * with the input strays from the identity, since exact results are out of reach there.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "GEBase/Math/tMatrix.h"
#include "GEBase/Math/tTrigonometry.h"
#include "GEBase/Math/tVector.h"

namespace {

using namespace tMath;
using FixedT = ttyper<Fixed>;
using FixedV3 = tVector<Fixed, 3>;
using FixedV4 = tVector<Fixed, 4>;
using M3 = tMatrix<Fixed, 3, 3>;
using FixedM4 = tMatrix<Fixed, 4, 4>;

// Takes the raw integer: R(4096) is 1.0 and R(1) the smallest step, which makes rounding visible.
Fixed R(int32_t raw)
{
    return Fixed::fromRaw(raw);
}

FixedM4 fixedMatrix(const float (&values)[16])
{
    FixedM4 m;
    for (int i = 0; i < 16; ++i)
        m.data()[i] = Fixed(values[i]);
    return m;
}

FixedM4 fixedIdentity4()
{
    FixedM4 m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.m[r][c] = r == c ? FixedT::One : FixedT::Zero;
    return m;
}

// Largest distance of a * b from the identity, in real units.
template <int N>
float distanceFromIdentity(const tMatrix<Fixed, N, N>& a, const tMatrix<Fixed, N, N>& b)
{
    float worst = 0.0f;
    for (int r = 0; r < N; ++r)
        for (int c = 0; c < N; ++c) {
            // Summed in double, so the figure shows the error of the inverse and not that of this
            // check.
            double sum = 0.0;
            for (int k = 0; k < N; ++k)
                sum += static_cast<double>(a.m[r][k].toFloat()) * b.m[k][c].toFloat();
            worst = std::max(worst, static_cast<float>(std::fabs(sum - (r == c ? 1.0 : 0.0))));
        }
    return worst;
}

TEST(MathFixedVector, DotSumsRawProductsBeforeTheShift)
{
    EXPECT_EQ(tVectorDot(FixedV3(Fixed(1), Fixed(2), Fixed(3)), FixedV3(Fixed(4), Fixed(5), Fixed(6))).raw(), 131072);
    // Four raw products of 1024 make 4096, which shifts to 1; shifted one at a time each would be
    // 0.
    EXPECT_EQ(tVectorDot(FixedV4(R(1), R(1), R(1), R(1)), FixedV4(R(1024), R(1024), R(1024), R(1024))).raw(), 1);
    // The shift rounds down, not toward zero: -1 >> 12 is -1.
    EXPECT_EQ(tVectorDot(FixedV3(R(-1), R(0), R(0)), FixedV3(R(1), R(0), R(0))).raw(), -1);
    EXPECT_EQ(tVectorDot(FixedV4(Fixed(1), Fixed(2), Fixed(3), Fixed(4)), FixedV4(Fixed(1), Fixed(1), Fixed(1), Fixed(-1))).raw(),
              2 * 4096);
}

TEST(MathFixedVector, CrossFormsEachDifferenceIn64Bits)
{
    const FixedV3 x(FixedT::One, FixedT::Zero, FixedT::Zero), y(FixedT::Zero, FixedT::One, FixedT::Zero);
    EXPECT_EQ(tVectorCross(x, y), FixedV3(FixedT::Zero, FixedT::Zero, FixedT::One));
    EXPECT_EQ(tVectorCross(y, x), FixedV3(FixedT::Zero, FixedT::Zero, -FixedT::One));
    // 5000 - 3000 raw products shift to 0; shifting each product first would give 1.
    EXPECT_EQ(tVectorCross(FixedV3(R(0), R(1), R(1)), FixedV3(R(0), R(3000), R(5000))).x.raw(), 0);

    // The w inputs take no part: 7 and 0 go in and the result's w is one.
    const FixedV4 c = tVectorCross(FixedV4(FixedT::One, FixedT::Zero, FixedT::Zero, Fixed(7)), FixedV4(FixedT::Zero, FixedT::One, FixedT::Zero, FixedT::Zero));
    EXPECT_EQ(c, FixedV4(FixedT::Zero, FixedT::Zero, FixedT::One, FixedT::One));
}

TEST(MathFixedMatrix, Determinants)
{
    EXPECT_EQ(tDet3x3(FixedT::One, FixedT::Zero, FixedT::Zero, FixedT::Zero, FixedT::One, FixedT::Zero, FixedT::Zero, FixedT::Zero, FixedT::One), FixedT::One);
    EXPECT_EQ(tDet2x2(FixedT::One, FixedT::Two, FixedT::Three, FixedT::_4_0).raw(), -8192);
    // 2 * (-1 - 8) - 1 * (0 - 20) + 3 * (0 + 5) = -18 + 20 + 15 = 17.
    EXPECT_EQ(tDet3x3(Fixed(2), Fixed(1), Fixed(3), Fixed(0), Fixed(-1), Fixed(4), Fixed(5), Fixed(2), Fixed(1)),
              Fixed(17));
    EXPECT_EQ(tDet3x3(FixedT::Half, FixedT::Zero, FixedT::Zero, FixedT::Zero, FixedT::Half, FixedT::Zero, FixedT::Zero, FixedT::Zero, FixedT::Half).raw(), 512);
    EXPECT_EQ(tDet2x2(R(3), R(1), R(1), R(1)).raw(), 0); // (3 - 1) >> 12
}

TEST(MathFixedMatrix, Invert3x3)
{
    M3 m = {{{Fixed(2), Fixed(1), Fixed(0)}, {Fixed(1), Fixed(3), Fixed(1)}, {Fixed(0), Fixed(1), Fixed(4)}}};
    // The determinant is 18. Its reciprocal, 227.6 raw units, is about 0.24 percent off when cut
    // to 227, which is why the bound is as loose as 0.005.
    const M3 inv = tMatrixInvert(m);
    EXPECT_LT(distanceFromIdentity(m, inv), 0.005f);

    // diag(4, 4, 4): cofactors 16, det 64, invDet raw 256, outputs exact.
    M3 diag = {{{Fixed(4), FixedT::Zero, FixedT::Zero}, {FixedT::Zero, Fixed(4), FixedT::Zero}, {FixedT::Zero, FixedT::Zero, Fixed(4)}}};
    const M3 dinv = tMatrixInvert(diag);
    EXPECT_EQ(dinv.m[0][0].raw(), 1024);
    EXPECT_EQ(dinv.m[1][1].raw(), 1024);
    EXPECT_EQ(dinv.m[0][1].raw(), 0);
}

TEST(MathFixedMatrix, Invert3x3OfASingularMatrixIsZeroWithoutTrapping)
{
    // Row 1 is twice row 0, so the determinant is 0 while cofactors such as 4 * 1 - 6 * 1 = -2 are
    // not. An integer division by zero would trap, so this determinant must be dealt with before
    // dividing.
    M3 singular = {{{Fixed(1), Fixed(2), Fixed(3)}, {Fixed(2), Fixed(4), Fixed(6)}, {Fixed(0), Fixed(1), Fixed(1)}}};
    const M3 inv = tMatrixInvert(singular);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(inv.m[r][c].raw(), 0) << r << "," << c;
}

TEST(MathFixedMatrix, Invert4x4OfATranslationNegatesItExactly)
{
    FixedM4 m = fixedIdentity4();
    m.m[3][0] = R(12345);
    m.m[3][1] = R(-7);
    m.m[3][2] = FixedT::LimitMin;
    const FixedM4 inv = tMatrixInvert(m);
    EXPECT_EQ(inv.m[3][0].raw(), -12345);
    EXPECT_EQ(inv.m[3][1].raw(), 7);
    EXPECT_EQ(inv.m[3][2].raw(), INT32_MIN); // wraps like every Fixed negation
    EXPECT_EQ(inv.m[3][3], FixedT::One);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(inv.data()[i], m.data()[i]) << i;
}

TEST(MathFixedMatrix, Invert4x4RoundsWhereEachQuantityIsFormed)
{
    // diag(3, 3, 3, 1): det 27, invDet = 4096 * 4096 / (27 * 4096) truncated
    // to raw 151, so 1/3 comes out as 9 * 151 = raw 1359, not 1365.
    FixedM4 m = fixedIdentity4();
    m.m[0][0] = m.m[1][1] = m.m[2][2] = FixedT::Three;
    const FixedM4 inv = tMatrixInvert(m);
    EXPECT_EQ(inv.m[0][0].raw(), 1359);
    EXPECT_EQ(inv.m[2][2].raw(), 1359);
    // The cofactor here is 27, and 27 * 151 = 4077 falls 19 raw units short of one because of the
    // same truncated reciprocal.
    EXPECT_EQ(inv.m[3][3].raw(), 4077);
    EXPECT_EQ(inv.m[0][1].raw(), 0);
}

TEST(MathFixedMatrix, Invert4x4OfTheZeroMatrixDividesByTheSmallConstant)
{
    FixedM4 zero;
    for (int i = 0; i < 16; ++i)
        zero.data()[i] = FixedT::Zero;
    // The cofactors are 0, so the outputs are 0 with any divisor but 0 itself; the determinant is
    // 0, so it cannot be the divisor.
    const FixedM4 inv = tMatrixInvert(zero);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(inv.data()[i].raw(), 0) << i;
}

TEST(MathFixedMatrix, Invert4x4OfWellConditionedRandomMatrices)
{
    std::mt19937 rng(1234);
    // Diagonal elements are at least 0.8 and the other three in a row add up to at most 0.6, so
    // the matrix stays invertible; in the affine half the 3x3 part alone ensures it.
    std::uniform_real_distribution<float> small(-0.2f, 0.2f);
    std::uniform_real_distribution<float> shift(-10.0f, 10.0f);
    for (int n = 0; n < 50; ++n) {
        float v[16];
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                v[r * 4 + c] = (r == c ? 1.0f : 0.0f) + small(rng);
        const bool affine = n % 2 == 0;
        if (affine) {
            // Column 3 becomes (0, 0, 0, 1) and row 3 a translation of up to 10, which multiplies
            // the error of the inverted 3x3 part; hence the wider bound of 0.05.
            v[3] = v[7] = v[11] = 0.0f;
            v[15] = 1.0f;
            v[12] = shift(rng);
            v[13] = shift(rng);
            v[14] = shift(rng);
        }
        const FixedM4 m = fixedMatrix(v);
        const FixedM4 inv = tMatrixInvert(m);
        EXPECT_LT(distanceFromIdentity(m, inv), affine ? 0.05f : 0.01f) << n;
    }
}

TEST(MathFixedMatrix, ProductsSumFourRawProductsBeforeTheShift)
{
    FixedM4 a, b;
    for (int i = 0; i < 16; ++i) {
        a.data()[i] = R(1);
        b.data()[i] = R(1024);
    }
    FixedM4 out;
    MatrixMultiply_4x4(out.m, a.m, b.m);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(out.data()[i].raw(), 1) << i;

    // The fractions are halves and quarters, exact in 12 bits, so the identity must give back the
    // very same raw values.
    const float values[16] = {1, 2, 3, 0.5f, -1, 0.25f, 4, 0, 2, 2, -2, 1, 10, -20, 30, 1};
    const FixedM4 m = fixedMatrix(values);
    MatrixMultiply_4x4(out.m, m.m, fixedIdentity4().m);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(out.data()[i], m.data()[i]) << i;
    const FixedM4 left = FMatrixMultiply_4x4(fixedIdentity4(), m);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(left.data()[i], m.data()[i]) << i;
}

TEST(MathFixedMatrix, AffineProductAddsTranslationsAndKeepsColumn3OfA)
{
    FixedM4 a = fixedIdentity4(), b = fixedIdentity4();
    a.m[3][0] = Fixed(1);
    a.m[3][1] = Fixed(2);
    a.m[3][2] = Fixed(3);
    a.m[0][3] = R(5); // not affine: column 3 still comes from a
    b.m[3][0] = Fixed(10);
    b.m[3][1] = Fixed(20);
    b.m[3][2] = Fixed(30);
    // Has no effect on the result: the product's corner stays at a's one, not 9.
    b.m[3][3] = Fixed(9);
    FixedM4 out;
    MatrixMultiply_4x4_43(out.m, a.m, b.m);
    EXPECT_EQ(out.m[3][0], Fixed(11));
    EXPECT_EQ(out.m[3][1], Fixed(22));
    EXPECT_EQ(out.m[3][2], Fixed(33));
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(out.m[r][3], a.m[r][3]) << r;
    const FixedM4 byValue = FMatrixMultiply_4x4_43(a, b);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(byValue.data()[i], out.data()[i]) << i;

    // Row 3 adds b's translation after the shifted three-term sum.
    FixedM4 scale = fixedIdentity4();
    scale.m[0][0] = FixedT::Half;
    FixedM4 point = fixedIdentity4();
    point.m[3][0] = R(-1);
    // -1 * 2048 = -2048 shifts down to -1, and b's translation of 0 is added to that.
    MatrixMultiply_4x4_43(out.m, point.m, scale.m);
    EXPECT_EQ(out.m[3][0].raw(), -1);
}

TEST(MathFixedVector, Normalize)
{
    const tVector<Fixed, 2> n2 = tVectorNormalize(tVector<Fixed, 2>(Fixed(3), Fixed(4)));
    // The two-component form is held to 0.002, about 8 raw units; the three-component form below
    // has to match Fixed(0.6f) and Fixed(0.8f) exactly.
    EXPECT_NEAR(n2.x.toFloat(), 0.6f, 0.002f);
    EXPECT_NEAR(n2.y.toFloat(), 0.8f, 0.002f);
    EXPECT_NE(n2.x, Fixed(0.6f)); // approximate inverse square root

    tVector<Fixed, 2> out2;
    EXPECT_EQ(&tVectorNormalize(out2, tVector<Fixed, 2>(FixedT::Zero, FixedT::Zero)), &out2);
    // The extra parentheses keep the comma in the template arguments from splitting the macro's
    // arguments.
    EXPECT_EQ(out2, (tVector<Fixed, 2>(FixedT::Zero, FixedT::Zero)));

    EXPECT_EQ(tVectorNormalize(FixedV3(FixedT::Zero, FixedT::Zero, FixedT::Two)), FixedV3(FixedT::Zero, FixedT::Zero, FixedT::One));
    FixedV3 out3;
    EXPECT_EQ(&tVectorNormalize(out3, FixedV3(Fixed(3), Fixed(4), FixedT::Zero)), &out3);
    EXPECT_EQ(out3, FixedV3(Fixed(0.6f), Fixed(0.8f), FixedT::Zero));
    // The zero vector's NaN components convert to raw 0.
    EXPECT_EQ(tVectorNormalize(FixedV3(FixedT::Zero, FixedT::Zero, FixedT::Zero)), FixedV3(FixedT::Zero, FixedT::Zero, FixedT::Zero));
}

TEST(MathFixedVector, TrigonometryGoesThroughFloat)
{
    // The conversion back to steps of 1/4096 absorbs the small error of a float sine or tangent,
    // so exact equality can be asked for.
    EXPECT_EQ(tSin(FixedT::PiDiv2), FixedT::One);
    EXPECT_EQ(tCos(FixedT::Zero), FixedT::One);
    EXPECT_EQ(tSin(FixedT::Zero), FixedT::Zero);
    EXPECT_EQ(tTan(FixedT::PiDiv4), FixedT::One);
    EXPECT_EQ(tASin(FixedT::One), FixedT::PiDiv2);
    EXPECT_EQ(tACos(FixedT::Zero), FixedT::PiDiv2);
    EXPECT_EQ(tCot(FixedT::PiDiv4), FixedT::One);
    EXPECT_EQ(tCot(FixedT::Zero), FixedT::LimitMax); // +inf saturates
    EXPECT_EQ(tSin(-FixedT::PiDiv2), -FixedT::One);
    EXPECT_EQ(generateFixedTrigonometricFunctionTable(), 0);
}

} // namespace
