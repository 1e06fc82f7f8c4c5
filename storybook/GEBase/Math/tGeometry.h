// Box and segment geometry in the plane: the bounds of a transformed box (hit
// areas of animated interface elements) and the detailed crossing test of a
// box and a segment (terrain collision and ground tests).
#pragma once

#include "GEBase/Math/tAABB.h"
#include "GEBase/Math/tLineSeg2.h"
#include "GEBase/Math/tMatrix.h"

namespace tMath {

// Replaces box with the axis-aligned bounds of box transformed by m (z = 0).
template <typename T>
void tAabb3TransformCoord(tAABB<T, 2>& box, const tMatrix<T, 4, 4>& m);

// A separating-axis test on the box's axes and the segment's normal; true
// when the segment crosses the box. The outputs may be null: normal is the
// segment's normal, depth the smaller signed distance of the two box corners
// from the segment's line, axisDepth the smaller overlap on the box axes and
// axis the box axis it was found on.
template <typename T>
bool tIntersectDetail2D(const tAABB<T, 2>& box, const tLineSeg2<T>& seg, tVector<T, 2>* normal,
                        tVector<T, 2>* axis, T* depth, T* axisDepth);

extern template void tAabb3TransformCoord<float>(tAABB<float, 2>&, const tMatrix<float, 4, 4>&);
extern template bool tIntersectDetail2D<float>(const tAABB<float, 2>&, const tLineSeg2<float>&,
                                               tVector<float, 2>*, tVector<float, 2>*, float*, float*);

}  // namespace tMath
