#include "GE2D/Collision2D.h"

#include <cfloat>
#include <cmath>

namespace {

typedef tMath::tVector<float, 2> Vec2;

// The engine's float margin: a shape taken back by its correction lies just
// clear of the other.
const float kEpsilon = 0.000001f;

// One separating axis: e the sum of both half extents along it, c the
// distance from the first shape's centre to the second's at the end of the
// step, r the relative move along it.
struct Axis {
    float e;
    float c;
    float r;
};

float dot(const Vec2& a, const Vec2& b) { return a.x * b.x + a.y * b.y; }

Vec2 midpoint(const tMath::tLineSeg2<float>& s) { return Vec2((s.a.x + s.b.x) * 0.5f, (s.a.y + s.b.y) * 0.5f); }

Vec2 centre(const tMath::tAABB<float, 2>& b) { return Vec2((b.min.x + b.max.x) * 0.5f, (b.min.y + b.max.y) * 0.5f); }

// The unit normal (y1 - y0, x0 - x1) of a segment; false for a segment of no
// length, which has none.
bool unitNormal(const tMath::tLineSeg2<float>& s, Vec2& n)
{
    n = Vec2(s.b.y - s.a.y, s.a.x - s.b.x);
    const float length = std::sqrt(dot(n, n));
    if (!(length > 0))
        return false;
    n = Vec2(n.x / length, n.y / length);
    return true;
}

bool apartOn(const Axis& axis)
{
    const float s = axis.c - axis.r;
    return (s >= axis.e && axis.c >= axis.e) || (s <= -axis.e && axis.c <= -axis.e);
}

// The common ending: false when apart on any axis, else the back-off time
// and corrections.
bool resolve(const Axis* axes, int count, const Collision2DInput& input, Collision2DOutput* output)
{
    for (int i = 0; i < count; ++i)
        if (apartOn(axes[i]))
            return false;
    if (!output)
        return true;
    float t = FLT_MAX;
    for (int i = 0; i < count; ++i) {
        const float v = axes[i].r / input.time;
        float candidate;
        if (v > 0)
            candidate = (axes[i].c + axes[i].e) / v;
        else if (v < 0)
            candidate = (axes[i].c - axes[i].e) / v;
        else
            continue;
        if (candidate > 0 && candidate < t)
            t = candidate;
    }
    if (t > 0 && t <= input.time) {
        t += kEpsilon;
        output->correctionA = Vec2(t * input.moveA.x / input.time, t * input.moveA.y / input.time);
        output->correctionB = Vec2(t * input.moveB.x / input.time, t * input.moveB.y / input.time);
        output->t = t;
    } else {
        // Overlapping already at the start of the step, or not moving
        // relative to each other: no way back separates them.
        output->correctionA = Vec2(0, 0);
        output->correctionB = Vec2(0, 0);
        output->t = 0;
    }
    return true;
}

Vec2 relativeMove(const Collision2DInput& input)
{
    return Vec2(input.moveB.x - input.moveA.x, input.moveB.y - input.moveA.y);
}

// Box against segment; flip makes the segment the first shape (its centre
// subtracted from the box's).
bool boxAgainstLine(const tMath::tAABB<float, 2>& box, const tMath::tLineSeg2<float>& seg,
                    const Collision2DInput& input, Collision2DOutput* output, bool flip)
{
    if (input.time == 0)
        return false;
    const Vec2 r = relativeMove(input);
    const Vec2 boxCentre = centre(box), segMid = midpoint(seg);
    const float sign = flip ? -1.0f : 1.0f;
    const Vec2 d((segMid.x - boxCentre.x) * sign, (segMid.y - boxCentre.y) * sign);
    const float w = box.max.x - box.min.x, h = box.max.y - box.min.y;

    Axis axes[3];
    axes[0] = Axis{w * 0.5f + std::fabs(seg.a.x - seg.b.x) * 0.5f, d.x, r.x};
    axes[1] = Axis{h * 0.5f + std::fabs(seg.a.y - seg.b.y) * 0.5f, d.y, r.y};
    int count = 2;
    Vec2 n;
    if (unitNormal(seg, n)) {
        const float e = std::fmax(std::fabs(dot(n, Vec2(w, h))), std::fabs(dot(n, Vec2(w, -h)))) * 0.5f;
        axes[count++] = Axis{e, dot(n, d), dot(n, r)};
    }
    return resolve(axes, count, input, output);
}

} // namespace

bool collision_AABB_AABB(const tMath::tAABB<float, 2>& a, const tMath::tAABB<float, 2>& b,
                         const Collision2DInput& input, Collision2DOutput* output)
{
    if (input.time == 0)
        return false;
    const Vec2 r = relativeMove(input);
    const Vec2 ca = centre(a), cb = centre(b);
    const Axis axes[2] = {
        Axis{(a.max.x - a.min.x + b.max.x - b.min.x) * 0.5f, cb.x - ca.x, r.x},
        Axis{(a.max.y - a.min.y + b.max.y - b.min.y) * 0.5f, cb.y - ca.y, r.y},
    };
    return resolve(axes, 2, input, output);
}

bool collision_AABB_Line(const tMath::tAABB<float, 2>& a, const tMath::tLineSeg2<float>& b,
                         const Collision2DInput& input, Collision2DOutput* output)
{
    return boxAgainstLine(a, b, input, output, false);
}

bool collision_Line_AABB(const tMath::tLineSeg2<float>& a, const tMath::tAABB<float, 2>& b,
                         const Collision2DInput& input, Collision2DOutput* output)
{
    return boxAgainstLine(b, a, input, output, true);
}

// Each segment's normal is an axis: along it the segment itself has no extent
// and the other segment spans half its projected length either side of its
// midpoint; c is the other midpoint's offset from the segment's line. Each
// segment's direction is an axis too: the normals alone take parallel
// segments on one line, or a point that crosses a segment's line beside it,
// for touching. A segment of no length gives no axis; two of them never touch.
bool collision_Line_Line(const tMath::tLineSeg2<float>& a, const tMath::tLineSeg2<float>& b,
                         const Collision2DInput& input, Collision2DOutput* output)
{
    if (input.time == 0)
        return false;
    const Vec2 r = relativeMove(input);
    const Vec2 ma = midpoint(a), mb = midpoint(b);
    const Vec2 d(mb.x - ma.x, mb.y - ma.y);
    const Vec2 spanA(a.b.x - a.a.x, a.b.y - a.a.y), spanB(b.b.x - b.a.x, b.b.y - b.a.y);
    const float lengthA = std::sqrt(dot(spanA, spanA)), lengthB = std::sqrt(dot(spanB, spanB));
    Axis axes[4];
    int count = 0;
    Vec2 n;
    if (unitNormal(a, n)) {
        axes[count++] = Axis{std::fabs(dot(n, spanB)) * 0.5f, dot(n, d), dot(n, r)};
        const Vec2 u(-n.y, n.x);
        axes[count++] = Axis{(lengthA + std::fabs(dot(u, spanB))) * 0.5f, dot(u, d), dot(u, r)};
    }
    if (unitNormal(b, n)) {
        axes[count++] = Axis{std::fabs(dot(n, spanA)) * 0.5f, dot(n, d), dot(n, r)};
        const Vec2 u(-n.y, n.x);
        axes[count++] = Axis{(lengthB + std::fabs(dot(u, spanA))) * 0.5f, dot(u, d), dot(u, r)};
    }
    if (count == 0)
        return false;
    return resolve(axes, count, input, output);
}
