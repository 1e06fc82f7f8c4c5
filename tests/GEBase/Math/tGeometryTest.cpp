/*
 * Exercises box and segment geometry and a fixed-depth vector stack, with expected values worked
 * out by hand. The box tests compare the bounds after a transform or a copy; the segment test
 * reads back a verdict plus four optional outputs. The stack tests set the indices and the bottom
 * entry directly, then follow them through pushes and pops, past both ends as well.
 */
#include "GEBase/Math/tGeometry.h"
#include "GEBase/Math/tVectorStack.h"

#include <gtest/gtest.h>

#include <cmath>

using Box = tMath::tAABB<float, 2>;
using Vec2 = tMath::tVector<float, 2>;
using Vec4 = tMath::tVector<float, 4>;
using Mat4 = tMath::tMatrix<float, 4, 4>;

namespace {
// Row-vector layout: x' = x * m00 + y * m10 + tx, so the translation sits in the last row.
Mat4 affine2D(float m00, float m01, float m10, float m11, float tx, float ty)
{
    Mat4 m = {{{m00, m01, 0, 0}, {m10, m11, 0, 0}, {0, 0, 1, 0}, {tx, ty, 0, 1}}};
    return m;
}
}  // namespace

TEST(tGeometry, TransformedBoxBounds)
{
    const float c = std::cos(1.5707964f);
    const float s = std::sin(1.5707964f);
    struct Case {
        const char* name;
        Mat4 m;
        Vec2 min, max;
    };
    const Case cases[] = {
        {"rotation by 90 degrees", affine2D(c, s, -s, c, 0, 0), Vec2(-1, 0), Vec2(0, 2)},
        {"translation", affine2D(1, 0, 0, 1, 5, 7), Vec2(5, 7), Vec2(7, 8)},
        {"negative scale", affine2D(-2, 0, 0, 1, 0, 0), Vec2(-4, 0), Vec2(0, 1)},
    };
    // Corner (2, 1) turned by 90 degrees lands on (-1, 2), and scaling x by -2 turns 0..2 into
    // -4..0, so minima and maxima have to be found again after the transform.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Box box(Vec2(0, 0), Vec2(2, 1));
        tMath::tAabb3TransformCoord(box, k.m);
        EXPECT_NEAR(box.min.x, k.min.x, 1e-6);
        EXPECT_NEAR(box.min.y, k.min.y, 1e-6);
        EXPECT_NEAR(box.max.x, k.max.x, 1e-6);
        EXPECT_NEAR(box.max.y, k.max.y, 1e-6);
    }
}

TEST(tGeometry, BoxCopyOrdersItsCorners)
{
    const Box swapped(Vec2(3, 4), Vec2(1, 2));
    const Box copy(swapped);
    EXPECT_EQ(copy.min, Vec2(1, 2));
    EXPECT_EQ(copy.max, Vec2(3, 4));
    // Only y is out of order here, so each axis has to be sorted alone; swapping whole corners
    // would give (3, 2) as min.
    const Box mixed(Vec2(1, 4), Vec2(3, 2));
    const Box copy2(mixed);
    EXPECT_EQ(copy2.min, Vec2(1, 2));
    EXPECT_EQ(copy2.max, Vec2(3, 4));
}

