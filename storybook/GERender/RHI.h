// The matrix and viewport layer: the world, view and projection matrices of
// the scene are tracked in floats, with their world-view product kept up to
// date, and loaded into GL as they change.
#pragma once

#include "GEBase/Math/Fixed.h"
#include "GEBase/Math/tMatrix.h"

namespace RHI {

enum MatrixMode { MM_World = 0, MM_View = 1, MM_Projection = 2, MM_WorldView = 3 };

struct Viewport {
    int x, y, width, height;
};

// Read only, outside RHI: the products kept here follow the view through the
// setters below.
extern tMath::tMatrix<float, 4, 4> GWorldMatrix;
extern tMath::tMatrix<float, 4, 4> GViewMatrix;
extern tMath::tMatrix<float, 4, 4> GProjectionMatrix;
extern tMath::tMatrix<float, 4, 4> GWorldViewMatrix;

// All four identity; no GL call. Returns 1.
int Init();
// World and view reload GL_MODELVIEW with the world-view product, projection
// GL_PROJECTION; the world-view matrix itself cannot be set. A world or view
// matrix equal to the one set before loads nothing while GL still holds the
// product in GL_MODELVIEW mode (GLPort's matrix calls and tglForgetMatrix end
// that: code that changes GL's matrices or matrix mode by direct GL calls and
// then sets a matrix here must call tglForgetMatrix first).
void SetMatrix(MatrixMode mode, float const* m);
void SetMatrix(MatrixMode mode, Fixed const* m);
void SetMatrixIdentity(MatrixMode mode);
// From the tracked copies, never from GL.
void GetMatrix(MatrixMode mode, float* out);
void GetMatrix(MatrixMode mode, Fixed* out);
void GetWorldViewMatrix(float* out);
void GetWorldViewMatrix(Fixed* out);
void GetViewport(Viewport* out);
void SetViewport(Viewport const* v);

}  // namespace RHI
