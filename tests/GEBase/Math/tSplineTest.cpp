/*
 * Checks the cubic spline functions by their weights and end slopes, then the keyed track that is
 * built on such curves. A track picks a segment with find, and getValue evaluates it and reports
 * where the time fell: 0 before the start, 1 inside, 2 after the end. The tag delivered with a
 * value comes from the key that find selects, not from the key nearest in value. Tracks in the
 * spline modes need four keys per segment, which shortens the time range they cover.
 */
#include "GEBase/Math/TAnimatedInterpolator.h"
#include "GEBase/Math/tSpline.h"
#include "GEBase/Math/tVector.h"

#include <gtest/gtest.h>

using tMath::TAnimatedInterpolator;
using Vec2 = tMath::tVector<float, 2>;
using Vec3 = tMath::tVector<float, 3>;

namespace {
using Spline = float (*)(const float&, const float&, const float&, const float&, const float&);

// The four weights of a spline at t, read off with unit control points.
void weights(Spline f, float t, float out[4])
{
    // The result is a weighted sum of the four points, so with one point at 1 and the others at 0
    // only that point's weight is left.
    for (int i = 0; i < 4; ++i) {
        float p[4] = {0, 0, 0, 0};
        p[i] = 1;
        out[i] = f(t, p[0], p[1], p[2], p[3]);
    }
}
}  // namespace

