// Axis-aligned box of the tMath library: the min corner then the max corner.
#pragma once

#include "GEBase/Math/tVector.h"

namespace tMath {

template <typename T, int N>
struct tAABB
{
    tVector<T, N> min;
    tVector<T, N> max;

    tAABB() = default;
    tAABB(const tVector<T, N>& min_, const tVector<T, N>& max_) : min(min_), max(max_) {}

    // A copy orders the corners: min takes the smaller of each component of
    // the other box's two corners, max the larger.
    tAABB(const tAABB& other)
    {
        for (int i = 0; i < N; ++i) {
            const bool ordered = !(other.max[i] < other.min[i]);
            min[i] = ordered ? other.min[i] : other.max[i];
            max[i] = ordered ? other.max[i] : other.min[i];
        }
    }
    tAABB& operator=(const tAABB&) = default;
};

} // namespace tMath
