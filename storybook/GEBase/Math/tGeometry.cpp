#include "GEBase/Math/tGeometry.h"

#include <cmath>

namespace tMath {

template <typename T>
void tAabb3TransformCoord(tAABB<T, 2>& box, const tMatrix<T, 4, 4>& m)
{
    const T half = ttyper<T>::Half;
    const T cx = (box.min.x + box.max.x) * half;
    const T cy = (box.min.y + box.max.y) * half;
    const T ex = (box.max.x - box.min.x) * half;
    const T ey = (box.max.y - box.min.y) * half;
    // The zero z term is kept so that the sums round as the 3-D transform does.
    const T z = ttyper<T>::Zero;
    const T tcx = cx * m[0][0] + cy * m[1][0] + z * m[2][0] + m[3][0];
    const T tcy = cx * m[0][1] + cy * m[1][1] + z * m[2][1] + m[3][1];
    const T tex = ex * std::fabs(m[0][0]) + ey * std::fabs(m[1][0]);
    const T tey = ex * std::fabs(m[0][1]) + ey * std::fabs(m[1][1]);
    box.min = tVector<T, 2>(tcx - tex, tcy - tey);
    box.max = tVector<T, 2>(tex + tcx, tey + tcy);
}

namespace {
// Overlap of the segment's extent [v0, v1] with the box interval [lo, hi] on
// one axis: false when they are apart, else the signed overlap in d.
template <typename T>
bool axisOverlap(const T& a, const T& b, const T& lo, const T& hi, T& d)
{
    // On equal values the second point's coordinate is taken.
    const T v0 = a < b ? a : b;
    const T v1 = a > b ? a : b;
    if (v0 >= lo) {
        if (v0 > hi) {
            return false;
        }
        const T toHi = v0 - hi;
        const T toLo = lo - v1;
        d = std::fabs(toHi) < std::fabs(toLo) ? toHi : toLo;
        return true;
    }
    if (v1 > lo) {
        d = v1 - lo;
        return true;
    }
    if (v1 == lo) {
        d = ttyper<T>::Zero;  // touching
        return true;
    }
    return false;
}
}

template <typename T>
bool tIntersectDetail2D(const tAABB<T, 2>& box, const tLineSeg2<T>& seg, tVector<T, 2>* normal,
                        tVector<T, 2>* axis, T* depth, T* axisDepth)
{
    T dx;
    T dy;
    if (!axisOverlap(seg.a.x, seg.b.x, box.min.x, box.max.x, dx) ||
        !axisOverlap(seg.a.y, seg.b.y, box.min.y, box.max.y, dy)) {
        return false;
    }

    const T ddx = seg.b.x - seg.a.x;
    const T ddy = seg.b.y - seg.a.y;
    const T len = static_cast<T>(std::sqrt(static_cast<double>(ddy * ddy + ddx * ddx)));
    const T inv = ttyper<T>::One / len;
    const T ux = inv * ddx;
    const T uy = inv * ddy;
    const T nx = uy;
    const T ny = -ux;

    // The box corners farthest along and against the normal, relative to a.
    const T zero = ttyper<T>::Zero;
    const T fx = (nx >= zero ? box.max.x : box.min.x) - seg.a.x;
    const T fy = (ny >= zero ? box.max.y : box.min.y) - seg.a.y;
    const T gx = (nx >= zero ? box.min.x : box.max.x) - seg.a.x;
    const T gy = (ny >= zero ? box.min.y : box.max.y) - seg.a.y;
    const T d1 = ny * fy + nx * fx;
    const T d2 = ny * gy + nx * gx;
    // A corner exactly on the line counts as not crossing.
    if (!((d1 > zero && d2 < zero) || (d1 < zero && d2 > zero))) {
        return false;
    }

    if (normal != nullptr) {
        *normal = tVector<T, 2>(nx, ny);
    }
    if (depth != nullptr) {
        *depth = std::fabs(d2) < std::fabs(d1) ? d2 : d1;
    }
    if (axisDepth != nullptr) {
        *axisDepth = std::fabs(dy) < std::fabs(dx) ? dy : dx;
    }
    if (axis != nullptr) {
        *axis = std::fabs(dx) > std::fabs(dy) ? tVector<T, 2>(zero, ttyper<T>::One)
                                              : tVector<T, 2>(ttyper<T>::One, zero);
    }
    return true;
}

template void tAabb3TransformCoord<float>(tAABB<float, 2>&, const tMatrix<float, 4, 4>&);
template bool tIntersectDetail2D<float>(const tAABB<float, 2>&, const tLineSeg2<float>&, tVector<float, 2>*,
                                        tVector<float, 2>*, float*, float*);

}  // namespace tMath
