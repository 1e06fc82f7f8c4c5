/*
 * Runs a table of swept collision cases through the four shape pairings of box and line segment
 * and compares each result with numbers worked out by hand. Shapes are given where they stand at
 * the end of the step, together with the move that brought them there. A hit reports how far back
 * in time they first touched and the part of each move to undo. One dispatcher picks the collision
 * function from the case's kind, and a single loop checks hits, misses and the bytes that must
 * stay unwritten.
 */
#include "GE2D/Collision2D.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using Box = tMath::tAABB<float, 2>;
using Seg = tMath::tLineSeg2<float>;
using V = tMath::tVector<float, 2>;

enum Kind { kBoxBox, kBoxLine, kLineBox, kLineLine };

// The moves are displacements over the whole step, not speeds, and t is the time in seconds to go
// back from the step's end. For a miss the loop does not read t or the corrections.
struct Case {
    const char* name;
    Kind kind;
    Box boxA, boxB;
    Seg segA, segB;
    V moveA, moveB;
    float time;
    bool touch;
    float t;
    V correctionA, correctionB;
};

// The kind decides which fields are read: kBoxLine takes boxA and segB, kLineBox takes segA and
// boxB. A may be null in out, since the test calls it once that way.
bool run(const Case& c, Collision2DOutput* out)
{
    const Collision2DInput input{c.moveA, c.moveB, c.time};
    switch (c.kind) {
    case kBoxBox: return collision_AABB_AABB(c.boxA, c.boxB, input, out);
    case kBoxLine: return collision_AABB_Line(c.boxA, c.segB, input, out);
    case kLineBox: return collision_Line_AABB(c.segA, c.boxB, input, out);
    case kLineLine: return collision_Line_Line(c.segA, c.segB, input, out);
    }
    return false;
}

// The first corner is the minimum and the second the maximum; the separation check at the end
// relies on that order.
Box box(float x0, float y0, float x1, float y1) { return Box(V(x0, y0), V(x1, y1)); }
Seg seg(float x0, float y0, float x1, float y1) { return Seg(V(x0, y0), V(x1, y1)); }

