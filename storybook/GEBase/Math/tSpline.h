// Cubic spline evaluation over four control points: uniform B-spline and
// Catmull-Rom, with their derivatives. T is the type of the parameter t, V the
// type of the points (float or a float vector).
#pragma once

#include "GEBase/Math/ttyper.h"

namespace tMath {

// The weights are formed in T; the points' components are summed in the order
// p0..p3 and then scaled by the factor, a single-precision number that is
// never converted to T (so an int t keeps the weights exact).
template <typename T, typename V>
V tSplineCombine(const T& w0, const T& w1, const T& w2, const T& w3, const V& p0, const V& p1, const V& p2,
                 const V& p3, float factor)
{
    return (((p0 * w0 + p1 * w1) + p2 * w2) + p3 * w3) * factor;
}

// The point at t in [0, 1] of the segment governed by p0..p3.
template <typename T, typename V>
V tInterpolateBSpline(const T& t, const V& p0, const V& p1, const V& p2, const V& p3)
{
    using K = ttyper<T>;
    const T s = t * t;
    const T c = s * t;
    const T w0 = ((K::Three * s - c) - K::Three * t) + K::One;
    const T w1 = (K::Three * c - K::_6_0 * s) + K::_4_0;
    const T w2 = ((K::Three * s - K::Three * c) + K::Three * t) + K::One;
    return tSplineCombine(w0, w1, w2, c, p0, p1, p2, p3, 1.0f / 6.0f);
}

// p1 at t = 0, p2 at t = 1.
template <typename T, typename V>
V tInterpolateCatmull_Rom(const T& t, const V& p0, const V& p1, const V& p2, const V& p3)
{
    using K = ttyper<T>;
    const T s = t * t;
    const T c = s * t;
    const T w0 = (K::Two * s - c) - t;
    const T w1 = (K::Three * c - K::_5_0 * s) + K::Two;
    const T w2 = (K::_4_0 * s - K::Three * c) + t;
    const T w3 = c - s;
    return tSplineCombine(w0, w1, w2, w3, p0, p1, p2, p3, 0.5f);
}

template <typename T, typename V>
V tInterpolateBSpline_Diff(const T& t, const V& p0, const V& p1, const V& p2, const V& p3)
{
    using K = ttyper<T>;
    const T s = t * t;
    const T w0 = ((t + t) - s) - K::One;
    const T w1 = K::Three * s - K::_4_0 * t;
    const T w2 = ((t + t) - K::Three * s) + K::One;
    return tSplineCombine(w0, w1, w2, s, p0, p1, p2, p3, 0.5f);
}

template <typename T, typename V>
V tInterpolateCatmull_Rom_Diff(const T& t, const V& p0, const V& p1, const V& p2, const V& p3)
{
    using K = ttyper<T>;
    const T s = t * t;
    const T w0 = (K::_4_0 * t - K::Three * s) - K::One;
    const T w1 = K::_9_0 * s - K::_10_0 * t;
    const T w2 = (K::_8_0 * t - K::_9_0 * s) + K::One;
    const T w3 = K::Three * s - K::Two * t;
    return tSplineCombine(w0, w1, w2, w3, p0, p1, p2, p3, 0.5f);
}

}  // namespace tMath
