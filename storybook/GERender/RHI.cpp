#include "GERender/RHI.h"

#include <GLES/gl.h>

#include <cstring>

#include "GERender/GLPort.h"

namespace RHI {

tMath::tMatrix<float, 4, 4> GWorldMatrix;
tMath::tMatrix<float, 4, 4> GViewMatrix;
tMath::tMatrix<float, 4, 4> GProjectionMatrix;
tMath::tMatrix<float, 4, 4> GWorldViewMatrix;

namespace {

typedef tMath::tMatrix<float, 4, 4> Matrix;

// GWorldViewMatrix holds the product of the world and view matrices as they
// stand (not a copy of one of them after the other was reset).
bool worldViewIsProduct = false;

void setIdentity(Matrix& m)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m[r][c] = r == c ? ttyper<float>::One : ttyper<float>::Zero;
}

Matrix* tracked(MatrixMode mode)
{
    switch (mode) {
    case MM_World: return &GWorldMatrix;
    case MM_View: return &GViewMatrix;
    case MM_Projection: return &GProjectionMatrix;
    case MM_WorldView: return &GWorldViewMatrix;
    }
    return nullptr;
}

void loadModelView()
{
    glMatrixMode(GL_MODELVIEW);
    GLPort::tglLoadMatrix(GWorldViewMatrix.data());
}

}  // namespace

int Init()
{
    // The identity is the product of two identities: the flag may stay.
    setIdentity(GWorldMatrix);
    setIdentity(GViewMatrix);
    setIdentity(GProjectionMatrix);
    setIdentity(GWorldViewMatrix);
    return 1;
}

void SetMatrix(MatrixMode mode, float const* m)
{
    if (mode == MM_World || mode == MM_View) {
        // The same matrix again (elements drawn one after another at one
        // place) keeps the product; GL is loaded either way.
        Matrix& target = *tracked(mode);
        if (!worldViewIsProduct || memcmp(target.data(), m, sizeof(Matrix)) != 0) {
            memcpy(target.data(), m, sizeof(Matrix));
            tMath::tMatrixMultiply(GWorldViewMatrix, GWorldMatrix, GViewMatrix);
            worldViewIsProduct = true;
        }
        loadModelView();
    } else if (mode == MM_Projection) {
        memcpy(GProjectionMatrix.data(), m, sizeof(Matrix));
        glMatrixMode(GL_PROJECTION);
        GLPort::tglLoadMatrix(GProjectionMatrix.data());
    }
}

void SetMatrix(MatrixMode mode, Fixed const* m)
{
    float values[16];
    for (int i = 0; i < 16; ++i)
        values[i] = m[i].toFloat();
    SetMatrix(mode, values);
}

void SetMatrixIdentity(MatrixMode mode)
{
    switch (mode) {
    case MM_World:
        setIdentity(GWorldMatrix);
        GWorldViewMatrix = GViewMatrix;
        worldViewIsProduct = false;
        loadModelView();
        break;
    case MM_View:
        setIdentity(GViewMatrix);
        GWorldViewMatrix = GWorldMatrix;
        worldViewIsProduct = false;
        loadModelView();
        break;
    case MM_Projection:
        setIdentity(GProjectionMatrix);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        break;
    default: break;
    }
}

void GetMatrix(MatrixMode mode, float* out)
{
    if (const Matrix* m = tracked(mode))
        memcpy(out, m->data(), sizeof(Matrix));
}

void GetMatrix(MatrixMode mode, Fixed* out)
{
    if (const Matrix* m = tracked(mode))
        for (int i = 0; i < 16; ++i)
            out[i] = Fixed(m->data()[i]);
}

void GetWorldViewMatrix(float* out) { GetMatrix(MM_WorldView, out); }
void GetWorldViewMatrix(Fixed* out) { GetMatrix(MM_WorldView, out); }

void GetViewport(Viewport* out)
{
    GLint v[4];
    glGetIntegerv(GL_VIEWPORT, v);
    *out = Viewport{v[0], v[1], v[2], v[3]};
}

void SetViewport(Viewport const* v) { glViewport(v->x, v->y, v->width, v->height); }

}  // namespace RHI
