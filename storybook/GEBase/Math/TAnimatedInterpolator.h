// Key-frame tracks: timed keys of values with caller-defined tags, evaluated
// by linear interpolation, uniform B-spline or Catmull-Rom. Camera paths,
// motion tracks, render-controller channels and item flights use them.
#pragma once

#include "GEBase/Math/tSpline.h"
#include "GEBase/trace.h"

#include <vector>

namespace tMath {

// Maps a time inside a segment to the segment parameter in [0, 1].
template <typename T>
struct CaluTimeInterValue {
    T operator()(const T& t, const T& t0, const T& t1) const { return (t - t0) / (t1 - t0); }
};

template <typename V, typename TimeT = float, typename TagT = int,
          typename Interval = CaluTimeInterValue<TimeT>>
class TAnimatedInterpolator {
public:
    enum Mode { kLinear = 0, kBSpline = 1, kCatmullRom = 2 };
    // What getValue reports about the time it was given.
    enum Result { kBefore = 0, kInside = 1, kAfter = 2 };

    struct Key {
        V value;
        TimeT time;
        TagT tag;  // delivered with the value, e.g. an animation or event id
    };

    // 0 linear, 1 uniform B-spline, any other value Catmull-Rom.
    int mMode = kLinear;
    // In increasing time order; filled by the owner.
    std::vector<Key> mKeys;

    // The index of the first key of the segment that contains t.
    int find(TimeT t) const
    {
        int hi = static_cast<int>(mKeys.size()) - (mMode == kLinear ? 1 : 3);
        if (hi <= 0) {
            return 0;  // too few keys for a search; also keeps the reads inside
        }
        int lo = 0;
        int mid = hi >> 1;
        while (lo != mid) {
            if (t > mKeys[mid].time) {
                lo = mid;
            } else {
                hi = mid;
            }
            mid = (lo + hi) >> 1;
        }
        return mid;
    }

    // Writes the value at t to out and, when tag is not null, the governing
    // key's tag. In the spline modes key i opens the segment that runs between
    // the values of keys i + 1 and i + 2, so the last two keys only shape the
    // curve and the track holds key n - 3 after its end.
    int getValue(TimeT t, V& out, TagT* tag) const
    {
        const int n = static_cast<int>(mKeys.size());
        const int needed = mMode == kLinear ? 2 : 4;
        if (n < needed) {
            // A track without enough keys holds its first key (if any).
            trace(__FILE__, __LINE__, false, false, false, "TAnimatedInterpolator: %d keys, mode %d needs %d", n,
                  mMode, needed);
            if (n > 0) {
                deliver(mKeys[0], out, tag);
            }
            return kBefore;
        }
        if (t < mKeys[0].time) {
            deliver(mKeys[0], out, tag);
            return kBefore;
        }
        const int last = mMode == kLinear ? n - 1 : n - 3;
        if (!(t <= mKeys[last].time)) {
            deliver(mKeys[last], out, tag);
            return kAfter;
        }
        const int i = find(t);
        const Key& k = mKeys[i];
        const TimeT u = Interval()(t, k.time, mKeys[i + 1].time);
        if (mMode == kLinear) {
            out = k.value + (mKeys[i + 1].value - k.value) * u;
        } else if (mMode == kBSpline) {
            out = tInterpolateBSpline(u, k.value, mKeys[i + 1].value, mKeys[i + 2].value, mKeys[i + 3].value);
        } else {
            out = tInterpolateCatmull_Rom(u, k.value, mKeys[i + 1].value, mKeys[i + 2].value, mKeys[i + 3].value);
        }
        if (tag != nullptr) {
            *tag = k.tag;
        }
        return kInside;
    }

private:
    static void deliver(const Key& key, V& out, TagT* tag)
    {
        out = key.value;
        if (tag != nullptr) {
            *tag = key.tag;
        }
    }
};

}  // namespace tMath
