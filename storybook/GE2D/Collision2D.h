// Swept separating-axis tests between two shapes that both moved during one
// step: whether they touch at the end of it, and how far each must be taken
// back along its own move so that they no longer overlap. Touching counts as
// apart.
#pragma once
#include "GEBase/Math/tAABB.h"
#include "GEBase/Math/tLineSeg2.h"

#include <cstdint>

struct Collision2DInput {
    tMath::tVector<float, 2> moveA;
    tMath::tVector<float, 2> moveB;
    // Length of the step in seconds; the moves divided by it are velocities.
    float time;
};

struct Collision2DOutput {
    uint32_t reserved0[2];
    // Subtracted from the shapes' positions to separate them.
    tMath::tVector<float, 2> correctionA;
    tMath::tVector<float, 2> correctionB;
    uint32_t reserved1[4];
    // How long both shapes run backwards until they separate, plus a small
    // margin; 0 when no correction applies.
    float t;
};

// Boxes are given at the end of the step, corners in min/max order; segments
// by their two ends. A null output asks only whether they touch.
bool collision_AABB_AABB(const tMath::tAABB<float, 2>& a, const tMath::tAABB<float, 2>& b,
                         const Collision2DInput& input, Collision2DOutput* output);
bool collision_AABB_Line(const tMath::tAABB<float, 2>& a, const tMath::tLineSeg2<float>& b,
                         const Collision2DInput& input, Collision2DOutput* output);
bool collision_Line_AABB(const tMath::tLineSeg2<float>& a, const tMath::tAABB<float, 2>& b,
                         const Collision2DInput& input, Collision2DOutput* output);
bool collision_Line_Line(const tMath::tLineSeg2<float>& a, const tMath::tLineSeg2<float>& b,
                         const Collision2DInput& input, Collision2DOutput* output);
