// Spline movement: positions by speed and by key times, the key-frame
// look-ups of animation ids and events, the curve kinds init accepts.
#include "GE2D/Map/RealTimeCurveMovement.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Builds movements from key points in memory and checks them against positions, times and ids
// worked out by hand. Nodes are added first; init then takes the curve kind and a speed, measures
// the segments and fills the range times that the look-ups search. A positive speed derives the
// times from the lengths, -1 takes the key times of the nodes, and 0 means arrival at once. Until
// init has succeeded, the look-ups give only neutral values.
typedef RealTimeCurveMovement::Vec2 Vec2;

// Returns the movement before init, so that a test can still change its events or try several
// kinds. A node beyond the end of times or ids gets 0.
RealTimeCurveMovement movement(unsigned kind, const std::vector<Vec2>& points, const std::vector<float>& times,
                               const std::vector<int>& ids = {})
{
    RealTimeCurveMovement m(kind);
    for (size_t i = 0; i < points.size(); ++i) {
        TrackNode node;
        node.pos = points[i];
        node.time = i < times.size() ? times[i] : 0;
        node.animID = i < ids.size() ? ids[i] : 0;
        m.add_node(node);
    }
    return m;
}

const std::vector<Vec2> kThreePoints = {{0, 0}, {100, 0}, {100, 50}};

TEST(RealTimeCurveMovementTest, PolylineAtConstantSpeed)
{
    // All key times are zero, so the expected times can come only from length and speed: 100 / 50
    // = 2 s, then 50 / 50 = 1 s more.
    RealTimeCurveMovement m = movement(0, kThreePoints, {0, 0, 0});
    ASSERT_TRUE(m.init(0, 50));
    ASSERT_EQ(2u, m.mSegmentLengths.size());
    EXPECT_FLOAT_EQ(100, m.mSegmentLengths[0]);
    EXPECT_FLOAT_EQ(50, m.mSegmentLengths[1]);
    EXPECT_EQ((std::vector<float>{0, 2, 3}), m.mRangeTimes);
    EXPECT_FLOAT_EQ(3, m.mTotalTime);
    EXPECT_FLOAT_EQ(150, m.mTotalLength);

    struct Case {
        float t;
        Vec2 pos;
        bool ended;
    };
    // At 2.5 s the point is halfway through the second segment, which runs from 2 to 3 s, hence y
    // = 25. A negative time is held at the start, and the exact total time already counts as
    // ended.
    for (const Case& c : {Case{1, {50, 0}, false}, Case{2.5f, {100, 25}, false}, Case{3, {100, 50}, true},
                          Case{-1, {0, 0}, false}}) {
        // Starts as the opposite of the expected value, so a call that leaves the flag alone fails
        // the check.
        bool ended = !c.ended;
        Vec2 direction(9, 9);
        const Vec2 pos = m.get_pos_value(c.t, &ended, &direction);
        EXPECT_FLOAT_EQ(c.pos.x, pos.x) << "t " << c.t;
        EXPECT_FLOAT_EQ(c.pos.y, pos.y) << "t " << c.t;
        EXPECT_EQ(c.ended, ended) << "t " << c.t;
    }
    Vec2 direction;
    m.get_pos_value(2.5f, nullptr, &direction);
    // The direction is the whole segment vector, not one of unit length.
    EXPECT_EQ(Vec2(0, 50), direction);

    Vec2 low, high;
    m.compute_aabb(&low, &high);
    EXPECT_EQ(Vec2(0, 0), low);
    EXPECT_EQ(Vec2(100, 50), high);
    // Either corner may be left out; here a null low must not be written to.
    m.compute_aabb(nullptr, &high);

    // Reversed, the path starts at the far end and keeps its timing.
    m.reverse();
    EXPECT_EQ(Vec2(100, 50), m.get_pos_value(0, nullptr, nullptr));
    // The 50-pixel segment now comes first and takes 1 s, so the corner is reached at 1 s instead
    // of 2.
    EXPECT_EQ(Vec2(100, 0), m.get_pos_value(1, nullptr, nullptr));
}

