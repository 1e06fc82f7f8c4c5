// Two-dimensional line segment of the tMath library: the first end point a
// then the second end point b.
#pragma once

#include "GEBase/Math/tVector.h"

namespace tMath {

template <typename T>
struct tLineSeg2
{
    tVector<T, 2> a;
    tVector<T, 2> b;

    tLineSeg2() = default;
    constexpr tLineSeg2(const tVector<T, 2>& a_, const tVector<T, 2>& b_) : a(a_), b(b_) {}
};

} // namespace tMath
