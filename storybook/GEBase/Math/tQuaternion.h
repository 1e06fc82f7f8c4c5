// Quaternion operations of the interface element transforms and timelines.
// Quaternions are tVector<T, 4> (x, y, z, w), w the scalar part.
#pragma once

#include "GEBase/Math/tMatrix.h"
#include "GEBase/Math/tVector.h"

namespace tMath {

// The rotation matrix of q for row vectors (p * M); q is not normalised.
template <typename T>
tMatrix<T, 4, 4> tQuaternionRotationMatrix4(const tVector<T, 4>& q);

// True when q is the identity rotation (w near 1 or -1) within unitEpsilon.
template <typename T>
bool tQuaternionIsIdentity(const tVector<T, 4>& q);

// Spherical linear interpolation along the shorter arc; not renormalised.
template <typename T>
tVector<T, 4> tQuaternionSlerp(const tVector<T, 4>& q0, const tVector<T, 4>& q1, const T& t);

extern template tMatrix<float, 4, 4> tQuaternionRotationMatrix4<float>(const tVector<float, 4>&);
extern template bool tQuaternionIsIdentity<float>(const tVector<float, 4>&);
extern template tVector<float, 4> tQuaternionSlerp<float>(const tVector<float, 4>&, const tVector<float, 4>&,
                                                          const float&);

}  // namespace tMath