TEST(RealTimeCurveMovementTest, KeyTimesAndNoTravelTime)
{
    RealTimeCurveMovement byTimes = movement(0, kThreePoints, {0, 4, 5});
    // The first segment takes from 0 to 4 s whatever its length, so 2 s is its middle.
    ASSERT_TRUE(byTimes.init(0, -1));
    EXPECT_EQ(Vec2(50, 0), byTimes.get_pos_value(2, nullptr, nullptr));
    EXPECT_FLOAT_EQ(5, byTimes.mTotalTime);

    RealTimeCurveMovement instant = movement(0, kThreePoints, {0, 4, 5});
    ASSERT_TRUE(instant.init(0, 0));
    for (float t : {0.001f, 1.0f, 100.0f}) {
        bool ended = false;
        EXPECT_EQ(Vec2(100, 50), instant.get_pos_value(t, &ended, nullptr));
        EXPECT_TRUE(ended);
    }
}

TEST(RealTimeCurveMovementTest, InitRefusesTooFewPointsAndUnknownKinds)
{
    // Three nodes are too few for the spline kinds 1 and 2 but enough for a polyline. The kind
    // given to init decides, not the one given to the constructor, and a refusal does not prevent
    // a later init from succeeding.
    RealTimeCurveMovement three = movement(2, kThreePoints, {0, 1, 2});
    EXPECT_FALSE(three.init(2, 10));
    EXPECT_FALSE(three.init(1, 10));
    EXPECT_FALSE(three.init(3, 10));
    EXPECT_TRUE(three.init(0, 10));
    RealTimeCurveMovement one = movement(0, {{5, 5}}, {0});
    EXPECT_FALSE(one.init(0, 10));
    // Sampling a movement that never prepared reads nothing.
    EXPECT_EQ(-1, one.get_animID_value(1, nullptr));
    // The result is the zero vector and not the lone node at (5, 5).
    EXPECT_EQ(Vec2(0, 0), one.get_pos_value(1, nullptr, nullptr));
}

TEST(RealTimeCurveMovementTest, SplinesStartAndEndWhereTheirWindowsDo)
{
    const std::vector<Vec2> points = {{0, 0}, {0, 0}, {60, 0}, {120, 60}, {120, 60}};
    RealTimeCurveMovement bspline = movement(1, points, {0, 0, 1, 2, 2});
    ASSERT_TRUE(bspline.init(1, 30));
    // A spline segment is a window of four neighbouring points, so five points give 2.
    EXPECT_EQ(2u, bspline.mSegmentLengths.size());
    EXPECT_EQ(Vec2(10, 0), bspline.mStartPos);  // (p0 + 4 p1 + p2) / 6
    bool ended = false;
    // Time 1000 is far past the end, so the end position itself comes back. By the same weights as
    // the start it is (p2 + 4 p3 + p4) / 6 = (110, 50), short of the last key point.
    const Vec2 end = bspline.get_pos_value(1000, &ended, nullptr);
    EXPECT_TRUE(ended);
    EXPECT_EQ(bspline.mEndPos, end);
    EXPECT_NEAR(bspline.mTotalLength / 30, bspline.mTotalTime, 1e-4);

    RealTimeCurveMovement catmull = movement(2, points, {0, 0, 1, 2, 2});
    ASSERT_TRUE(catmull.init(2, 30));
    // Unlike the B-spline, this kind passes through its key points, so with doubled ends it starts
    // and stops exactly on them.
    EXPECT_EQ(Vec2(0, 0), catmull.mStartPos);
    EXPECT_EQ(Vec2(120, 60), catmull.mEndPos);
    // The chord of the path is a lower bound of its sampled length.
    EXPECT_GT(catmull.mTotalLength, std::sqrt(120.0f * 120 + 60 * 60));
}