TEST(Collision2D, SweptTestsSeparateAndTakeShapesBack)
{
    // Placeholders for the shape fields that a case's kind does not read.
    const Box none = box(0, 0, 0, 0);
    const Seg noSeg = seg(0, 0, 0, 0);
    const V still(0, 0);
    // A 45-degree slope x + y = 100, the side of smaller x + y above it.
    const Seg slope = seg(0, 100, 100, 0);
    // In "moved into A" the boxes overlap by 2 after B moved 5 in 0.1 s, so t is 2 / 5 * 0.1 =
    // 0.04 s plus a small margin. B's correction is then the same share of its move, about -2.
    const Case cases[] = {
        {"no step time", kBoxBox, box(0, 0, 10, 10), box(8, 0, 18, 10), noSeg, noSeg, still, V(-5, 0), 0, false, 0, V(0, 0), V(0, 0)},
        {"edge contact", kBoxBox, box(0, 0, 10, 10), box(10, 0, 20, 10), noSeg, noSeg, still, V(-5, 0), 0.1f, false, 0, V(0, 0), V(0, 0)},
        {"c = 12 still apart", kBoxBox, box(0, 0, 10, 10), box(12, 0, 22, 10), noSeg, noSeg, still, V(-5, 0), 0.1f,
         false, 0, V(0, 0), V(0, 0)},
        {"moved into A", kBoxBox, box(0, 0, 10, 10), box(8, 0, 18, 10), noSeg, noSeg, still, V(-5, 0), 0.1f, true,
         0.040001f, V(0, 0), V(-2.00005f, 0)},
        {"both moving", kBoxBox, box(0, 0, 10, 10), box(8, 0, 18, 10), noSeg, noSeg, V(5, 0), V(-5, 0), 0.1f, true,
         0.020001f, V(1.000005f, 0), V(-1.000005f, 0)},
        {"overlap without relative motion", kBoxBox, box(0, 0, 10, 10), box(5, 5, 15, 15), noSeg, noSeg, V(3, 3),
         V(3, 3), 0.1f, true, 0, V(0, 0), V(0, 0)},
        {"box sliding along a slope", kBoxLine, box(40, 40, 50, 50), none, noSeg, slope, V(10, -10), still, 0.1f,
         false, 0, V(0, 0), V(0, 0)},
        // Along the normal the box came 8.49 px in 0.1 s and ends 7.07 px past
        // touching: t = 1/12 s.
        {"box pressed into a slope", kBoxLine, box(45, 45, 55, 55), none, noSeg, slope, V(6, 6), still, 0.1f, true,
         0.0833343f, V(5.00006f, 5.00006f), V(0, 0)},
        {"slope meeting a box", kLineBox, none, box(45, 45, 55, 55), slope, noSeg, still, V(6, 6), 0.1f, true,
         0.0833343f, V(0, 0), V(5.00006f, 5.00006f)},
        {"box above a floor", kBoxLine, box(0, 0, 10, 10), none, noSeg, seg(-20, 12, 20, 12), V(0, 1), still, 0.1f,
         false, 0, V(0, 0), V(0, 0)},
        {"crossing segments", kLineLine, none, none, seg(0, 0, 10, 10), seg(0, 10, 10, 0), still, still, 0.1f, true,
         0, V(0, 0), V(0, 0)},
        {"segment moved across another", kLineLine, none, none, seg(0, 0, 10, 0), seg(5, -2, 5, 2), still, V(0, 5),
         0.1f, true, 0.040001f, V(0, 0), V(0, 2.00005f)},
        {"parallel segments", kLineLine, none, none, seg(0, 0, 10, 0), seg(0, 5, 10, 5), still, V(0, 2), 0.1f, false, 0, V(0, 0), V(0, 0)},
        {"crossing the line beside the segment", kLineLine, none, none, seg(0, 0, 10, 0), seg(20, 1, 30, 1), still,
         V(0, 2), 0.1f, false, 0, V(0, 0), V(0, 0)},
        {"touching end to middle", kLineLine, none, none, seg(0, 0, 10, 0), seg(5, 0, 5, 10), still, still, 0.1f,
         false, 0, V(0, 0), V(0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Collision2DOutput out;
        // A known fill makes stray writes visible: a miss must leave every byte as it was, and a
        // hit must leave the reserved fields alone.
        std::memset(&out, 0x5A, sizeof out);
        Collision2DOutput untouched = out;
        // The answer must be the same when the caller wants no output.
        EXPECT_EQ(run(c, nullptr), c.touch);
        // Stops here on a wrong answer, because the output would then mean nothing to the checks
        // below.
        ASSERT_EQ(run(c, &out), c.touch);
        if (!c.touch) {
            EXPECT_EQ(std::memcmp(&out, &untouched, sizeof out), 0);
            continue;
        }
        EXPECT_NEAR(out.t, c.t, 1e-6f);
        EXPECT_NEAR(out.correctionA.x, c.correctionA.x, 1e-4f);
        EXPECT_NEAR(out.correctionA.y, c.correctionA.y, 1e-4f);
        EXPECT_NEAR(out.correctionB.x, c.correctionB.x, 1e-4f);
        EXPECT_NEAR(out.correctionB.y, c.correctionB.y, 1e-4f);
        EXPECT_EQ(out.reserved0[0], untouched.reserved0[0]);
        EXPECT_EQ(out.reserved1[3], untouched.reserved1[3]);
        // Taken back by their corrections, shapes that moved are apart.
        if (c.t > 0 && c.kind == kBoxBox) {
            const Box a = box(c.boxA.min.x - out.correctionA.x, c.boxA.min.y - out.correctionA.y,
                              c.boxA.max.x - out.correctionA.x, c.boxA.max.y - out.correctionA.y);
            const Box b = box(c.boxB.min.x - out.correctionB.x, c.boxB.min.y - out.correctionB.y,
                              c.boxB.max.x - out.correctionB.x, c.boxB.max.y - out.correctionB.y);
            // B starts to the right of A in the box cases that get here, so comparing x is enough.
            // For "moved into A" B's left edge goes back from 8 to about 10.00005, just past A's
            // edge at 10.
            EXPECT_GE(b.min.x, a.max.x);
        }
    }
}

}  // namespace
