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
// The world matrix is the identity set by SetMatrixIdentity and the world-view
// matrix the view's copy, as loaded then: the identity again loads nothing
// while GL still holds it. (A view reset after it leaves that true: the
// world-view matrix is then the world's copy, the identity, as is the view.)
bool identityWorldLoaded = false;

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

// GL holds the world-view matrix, in GL_MODELVIEW mode, until a GLPort
// matrix call or a projection load says otherwise.
void modelViewLoaded()
{
    GLPort::GGLState.m_bModelViewLoaded = 1;
    GLPort::GGLState.m_bModelViewMode = 1;
}

void modelViewMode()
{
    if (!GLPort::GGLState.m_bModelViewMode) {
        glMatrixMode(GL_MODELVIEW);
        GLPort::GGLState.m_bModelViewMode = 1;
    }
}

void loadModelView()
{
    modelViewMode();
    GLPort::tglLoadMatrix(GWorldViewMatrix.data());
    modelViewLoaded();
}

// The world-view products of recent world matrices with their GL form, so
// that an element drawn again at the place and under the view of the frame
// before is loaded without a multiply or a conversion. An entry is found by
// the address the world matrix comes from (an element's own transform), or
// by the view's id when a view is set, and holds only while the world
// matrix's content and the view's are the ones it was made from. Views are
// known by an id given to their content, so that scenes drawn one after
// another under their own views keep their entries.
struct ProductEntry {
    Matrix world;
    Matrix product;
    int32_t gl[16];
    // 0: empty.
    uint32_t view;
};
// 64: the slot is the top six bits of a hash.
constexpr size_t kProductSlots = 64;
ProductEntry products[kProductSlots];

struct ViewEntry {
    Matrix view;
    uint32_t id;
};
constexpr size_t kViewSlots = 4;
ViewEntry views[kViewSlots];
size_t nextViewSlot = 0;
uint32_t lastViewId = 0;
// The id of GViewMatrix's content; 0 before Init.
uint32_t viewId = 0;

// Called whenever GViewMatrix may have new content.
void viewChanged()
{
    for (const ViewEntry& entry : views) {
        if (entry.id && memcmp(entry.view.data(), GViewMatrix.data(), sizeof(Matrix)) == 0) {
            viewId = entry.id;
            return;
        }
    }
    ViewEntry& entry = views[nextViewSlot];
    nextViewSlot = (nextViewSlot + 1) % kViewSlots;
    // Ids are never given twice: an entry made under a view that was
    // dropped can never match again. Should the count wrap, every entry goes.
    if (++lastViewId == 0) {
        memset(products, 0, sizeof products);
        memset(views, 0, sizeof views);
        lastViewId = 1;
    }
    entry.view = GViewMatrix;
    entry.id = viewId = lastViewId;
}

void forgetProducts()
{
    memset(products, 0, sizeof products);
    memset(views, 0, sizeof views);
    nextViewSlot = 0;
    lastViewId = 0;
    viewChanged();
}

// GWorldMatrix or GViewMatrix was set: the product made and loaded, from an
// entry when one holds. key picks the entry: the world matrix's address, or
// the view's id for a view set (the world then is whatever was drawn last,
// the same from frame to frame).
void loadProduct(uintptr_t key)
{
    // The key's bits mixed: elements may lie a power of two apart.
    const uint64_t slot = (uint64_t(key) * 0x9E3779B97F4A7C15ull) >> 58;
    ProductEntry& entry = products[slot];
    if (!viewId || entry.view != viewId || memcmp(entry.world.data(), GWorldMatrix.data(), sizeof(Matrix)) != 0) {
        tMath::tMatrixMultiply(entry.product, GWorldMatrix, GViewMatrix);
        GLPort::tglMatrixToGL(entry.product.data(), entry.gl);
        entry.world = GWorldMatrix;
        entry.view = viewId;
    }
    GWorldViewMatrix = entry.product;
    modelViewMode();
    GLPort::tglLoadMatrixGL(entry.gl);
    modelViewLoaded();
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
    identityWorldLoaded = false;
    forgetProducts();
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
            worldViewIsProduct = true;
            identityWorldLoaded = false;
            if (mode == MM_View)
                viewChanged();
            loadProduct(mode == MM_World ? reinterpret_cast<uintptr_t>(m) : ~uintptr_t(viewId));
            return;
        } else if (GLPort::GGLState.m_bModelViewLoaded) {
            modelViewMode();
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
        if (identityWorldLoaded && GLPort::GGLState.m_bModelViewLoaded) {
            modelViewMode();
            break;
        }
        setIdentity(GWorldMatrix);
        GWorldViewMatrix = GViewMatrix;
        worldViewIsProduct = false;
        loadModelView();
        identityWorldLoaded = true;
        break;
    case MM_View:
        setIdentity(GViewMatrix);
        viewChanged();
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