// Timed by key times, a spline with repeated end key frames runs window a - 1
// over key interval a: from the start position to the end position without
// reading past the last key point.
TEST(RealTimeCurveMovementTest, SplineTimedByKeyTimesStaysInsideItsWindows)
{
    const std::vector<Vec2> points = {{0, 0}, {0, 0}, {60, 0}, {120, 60}, {120, 60}};
    // The doubled ends make the first and last key intervals empty. Time 0 to 1 runs window 0 and
    // 1 to 2 runs window 1; a time of 1.5 is the middle of window 1.
    RealTimeCurveMovement m = movement(1, points, {0, 0, 1, 2, 2});
    ASSERT_TRUE(m.init(1, -1));
    Vec2 previous = m.get_pos_value(0, nullptr, nullptr);
    for (float t = 0.05f; t < 2.0f; t += 0.05f) {
        const Vec2 p = m.get_pos_value(t, nullptr, nullptr);
        // The path goes from (10, 0) to (110, 50), so a step of 0.05 s covers about 3.75 on
        // average in x and y together. A wrong window at a key time would show as a jump well
        // above that.
        EXPECT_LT(std::fabs(p.x - previous.x) + std::fabs(p.y - previous.y), 12.0f) << "jump at t " << t;
        previous = p;
    }
    // Just before the end the position is still computed from the last window, so this checks that
    // the curve itself arrives there.
    const Vec2 nearEnd = m.get_pos_value(1.9999f, nullptr, nullptr);
    EXPECT_NEAR(m.mEndPos.x, nearEnd.x, 0.1f);
    EXPECT_NEAR(m.mEndPos.y, nearEnd.y, 0.1f);
}

TEST(RealTimeCurveMovementTest, AnimationIdsAndEventsOfTheKeyIntervals)
{
    RealTimeCurveMovement m = movement(0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {0, 1, 2, 3}, {5, 6, 7, 8});
    // One event per node, in node order, replacing what add_node stored.
    m.mEvents = {eMotionEvent_None, eMotionEvent_ChangeDirection, eMotionEvent_None, eMotionEvent_ChangeDirection};
    ASSERT_TRUE(m.init(0, -1));
    struct Case {
        float t;
        int id;
        int event;
    };
    // An interval takes the values of the node that opens it. Times outside the track use the
    // first or last interval, so at 9 s the id is 7 and the last node's 8 is never returned.
    for (const Case& c : {Case{0.5f, 5, 0}, Case{1.5f, 6, 1}, Case{2.5f, 7, 0}, Case{9, 7, 0}, Case{-4, 5, 0}}) {
        EXPECT_EQ(c.id, m.get_animID_value(c.t, nullptr)) << "t " << c.t;
        EXPECT_EQ(c.event, m.get_event_value(c.t, nullptr)) << "t " << c.t;
    }
    // A first entry of -1 switches the look-up off for the whole track: 2.5 s would otherwise give
    // 7, and 1.5 s the ChangeDirection event.
    m.mAnimIDs[0] = -1;
    m.mEvents[0] = eMotionEvent(-1);
    EXPECT_EQ(-1, m.get_animID_value(2.5f, nullptr));
    EXPECT_EQ(-1, m.get_event_value(1.5f, nullptr));
}

TEST(RealTimeCurveMovementTest, EventNamesAreExact)
{
    EXPECT_EQ(eMotionEvent_ChangeDirection, RealTimeCurveMovement::getEventFormString("ChangeDirection"));
    // Other case, a trailing space or an empty name all count as no event, and so does null; none
    // of them is an error.
    for (const char* other : {"changedirection", "CHANGEDIRECTION", "", "ChangeDirection ", "Jump"})
        EXPECT_EQ(eMotionEvent_None, RealTimeCurveMovement::getEventFormString(other)) << other;
    EXPECT_EQ(eMotionEvent_None, RealTimeCurveMovement::getEventFormString(nullptr));
}

}  // namespace
