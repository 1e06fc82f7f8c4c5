// A path through key frames that can be sampled at any time: a polyline, a
// uniform cubic B-spline or a Catmull-Rom spline through the key points, timed
// by the key frames' own times or by a constant speed along the path, with the
// animation id and the event that apply at each time.
#pragma once

#include <cstdint>
#include <vector>

#include "GEBase/Math/tVector.h"

// The event a key frame carries (a 32-bit value in the track data).
enum eMotionEvent : int32_t {
    eMotionEvent_None = 0,
    eMotionEvent_ChangeDirection = 1,
};

// One key frame.
struct TrackNode {
    int animID = 0;
    tMath::tVector<float, 2> pos{0, 0};
    float time = 0;
    eMotionEvent event = eMotionEvent_None;
};

class RealTimeCurveMovement {
public:
    typedef tMath::tVector<float, 2> Vec2;

    // The curve kinds.
    enum : unsigned { kPolyline = 0, kBSpline = 1, kCatmullRom = 2 };
    // The speed that times the path by the key frames' times.
    static constexpr float kKeyTimes = -1.0f;

    explicit RealTimeCurveMovement(unsigned kind = kPolyline);

    void clear();
    void add_node(TrackNode& node);
    bool valid(unsigned kind) const;
    bool init(unsigned kind, float speed);
    // Segment lengths from samples straight pieces per segment; the total.
    float calu_length(unsigned kind, int samples);
    void calu_time_range(float speed);

    Vec2 get_pos_value(float t, bool* ended, Vec2* direction) const;
    Vec2 get_local_pos_value(float t, bool* ended, Vec2* direction) const;
    int get_animID_value(float t, bool* unused) const;
    eMotionEvent get_event_value(float t, bool* unused) const;
    int get_local_animID_value(float& t, int lo, int hi) const;
    eMotionEvent get_local_event_value(float& t, int lo, int hi) const;
    int get_range(float t) const;
    void compute_aabb(Vec2* min, Vec2* max) const;
    void reverse();

    static eMotionEvent getEventFormString(const char* text);

    std::vector<Vec2> mKeyPoints;
    std::vector<float> mKeyTimes;
    std::vector<float> mSegmentLengths;
    std::vector<float> mRangeTimes;
    std::vector<int> mAnimIDs;
    std::vector<eMotionEvent> mEvents;
    unsigned mKind;
    float mSpeed;
    int mLastIndex;
    float mTotalLength;
    float mTimeOrigin;
    float mTotalTime;
    Vec2 mStartPos;
    Vec2 mEndPos;
    Vec2 mStartDir;
    Vec2 mEndDir;

private:
    // The key frame that begins the key interval holding t, searched over
    // key frames lo to hi (never hi itself); -1 without two key frames.
    int keyFrameAt(float t, int lo, int hi) const;
    Vec2 windowPoint(int window, float u) const;
    Vec2 windowDirection(int window, float u) const;
};
