// Small helpers that the game objects share: a command's parameters, the sign
// of a value, a box's corners, and which sides of the world hold an object.
#pragma once
#include "GEBase/Math/tAABB.h"

#include <cstdint>
#include <cstring>

namespace GameObjectUtil {

// The value of type T at byte offset at of a command's parameters.
template <class T, class Command>
T readParam(const Command& command, int at = 0)
{
    T value;
    std::memcpy(&value, command.mParams.getBuffer() + at, sizeof value);
    return value;
}

inline float signOf(float v) { return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f); }

// Corners ordered per axis, without the copy's help.
inline tMath::tAABB<float, 2> normalised(const tMath::tAABB<float, 2>& box) { return tMath::tAABB<float, 2>(box); }

// The sides of the world an object is kept within.
const uint32_t kKeepLeft = 0x1, kKeepRight = 0x4, kKeepBottom = 0x8;

} // namespace GameObjectUtil
