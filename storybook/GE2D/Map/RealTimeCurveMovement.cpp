/*
 * Collects key frames and answers where a mover is at a given time, which way it heads and which
 * animation id and event apply. add_node fills four parallel arrays; init must follow, since it
 * measures the segments, turns their lengths or the key times into the bounds in mRangeTimes, and
 * stores the end directions. Position queries find the range that holds the time and interpolate
 * inside it. Animation and event queries search mKeyTimes instead, so they follow the key frames'
 * own times whatever speed times the positions.
 */
#include "GE2D/Map/RealTimeCurveMovement.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "GEBase/Math/tSpline.h"

namespace {

typedef RealTimeCurveMovement::Vec2 Vec2;

float distance(const Vec2& a, const Vec2& b)
{
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

// The fewest key points of a kind: a polyline needs one segment, a spline
// one window of four points.
int minimumPoints(unsigned kind)
{
    switch (kind) {
    case RealTimeCurveMovement::kPolyline:
        return 2;
    case RealTimeCurveMovement::kBSpline:
    case RealTimeCurveMovement::kCatmullRom:
        return 4;
    default:
        return -1;
    }
}

}  // namespace

RealTimeCurveMovement::RealTimeCurveMovement(unsigned kind)
    : mKind(kind), mSpeed(1.0f), mLastIndex(0), mTotalLength(0), mTimeOrigin(0), mTotalTime(0), mStartPos(0, 0),
      mEndPos(0, 0), mStartDir(0, 0), mEndDir(0, 0)
{
}

void RealTimeCurveMovement::clear()
{
    mKeyPoints.clear();
    mKeyTimes.clear();
    mSegmentLengths.clear();
    mRangeTimes.clear();
    mAnimIDs.clear();
    mEvents.clear();
    mTotalLength = 0;
    mTimeOrigin = 0;
    mTotalTime = 0;
    mSpeed = 0;
}

void RealTimeCurveMovement::add_node(TrackNode& node)
{
    mKeyPoints.push_back(node.pos);
    mKeyTimes.push_back(node.time);
    mAnimIDs.push_back(node.animID);
    mEvents.push_back(node.event);
}

bool RealTimeCurveMovement::valid(unsigned kind) const
{
    const int needed = minimumPoints(kind);
    return needed > 0 && int(mKeyPoints.size()) >= needed;
}

// Returns false before any field changes when kind is unknown or has too few key points. The steps
// build on each other: calu_time_range sums the lengths that calu_length stores, and
// windowDirection reads mKind.
bool RealTimeCurveMovement::init(unsigned kind, float speed)
{
    if (!valid(kind))
        return false;
    mKind = kind;
    mLastIndex = int(mKeyPoints.size()) - 1;
    mSpeed = speed;
    // Stands for a speed of 0 or kKeyTimes; with any other speed calu_time_range replaces it by
    // the travel time.
    mTotalTime = mKeyTimes.back();
    calu_length(kind, 100);
    calu_time_range(speed);
    if (kind == kPolyline) {
        mStartDir = mKeyPoints[1] - mKeyPoints[0];
        mEndDir = mKeyPoints[mLastIndex] - mKeyPoints[mLastIndex - 1];
    } else {
        mStartDir = windowDirection(0, 0);
        // The path ends at u = 1 of the last window: five key points give mLastIndex 4 and the
        // windows 0 and 1.
        mEndDir = windowDirection(mLastIndex - 3, 1);
    }
    return true;
}

Vec2 RealTimeCurveMovement::windowPoint(int window, float u) const
{
    const Vec2* p = &mKeyPoints[size_t(window)];
    if (mKind == kBSpline)
        return tMath::tInterpolateBSpline<float, Vec2>(u, p[0], p[1], p[2], p[3]);
    return tMath::tInterpolateCatmull_Rom<float, Vec2>(u, p[0], p[1], p[2], p[3]);
}

Vec2 RealTimeCurveMovement::windowDirection(int window, float u) const
{
    const Vec2* p = &mKeyPoints[size_t(window)];
    if (mKind == kBSpline)
        return tMath::tInterpolateBSpline_Diff<float, Vec2>(u, p[0], p[1], p[2], p[3]);
    return tMath::tInterpolateCatmull_Rom_Diff<float, Vec2>(u, p[0], p[1], p[2], p[3]);
}

float RealTimeCurveMovement::calu_length(unsigned kind, int samples)
{
    mSegmentLengths.clear();
    mTotalLength = 0;
    if (!valid(kind))
        return 0;
    if (samples < 1)
        samples = 1;
    const int last = int(mKeyPoints.size()) - 1;
    if (kind == kPolyline) {
        mStartPos = mKeyPoints[0];
        mEndPos = mKeyPoints[size_t(last)];
        for (int a = 0; a < last; ++a)
            mSegmentLengths.push_back(distance(mKeyPoints[size_t(a)], mKeyPoints[size_t(a) + 1]));
    } else {
        // The windows are sampled with the kind being measured.
        const unsigned saved = mKind;
        mKind = kind;
        mStartPos = windowPoint(0, 0);
        mEndPos = windowPoint(last - 3, 1);
        // Carried over from window to window: u = 1 of one window is the same point as u = 0 of
        // the next, so no length is lost or counted twice at the joint.
        Vec2 previous = mStartPos;
        for (int a = 0; a + 3 <= last; ++a) {
            float length = 0;
            for (int i = 1; i <= samples; ++i) {
                const Vec2 point = windowPoint(a, float(i) / float(samples));
                length += distance(previous, point);
                previous = point;
            }
            mSegmentLengths.push_back(length);
        }
        mKind = saved;
    }
    for (float length : mSegmentLengths)
        mTotalLength += length;
    return mTotalLength;
}

void RealTimeCurveMovement::calu_time_range(float speed)
{
    mRangeTimes.clear();
    // A single bound of 0: times up to 0 give the start, and any later time gives the end with
    // ended set.
    if (speed == 0) {
        mRangeTimes.push_back(0);
    } else if (speed == kKeyTimes) {
        mRangeTimes = mKeyTimes;
    } else {
        // Running sums: lengths 4 and 6 at speed 2 give the bounds 0, 2 and 5 and a total time of
        // 5.
        float time = 0;
        mRangeTimes.push_back(0);
        for (float length : mSegmentLengths) {
            time += length / speed;
            mRangeTimes.push_back(time);
        }
        mTotalTime = time;
    }
}

Vec2 RealTimeCurveMovement::get_pos_value(float t, bool* ended, Vec2* direction) const
{
    return get_local_pos_value(t - mTimeOrigin, ended, direction);
}

// Halving search for a t past the first bound and not past the last; it keeps the bound at lo
// below t and the bound at hi at or above it. With bounds 0, 2 and 5, t = 3 gives range 1, while t
// = 2 gives range 0, because an inner bound belongs to the range before it.
int RealTimeCurveMovement::get_range(float t) const
{
    const int n = int(mRangeTimes.size());
    if (n < 2)
        return 0;
    int lo = 0;
    int hi = n - 1;
    int mid = hi / 2;
    while (lo != mid) {
        if (t > mRangeTimes[size_t(mid)])
            lo = mid;
        else
            hi = mid;
        mid = (lo + hi) / 2;
    }
    return lo;
}

Vec2 RealTimeCurveMovement::get_local_pos_value(float t, bool* ended, Vec2* direction) const
{
    if (ended)
        *ended = false;
    if (direction)
        *direction = Vec2(0, 0);
    const int n = int(mRangeTimes.size());
    if (n == 0 || !valid(mKind))
        return mStartPos;
    if (t <= mRangeTimes[0]) {
        if (direction)
            *direction = mStartDir;
        return mStartPos;
    }
    if (t >= mRangeTimes[size_t(n) - 1]) {
        if (ended)
            *ended = true;
        if (direction)
            *direction = mEndDir;
        return mEndPos;
    }
    const int a = get_range(t);
    // get_range leaves t above the lower bound and not above the upper one, so the divisor is
    // positive even where bounds repeat. For the bounds 2 and 5, t = 3 gives u = 1/3.
    const float u = (t - mRangeTimes[size_t(a)]) / (mRangeTimes[size_t(a) + 1] - mRangeTimes[size_t(a)]);
    if (mKind == kPolyline) {
        // With the key times as ranges there is one range per segment.
        const int last = int(mKeyPoints.size()) - 1;
        const int segment = std::min(a, last - 1);
        const Vec2& p0 = mKeyPoints[size_t(segment)];
        const Vec2& p1 = mKeyPoints[size_t(segment) + 1];
        if (direction)
            *direction = p1 - p0;
        return p0 + (p1 - p0) * u;
    }
    // A spline has three windows fewer than key points. Timed by speed,
    // range a is window a. Timed by key times there is one range per pair of
    // neighbouring key frames, and the track loader repeats the first and the
    // last key frame: range a runs from key frame a to a + 1, which window
    // a - 1 covers; the window stays within the last one, so no key point
    // past the end is read.
    const int lastWindow = int(mKeyPoints.size()) - 4;
    int window = a;
    // With six key points lastWindow is 2, and the ranges 0 to 4 map to the windows 0, 0, 1, 2 and
    // 2.
    if (mSpeed == kKeyTimes)
        window = std::max(0, std::min(a - 1, lastWindow));
    window = std::min(window, lastWindow);
    if (direction)
        *direction = windowDirection(window, u);
    return windowPoint(window, u);
}

// A time before the first key gives lo and one after the last gives hi - 1. For key times 0, 1, 2,
// 3 and t = 1.5, lo moves to 1, then hi to 2, and key frame 1 is returned. A t equal to an inner
// key time still belongs to the interval before it.
int RealTimeCurveMovement::keyFrameAt(float t, int lo, int hi) const
{
    const int count = int(mKeyTimes.size());
    if (lo < 0 || hi >= count || hi - lo < 1)
        return -1;
    // i stays hi - 1, so the loop ends when hi is next to lo.
    int i = hi - 1;
    while (i != lo) {
        const int mid = (lo + hi) / 2;
        if (t > mKeyTimes[size_t(mid)]) {
            lo = mid;
        } else {
            hi = mid;
            i = mid - 1;
        }
    }
    return i;
}

int RealTimeCurveMovement::get_local_animID_value(float& t, int lo, int hi) const
{
    const int i = keyFrameAt(t, lo, hi);
    return i < 0 || i >= int(mAnimIDs.size()) ? -1 : mAnimIDs[size_t(i)];
}

eMotionEvent RealTimeCurveMovement::get_local_event_value(float& t, int lo, int hi) const
{
    const int i = keyFrameAt(t, lo, hi);
    return i < 0 || i >= int(mEvents.size()) ? eMotionEvent(-1) : mEvents[size_t(i)];
}

int RealTimeCurveMovement::get_animID_value(float t, bool*) const
{
    // An id of -1 on the first key frame switches the animation off for the whole path, whatever
    // later frames hold.
    if (mAnimIDs.empty() || mAnimIDs[0] == -1)
        return -1;
    float local = t - mTimeOrigin;
    return get_local_animID_value(local, 0, mLastIndex);
}

eMotionEvent RealTimeCurveMovement::get_event_value(float t, bool*) const
{
    if (mEvents.empty() || mEvents[0] == eMotionEvent(-1))
        return eMotionEvent(-1);
    float local = t - mTimeOrigin;
    return get_local_event_value(local, 0, mLastIndex);
}

// Bounds the key points, not the sampled positions; a Catmull-Rom curve can bulge past them.
// Without key points both corners are (0, 0), and either pointer may be null.
void RealTimeCurveMovement::compute_aabb(Vec2* min, Vec2* max) const
{
    Vec2 low(0, 0);
    Vec2 high(0, 0);
    if (!mKeyPoints.empty()) {
        low = high = mKeyPoints[0];
        for (const Vec2& p : mKeyPoints) {
            low.x = std::min(low.x, p.x);
            low.y = std::min(low.y, p.y);
            high.x = std::max(high.x, p.x);
            high.y = std::max(high.y, p.y);
        }
    }
    if (min)
        *min = low;
    if (max)
        *max = high;
}

void RealTimeCurveMovement::reverse()
{
    std::reverse(mKeyPoints.begin(), mKeyPoints.end());
    std::reverse(mSegmentLengths.begin(), mSegmentLengths.end());
    std::swap(mStartPos, mEndPos);
    std::swap(mStartDir, mEndDir);
    // The bounds are running sums, so they are rebuilt from the reversed lengths: with lengths 4
    // and 6 at speed 2 they change from 0, 2, 5 to 0, 3, 5.
    calu_time_range(mSpeed);
}

eMotionEvent RealTimeCurveMovement::getEventFormString(const char* text)
{
    return text && std::strcmp(text, "ChangeDirection") == 0 ? eMotionEvent_ChangeDirection : eMotionEvent_None;
}
