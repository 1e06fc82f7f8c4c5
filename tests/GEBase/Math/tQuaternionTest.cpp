#include "GEBase/Math/tQuaternion.h"

#include <gtest/gtest.h>

#include <cmath>

using Quat = tMath::tVector<float, 4>;

namespace {
void expectNear(const Quat& a, const Quat& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-6);
    EXPECT_NEAR(a.y, b.y, 1e-6);
    EXPECT_NEAR(a.z, b.z, 1e-6);
    EXPECT_NEAR(a.w, b.w, 1e-6);
}
}  // namespace

TEST(tQuaternion, RotationMatrix)
{
    const tMath::tMatrix<float, 4, 4> id = tMath::tQuaternionRotationMatrix4(Quat(0, 0, 0, 1));
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(id[r][c], r == c ? 1.0f : 0.0f) << r << "," << c;
        }
    }
    // A quarter turn about z takes the x axis (row 0, the image of (1, 0, 0)
    // as a row vector) to the y axis.
    const float h = std::sqrt(0.5f);
    const tMath::tMatrix<float, 4, 4> m = tMath::tQuaternionRotationMatrix4(Quat(0, 0, h, h));
    EXPECT_NEAR(m[0][0], 0, 1e-6);
    EXPECT_NEAR(m[0][1], 1, 1e-6);
    EXPECT_NEAR(m[0][2], 0, 1e-6);
    EXPECT_NEAR(m[1][0], -1, 1e-6);
    EXPECT_NEAR(m[1][1], 0, 1e-6);
    EXPECT_EQ(m[3][3], 1.0f);
}

TEST(tQuaternion, IdentityTest)
{
    struct Case {
        Quat q;
        bool identity;
    };
    const Case cases[] = {
        {Quat(0, 0, 0, 1), true},
        {Quat(0, 0, 0, -1), true},
        {Quat(0.0002f, 0, 0, 1), false},
        {Quat(0, -0.00005f, 0, 1), true},
        {Quat(0, 0, 0, 1.00005f), true},
        {Quat(0, 0, 0, 0.9998f), false},
        {Quat(0, 0, 0.7f, 0.7f), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tMath::tQuaternionIsIdentity(c.q), c.identity) << c.q.x << " " << c.q.y << " " << c.q.z << " " << c.q.w;
    }
}

TEST(tQuaternion, Slerp)
{
    const float h = std::sqrt(0.5f);
    const Quat q0(0, 0, 0, 1);
    const Quat q1(0, 0, h, h);
    expectNear(tMath::tQuaternionSlerp(q0, q1, 0.0f), q0);
    expectNear(tMath::tQuaternionSlerp(q0, q1, 1.0f), q1);
    // Half way to a quarter turn is an eighth turn.
    expectNear(tMath::tQuaternionSlerp(q0, q1, 0.5f), Quat(0, 0, std::sin(0.3926991f), std::cos(0.3926991f)));
    // Equal rotations take the linear branch.
    expectNear(tMath::tQuaternionSlerp(q1, q1, 0.3f), q1);

    // A negative dot product takes the shorter arc, towards -q1.
    const Quat far(0, 0, -h, -h);
    expectNear(tMath::tQuaternionSlerp(q1, far, 0.7f), q1);
    const Quat q2(0, 0, -h, h);  // a quarter turn the other way, as its negative
    const Quat neg(-q2.x, -q2.y, -q2.z, -q2.w);
    expectNear(tMath::tQuaternionSlerp(q0, neg, 1.0f), q2);
    expectNear(tMath::tQuaternionSlerp(q0, neg, 0.0f), q0);
}