TEST(tSpline, WeightsAtTheSegmentEnds)
{
    struct Case {
        const char* name;
        Spline f;
        float t;
        float w[4];
    };
    // Value weights add up to 1 and slope weights to 0, so moving all points together moves the
    // curve without changing its slope. At t = 0.5 the Catmull-Rom row is -1/16, 9/16, 9/16,
    // -1/16. Catmull-Rom passes through p1 and p2 at its ends, while the B-spline only blends near
    // them.
    const Case cases[] = {
        {"B-spline t=0", tMath::tInterpolateBSpline<float, float>, 0, {1 / 6.f, 4 / 6.f, 1 / 6.f, 0}},
        {"B-spline t=1", tMath::tInterpolateBSpline<float, float>, 1, {0, 1 / 6.f, 4 / 6.f, 1 / 6.f}},
        {"Catmull-Rom t=0", tMath::tInterpolateCatmull_Rom<float, float>, 0, {0, 1, 0, 0}},
        {"Catmull-Rom t=1", tMath::tInterpolateCatmull_Rom<float, float>, 1, {0, 0, 1, 0}},
        {"Catmull-Rom t=0.5", tMath::tInterpolateCatmull_Rom<float, float>, 0.5f, {-0.0625f, 0.5625f, 0.5625f, -0.0625f}},
        {"B-spline slope t=0", tMath::tInterpolateBSpline_Diff<float, float>, 0, {-0.5f, 0, 0.5f, 0}},
        {"B-spline slope t=1", tMath::tInterpolateBSpline_Diff<float, float>, 1, {0, -0.5f, 0, 0.5f}},
        {"Catmull-Rom slope t=0", tMath::tInterpolateCatmull_Rom_Diff<float, float>, 0, {-0.5f, 0, 0.5f, 0}},
        {"Catmull-Rom slope t=1", tMath::tInterpolateCatmull_Rom_Diff<float, float>, 1, {0, -0.5f, 0, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float w[4];
        weights(c.f, c.t, w);
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(w[i], c.w[i]) << "weight " << i;
        }
    }
}

TEST(tSpline, VectorPointsAndIntegerParameter)
{
    const Vec2 p0(0, 0), p1(1, 2), p2(3, 5), p3(7, 11);
    // With an int parameter the weights are exact, so t = 0 gives p1 exactly.
    const Vec2 start = tMath::tInterpolateCatmull_Rom(0, p0, p1, p2, p3);
    EXPECT_EQ(start.x, 1.0f);
    EXPECT_EQ(start.y, 2.0f);
    const Vec2 end = tMath::tInterpolateCatmull_Rom(1.0f, p0, p1, p2, p3);
    EXPECT_FLOAT_EQ(end.x, 3.0f);
    EXPECT_FLOAT_EQ(end.y, 5.0f);

    // The tangent is continuous: the end slope of one segment is the start
    // slope of the next, (p3 - p1) / 2.
    const Vec2 slopeEnd = tMath::tInterpolateCatmull_Rom_Diff(1.0f, p0, p1, p2, p3);
    // The next segment drops p0 and adds (20, 20), which has no weight at its start. Both slopes
    // are therefore (7 - 1) / 2 = 3 and (11 - 2) / 2 = 4.5.
    const Vec2 slopeNext = tMath::tInterpolateCatmull_Rom_Diff(0.0f, p1, p2, p3, Vec2(20, 20));
    EXPECT_FLOAT_EQ(slopeEnd.x, 3.0f);
    EXPECT_FLOAT_EQ(slopeEnd.y, 4.5f);
    EXPECT_FLOAT_EQ(slopeNext.x, slopeEnd.x);
    EXPECT_FLOAT_EQ(slopeNext.y, slopeEnd.y);

    // At t = 0 the slope is (p2 - p0) / 2, here (3, 5) / 2.
    const Vec2 bslope = tMath::tInterpolateBSpline_Diff(0.0f, p0, p1, p2, p3);
    EXPECT_FLOAT_EQ(bslope.x, 1.5f);
    EXPECT_FLOAT_EQ(bslope.y, 2.5f);
    // Each point is 6 on an axis of its own, so the components of the result are six times the
    // four weights 1/6, 4/6, 1/6 and 0.
    const tMath::tVector<float, 4> b =
        tMath::tInterpolateBSpline(0.0f, tMath::tVector<float, 4>(6, 0, 0, 0), tMath::tVector<float, 4>(0, 6, 0, 0),
                                   tMath::tVector<float, 4>(0, 0, 6, 0), tMath::tVector<float, 4>(0, 0, 0, 6));
    EXPECT_FLOAT_EQ(b.x, 1.0f);
    EXPECT_FLOAT_EQ(b.y, 4.0f);
    EXPECT_FLOAT_EQ(b.z, 1.0f);
    EXPECT_FLOAT_EQ(b.w, 0.0f);
}

TEST(TAnimatedInterpolator, LinearTrack)
{
    TAnimatedInterpolator<float> track;
    // A key is written as value, time, tag.
    track.mKeys = {{0, 0, 100}, {10, 1, 101}, {30, 2, 102}};
    struct Case {
        float t;
        float value;
        int code;
        int tag;
    };
    // A time that falls on a later key still belongs to the segment ending there: at 1 the tag is
    // 100, and at 2 the code is still 1. At 1.5 the value is halfway from 10 to 30.
    const Case cases[] = {
        {-1, 0, 0, 100}, {0, 0, 1, 100}, {0.5f, 5, 1, 100}, {1, 10, 1, 100},
        {1.5f, 20, 1, 101}, {2, 30, 1, 101}, {3, 30, 2, 102},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        // Neither start value occurs in the table, so a match proves that getValue wrote both
        // outputs.
        float out = -99;
        int tag = -1;
        EXPECT_EQ(track.getValue(c.t, out, &tag), c.code);
        EXPECT_FLOAT_EQ(out, c.value);
        EXPECT_EQ(tag, c.tag);
    }
    float out = 0;
    EXPECT_EQ(track.getValue(1.5f, out, nullptr), 1);  // the tag is optional

    TAnimatedInterpolator<float> two;
    two.mKeys = {{0, 0, 0}, {4, 2, 0}};
    EXPECT_EQ(two.find(1.0f), 0);
    EXPECT_EQ(two.getValue(1.0f, out, nullptr), 1);
    EXPECT_FLOAT_EQ(out, 2.0f);
}

TEST(TAnimatedInterpolator, CatmullRomTrack)
{
    TAnimatedInterpolator<Vec3> track;
    track.mMode = 2;
    for (int i = 0; i < 5; ++i) {
        track.mKeys.push_back({Vec3(float(i * 10), float(i), 0), float(i), i});
    }
    // Segment i reads keys i to i + 3, so with five keys 1 is the last index whose four keys
    // exist. The loop runs past both ends to check the clamp.
    for (float t = -1; t <= 5; t += 0.25f) {
        EXPECT_LE(track.find(t), 1) << t;
    }
    Vec3 out;
    int tag = -1;
    EXPECT_EQ(track.getValue(0.0f, out, &tag), 1);
    EXPECT_FLOAT_EQ(out.x, 10.0f);  // key 1's value
    EXPECT_EQ(tag, 0);
    // Segment 1 blends keys 1 to 4 and runs from key 2's value 20 to key 3's value 30, although
    // its time runs from 1 to 2.
    EXPECT_EQ(track.getValue(1.5f, out, &tag), 1);
    EXPECT_FLOAT_EQ(out.x, 25.0f);  // evenly spaced keys: a straight line
    EXPECT_EQ(tag, 1);
    EXPECT_EQ(track.getValue(2.5f, out, &tag), 2);
    EXPECT_FLOAT_EQ(out.x, 20.0f);  // key 2 holds after the end
    EXPECT_EQ(tag, 2);
    EXPECT_EQ(track.getValue(-0.5f, out, &tag), 0);
    EXPECT_FLOAT_EQ(out.x, 0.0f);

    TAnimatedInterpolator<float> bspline;
    bspline.mMode = 1;
    bspline.mKeys = {{0, 0, 0}, {6, 1, 0}, {0, 2, 0}, {0, 3, 0}};
    float v = 0;
    EXPECT_EQ(bspline.getValue(0.0f, v, nullptr), 1);
    EXPECT_FLOAT_EQ(v, 4.0f);  // 4/6 of key 1
}

TEST(TAnimatedInterpolator, TooFewKeysHoldTheFirstKey)
{
    struct Case {
        int mode;
        int keys;
    };
    // A linear segment needs two keys and a cubic one four; each case has too few, so even a time
    // past the last key reports 0 and delivers the first key.
    const Case cases[] = {{0, 1}, {1, 3}, {2, 3}, {2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", " << c.keys << " keys");
        TAnimatedInterpolator<float> track;
        track.mMode = c.mode;
        for (int i = 0; i < c.keys; ++i) {
            track.mKeys.push_back({float(7 + i), float(i), 40 + i});
        }
        for (float t : {-1.0f, 0.0f, 0.5f, 10.0f}) {
            float out = 0;
            int tag = 0;
            EXPECT_EQ(track.getValue(t, out, &tag), 0);
            EXPECT_FLOAT_EQ(out, 7.0f);
            EXPECT_EQ(tag, 40);
            EXPECT_EQ(track.find(t), 0);
        }
    }

    TAnimatedInterpolator<float> empty;
    float out = 3;
    int tag = 5;
    EXPECT_EQ(empty.getValue(1.0f, out, &tag), 0);
    EXPECT_EQ(out, 3.0f);  // nothing to deliver
    EXPECT_EQ(tag, 5);
    EXPECT_EQ(empty.find(1.0f), 0);
}
