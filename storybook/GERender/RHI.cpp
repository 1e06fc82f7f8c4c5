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
    if (!GLPort::GGLState.m_bModelViewMode)
        glMatrixMode(GL_MODELVIEW);
    GLPort::tglLoadMatrix(GWorldViewMatrix.data());
    // GL holds the world-view matrix, in GL_MODELVIEW mode, until a GLPort
    // matrix call or a projection load says otherwise.
    GLPort::GGLState.m_bModelViewLoaded = 1;
    GLPort::GGLState.m_bModelViewMode = 1;
}

// GL_PROJECTION made the matrix mode: GL_MODELVIEW keeps what it holds.
void projectionMode()
{
    GLPort::GGLState.m_bModelViewMode = 0;
    glMatrixMode(GL_PROJECTION);
}

}  // namespace

int Init()
{
    // GL is not loaded here: its model-view matrix is unknown.
    GLPort::tglForgetMatrix();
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
        // place) keeps the product, and GL keeps it too while it still holds
        // what was last loaded.
        Matrix& target = *tracked(mode);
        if (!worldViewIsProduct || memcmp(target.data(), m, sizeof(Matrix)) != 0) {
            memcpy(target.data(), m, sizeof(Matrix));
            tMath::tMatrixMultiply(GWorldViewMatrix, GWorldMatrix, GViewMatrix);
            worldViewIsProduct = true;
        } else if (GLPort::GGLState.m_bModelViewLoaded) {
            if (!GLPort::GGLState.m_bModelViewMode) {
                glMatrixMode(GL_MODELVIEW);
                GLPort::GGLState.m_bModelViewMode = 1;
            }
            return;
        }
        loadModelView();
    } else if (mode == MM_Projection) {
        memcpy(GProjectionMatrix.data(), m, sizeof(Matrix));
        const uint8_t modelViewLoaded = GLPort::GGLState.m_bModelViewLoaded;
        projectionMode();
        GLPort::tglLoadMatrix(GProjectionMatrix.data());
        GLPort::GGLState.m_bModelViewLoaded = modelViewLoaded;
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
        projectionMode();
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