TEST(tGeometry, SegmentCrossingABox)
{
    const Box box(Vec2(0, 0), Vec2(10, 10));
    struct Case {
        const char* name;
        Vec2 a, b;
        bool crosses;
        Vec2 normal;
        float depth, axisDepth;
        Vec2 axis;
    };
    const Case cases[] = {
        {"straight across", Vec2(-5, 5), Vec2(15, 5), true, Vec2(0, -1), 5, -5, Vec2(0, 1)},
        {"y intervals apart", Vec2(-5, 20), Vec2(15, 20), false, {}, 0, 0, {}},
        {"x intervals apart", Vec2(-5, -5), Vec2(-1, 20), false, {}, 0, 0, {}},
        {"along the top edge", Vec2(-5, 10), Vec2(15, 10), false, {}, 0, 0, {}},
        // The end point touches min.x: the x test passes with dx = 0.
        {"touching the left edge", Vec2(-5, 5), Vec2(0, 8), true, Vec2(0.5144958f, -0.8574929f), -1.7149859f, 0,
         Vec2(1, 0)},
        {"zero length", Vec2(5, 5), Vec2(5, 5), false, {}, 0, 0, {}},
    };
    // The expected normal is (dy, -dx) over the length: (3, -5) / 5.83 for the touching case.
    // Along it the line lies at -6.86 and the box spans -8.57 to 5.14; the nearer end is 1.715
    // away, on the negative side.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vec2 normal(9, 9), axis(9, 9);
        float depth = 99, axisDepth = 99;
        const tMath::tLineSeg2<float> seg(c.a, c.b);
        ASSERT_EQ(tMath::tIntersectDetail2D(box, seg, &normal, &axis, &depth, &axisDepth), c.crosses);
        // The four outputs are optional. nullptr gives no type to deduce from, hence the explicit
        // float.
        EXPECT_EQ(tMath::tIntersectDetail2D<float>(box, seg, nullptr, nullptr, nullptr, nullptr), c.crosses);
        if (!c.crosses) {
            EXPECT_EQ(depth, 99.0f);  // outputs untouched
            continue;
        }
        EXPECT_NEAR(normal.x, c.normal.x, 1e-5);
        EXPECT_NEAR(normal.y, c.normal.y, 1e-5);
        EXPECT_NEAR(depth, c.depth, 1e-4);
        EXPECT_FLOAT_EQ(axisDepth, c.axisDepth);
        EXPECT_EQ(axis, c.axis);
    }
}

TEST(tVectorStack, PushLoadPushAndPop)
{
    // The bottom entry and both indices are set by hand before the first push; nextIndex starts
    // one above topIndex.
    tMath::tVectorStack<Vec4, 16> stack;
    stack.topIndex = 0;
    stack.nextIndex = 1;
    stack.entries[0] = Vec4(1, 1, 1, 1);

    stack.pushLoad(Vec4(0.5f, 0, 0, 1));
    EXPECT_EQ(stack.topIndex, 1);
    EXPECT_EQ(stack.nextIndex, 2);
    stack.push();
    EXPECT_EQ(stack.topIndex, 2);
    EXPECT_EQ(stack.entries[2], Vec4(0.5f, 0, 0, 1));
    stack.entries[stack.topIndex].w = 0.25f;
    stack.pop();
    EXPECT_EQ(stack.topIndex, 1);
    EXPECT_EQ(stack.nextIndex, 2);
    // The change to w was made in the entry that push copied, so the one below still has 1.
    EXPECT_EQ(stack.entries[1].w, 1.0f);
    EXPECT_EQ(stack.entries[2].w, 0.25f);  // a popped entry is not cleared
    stack.pop();
    EXPECT_EQ(stack.entries[stack.topIndex], Vec4(1, 1, 1, 1));
}

TEST(tVectorStack, PushesPastTheTopKeepItAndStayPaired)
{
    tMath::tVectorStack<Vec4, 2> stack;
    stack.topIndex = 0;
    stack.nextIndex = 1;
    stack.entries[0] = Vec4(1, 1, 1, 1);
    stack.pushLoad(Vec4(0.5f, 0, 0, 1));
    testing::internal::CaptureStdout();
    // One push above the bottom entry fills a depth of 2, so both pushes here are refused; their
    // message is caught from stdout.
    stack.push();
    stack.pushLoad(Vec4(0, 0, 0, 0));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("nextIndex < MaxDepth"), std::string::npos);
    EXPECT_EQ(stack.topIndex, 1);
    EXPECT_EQ(stack.entries[1], Vec4(0.5f, 0, 0, 1));
    // The two pops of the refused pushes leave the pushed entry on top.
    stack.pop();
    stack.pop();
    EXPECT_EQ(stack.topIndex, 1);
    stack.pop();
    EXPECT_EQ(stack.topIndex, 0);
    EXPECT_EQ(stack.nextIndex, 1);

    testing::internal::CaptureStdout();
    stack.pop();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("topIndex > 0"), std::string::npos);
    EXPECT_EQ(stack.topIndex, 0);
    EXPECT_EQ(stack.nextIndex, 1);
}
