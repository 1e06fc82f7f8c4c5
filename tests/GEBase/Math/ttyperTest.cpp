/*
 * Checks the table of typed constants for fixed-point, integer, character and floating types, and
 * the identity constants shared by the math types. The same real number is stored by a different
 * rule for each kind: Fixed rounds it to the nearest 1/4096, integers drop the fraction, and
 * floating types take the nearest value. Fixed results are compared through raw(), which gives the
 * stored integer and so shows errors of a single step.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>

#include "GEBase/Math/tMatrix.h"
#include "GEBase/Math/tQuaternionConst.h"
#include "GEBase/Math/ttyper.h"

namespace {

TEST(MathTtyper, FixedConstantsAreRealValuesTimes4096Rounded)
{
    using T = ttyper<Fixed>;
    const double pi = 3.14159265358979323846;
    struct Case
    {
        const char* name;
        Fixed value;
        double real;
    };
    const Case cases[] = {
        {"Half", T::Half, 0.5},       {"One", T::One, 1.0},         {"OneHalf", T::OneHalf, 1.5},
        {"Two", T::Two, 2.0},         {"Three", T::Three, 3.0},     {"_0_1", T::_0_1, 0.1},
        {"_0_2", T::_0_2, 0.2},       {"_0_3", T::_0_3, 0.3},       {"_0_4", T::_0_4, 0.4},
        {"_0_5", T::_0_5, 0.5},       {"_0_6", T::_0_6, 0.6},       {"_0_7", T::_0_7, 0.7},
        {"_0_8", T::_0_8, 0.8},       {"_0_9", T::_0_9, 0.9},       {"_0_0_1", T::_0_0_1, 0.01},
        {"_0_0_0_1", T::_0_0_0_1, 0.001}, {"_1_0", T::_1_0, 1.0},   {"_7_0", T::_7_0, 7.0},
        {"_10_0", T::_10_0, 10.0},    {"_100_0", T::_100_0, 100.0}, {"_255_0", T::_255_0, 255.0},
        {"Pi", T::Pi, pi},            {"Pi2", T::Pi2, 2 * pi},      {"PiDiv2", T::PiDiv2, pi / 2},
        {"PiDiv4", T::PiDiv4, pi / 4}, {"PiDiv180", T::PiDiv180, pi / 180},
        {"PiInvDiv180", T::PiInvDiv180, 180 / pi}, {"Sqrt2", T::Sqrt2, std::sqrt(2.0)},
        {"Sqrt3", T::Sqrt3, std::sqrt(3.0)},
    };
    // Rounding goes to the nearest step: 0.1 * 4096 = 409.6 is stored as 410, and 180 / pi * 4096,
    // about 234683.51, as 234684.
    for (const Case& c : cases)
        EXPECT_EQ(c.value.raw(), std::lround(c.real * 4096.0)) << c.name;

    EXPECT_EQ(T::LimitMin.raw(), INT32_MIN);
    EXPECT_EQ(T::LimitMax.raw(), INT32_MAX);
    // One raw step, 1/4096, is the smallest positive difference that Fixed can hold.
    EXPECT_EQ(T::Epsilon.raw(), 1);
    EXPECT_EQ(T::Zero.raw(), 0);
    EXPECT_EQ(T::_0_0.raw(), 0);
    EXPECT_EQ(T::_0_1.raw(), 410);
    EXPECT_EQ(T::_0_0_0_1.raw(), 4);
    EXPECT_EQ(T::PiDiv180.raw(), 71);
    EXPECT_EQ(T::PiInvDiv180.raw(), 234684);
}

TEST(MathTtyper, IntegralInstancesTruncate)
{
    // 180 / pi is about 57.3. Values below one, such as Half, become 0, so code instantiated for
    // an integer type must not divide by them.
    EXPECT_EQ(ttyper<int>::PiInvDiv180, 57);
    EXPECT_EQ(ttyper<int>::Half, 0);
    EXPECT_EQ(ttyper<int>::OneHalf, 1);
    EXPECT_EQ(ttyper<int>::Pi, 3);
    EXPECT_EQ(ttyper<int>::Pi2, 6);
    EXPECT_EQ(ttyper<int>::PiDiv2, 1);
    EXPECT_EQ(ttyper<int>::PiDiv4, 0);
    EXPECT_EQ(ttyper<int>::PiDiv180, 0);
    EXPECT_EQ(ttyper<int>::Sqrt3, 1);
    EXPECT_EQ(ttyper<int>::Epsilon, 0);
    EXPECT_EQ(ttyper<int>::_0_9, 0);
    EXPECT_EQ(ttyper<unsigned long long>::PiInvDiv180, 57u);
    EXPECT_EQ(ttyper<short>::_255_0, 255);
    EXPECT_EQ(ttyper<int>::LimitMin, INT_MIN);
    EXPECT_EQ(ttyper<unsigned>::LimitMin, 0u);
    EXPECT_EQ(ttyper<unsigned long>::LimitMax, ULONG_MAX);
    EXPECT_EQ(ttyper<long long>::LimitMin, LLONG_MIN);
    EXPECT_EQ(ttyper<unsigned short>::_100_0, 100);
}

TEST(MathTtyper, CharHoldsTheBytePatterns)
{
    // Whether plain char is signed depends on the platform, so the bytes are compared as unsigned
    // char. As a signed char, 0xFF would read as -1 and not 255.
    EXPECT_EQ(static_cast<unsigned char>(ttyper<char>::LimitMin), 0x80);
    EXPECT_EQ(static_cast<unsigned char>(ttyper<char>::LimitMax), 0x7F);
    EXPECT_EQ(static_cast<unsigned char>(ttyper<char>::_255_0), 0xFF);
    EXPECT_EQ(ttyper<unsigned char>::_255_0, 255);
    EXPECT_EQ(ttyper<unsigned char>::LimitMax, 255);
}

TEST(MathTtyper, FloatingInstancesHoldTheNearestValues)
{
    // The lower limit is the most negative finite value, not FLT_MIN, which is the smallest
    // positive normal one.
    EXPECT_EQ(ttyper<float>::LimitMin, -FLT_MAX);
    EXPECT_EQ(ttyper<float>::LimitMax, FLT_MAX);
    EXPECT_EQ(ttyper<double>::LimitMin, -DBL_MAX);
    EXPECT_EQ(ttyper<float>::Epsilon, 1e-6f);
    EXPECT_EQ(ttyper<double>::Epsilon, 1e-15);
    EXPECT_EQ(ttyper<float>::_0_1, 0.1f);
    EXPECT_EQ(ttyper<float>::Pi, static_cast<float>(M_PI));
    EXPECT_EQ(ttyper<double>::Pi, M_PI);
    EXPECT_EQ(ttyper<double>::PiInvDiv180, 180.0 / M_PI);
    EXPECT_EQ(ttyper<float>::Sqrt2, std::sqrt(2.0f));
    EXPECT_EQ(ttyper<double>::_0_0_1, 0.01);
}

TEST(MathTtyper, SharedIdentityConstants)
{
    const auto& q = tMath::tQuaternionConst<Fixed>::identity;
    EXPECT_EQ(q.x.raw(), 0);
    EXPECT_EQ(q.y.raw(), 0);
    EXPECT_EQ(q.z.raw(), 0);
    EXPECT_EQ(q.w.raw(), 4096);
    // 0.0001 is about 0.41 of a 1/4096 step and would round to 0, leaving no tolerance; the Fixed
    // constant is one whole step.
    EXPECT_EQ(tMath::tQuaternionConst<Fixed>::unitEpsilon.raw(), 1);
    EXPECT_EQ(tMath::tQuaternionConst<float>::unitEpsilon, 0.0001f);

    // Three rows of four, with the ones at indexes 0, 5 and 10; the fourth column is zero.
    const float identityF[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(tMath::tMatrix34Const<float>::Identity[i], identityF[i]) << i;
        EXPECT_EQ(tMath::tMatrix34Const<Fixed>::Identity[i].raw(), static_cast<int>(identityF[i]) * 4096) << i;
    }
}

} // namespace
