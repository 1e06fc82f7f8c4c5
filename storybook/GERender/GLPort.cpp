/*
 * Starts and stops the rendering services, sets up the 2D projection, and passes drawing calls on
 * to OpenGL ES 1 in 16.16 fixed point. The tgl functions share GGLState, a record of what GL was
 * last told: switches and bindings are compared with it and skipped when equal, while matrix calls
 * go out unconditionally and drop what RHI knew of the loaded matrix. Colours travel through a
 * stack whose top is sent only when it differs from the last colour sent. The record is right only
 * while state changes go through these functions or the matching forget function is called
 * afterwards.
 */
#include "GERender/GLPort.h"

#include <GLES/gl.h>

#include <cstring>

#include "BaseFramework/AppGameManager.h"
#include "GERender/AnimatedSpriteData.h"
#include "GERender/FTFont.h"
#include "GERender/GLDynamicRender.h"
#include "GERender/GLTextureManager.h"
#include "GERender/RHI.h"
#include "GERender/Render2D.h"
#include "Platform/Quorvel/EgApp.h"

// Null cells mean that no grid is allocated, which is what the shutdown tests.
TDepthBuf GDepthBuf = {0, 0, nullptr};

namespace {
// GL's 16.16 from floats and from Fixed raw values.
GLfixed toGL(float v) { return GLPort::tglFloatToFixed(v); }
// Narrows to 32 bits first, since long may be wider, then shifts 20.12 to 16.16: raw 4096, which
// is 1.0, becomes 65536.
GLfixed toGL(long raw) { return GLPort::tglFixedToFixed(Fixed::fromRaw(int32_t(raw))); }

// Pixels per depth cell, and the margin of cells around the screen.
const int kDepthCellSize = 16;
const int kDepthMargin = 3;

// The division drops a partly covered cell, which the margin makes up for: 480 pixels give 30 + 3
// = 33 cells, 272 give 17 + 3 = 20.
int depthCells(int pixels)
{
    const int cells = pixels / kDepthCellSize + kDepthMargin;
    return cells ? cells : 1;
}
} // namespace

int RH_InitRenderSystem()
{
    // GGLState is static and outlives a shutdown, so a second start must not take the previous
    // run's colour or matrix as still loaded in GL.
    GLPort::tglForgetColor();
    GLPort::tglForgetMatrix();
    RHI::Init();
    GLTextureManager::instance();
    Render2D::instance();
    anim2d::AnimatedSpriteDataManager::instance();
    GDepthBuf.columns = depthCells(GScreenWidth);
    GDepthBuf.rows = depthCells(GScreenHeight);
    // One allocation per row behind a table of row pointers; the shutdown frees them by the same
    // row count, so rows must not change in between. The cells start at zero.
    GDepthBuf.cells = new float*[GDepthBuf.rows];
    for (int r = 0; r < GDepthBuf.rows; ++r)
        GDepthBuf.cells[r] = new float[GDepthBuf.columns]();
    // Creates GL buffer objects, so a GL context must be current by now.
    GLDynamicRender::instance().Init();
    return FTF_Initialize(nullptr);
}

// An application started again in the same process (as the host and the
// tests do) starts rendering again, so the singletons go back to "not
// created" instead of staying released.
namespace {
template <class T>
void releaseForRestart()
{
    // The release has to come first, because the next line overwrites instance_.
    Singleton<T, Tag_Singleton_Manual>::release();
    Singleton<T, Tag_Singleton_Manual>::instance_ = Singleton<T, Tag_Singleton_Manual>::notCreated();
}
} // namespace

void RH_UninitRenderSystem()
{
    GLPort::tglForgetColor();
    GLPort::tglForgetMatrix();
    // The null check lets the shutdown run without a grid, or a second time. The counts are
    // cleared only after the loop that needs rows.
    if (GDepthBuf.cells) {
        for (int r = 0; r < GDepthBuf.rows; ++r) {
            delete[] GDepthBuf.cells[r];
            GDepthBuf.cells[r] = nullptr;
        }
        delete[] GDepthBuf.cells;
        GDepthBuf.cells = nullptr;
    }
    GDepthBuf.columns = 0;
    GDepthBuf.rows = 0;
    releaseForRestart<Render2D>();
    releaseForRestart<anim2d::AnimatedSpriteDataManager>();
    FTF_Uninitialize();
    releaseForRestart<GLDynamicRender>();
    // Released last, so the texture manager still exists while the services above are torn down.
    releaseForRestart<GLTextureManager>();
}

void RH_Set2DMode(int x, int y, int right, int bottom)
{
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glShadeModel(GL_FLAT);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Passing the lower edge as bottom and y as top makes y grow downwards: with (0, 0, 480, 272),
    // point (0, 0) lands in the top left corner. The call multiplies onto the current matrix,
    // hence the identity loaded just before.
    GLPort::tglOrtho2D(float(x), float(right), float(bottom), float(y), -1.0f, 1.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Each frame's drawing starts here: whatever drew since the last frame
    // (another module, a mini-game) may have left another colour.
    GLPort::tglForgetColor();
    // The direct glMatrixMode and glLoadIdentity calls above bypass the record, so RHI could
    // otherwise skip a load that is needed.
    GLPort::tglForgetMatrix();
}

void RH_ClearScreen() { glClear(GL_COLOR_BUFFER_BIT); }

namespace {

// A reference into the stack itself: writing through it would change the entry in place, so the
// alpha functions copy it before they modify it.
tMath::tVector<float, 4>& topColor() { return GLPort::GGLState.m_ColorStack.entries[GLPort::GGLState.m_ColorStack.topIndex]; }

void pushColor(const tMath::tVector<float, 4>& color)
{
    GLPort::GGLState.m_ColorStack.pushLoad(color);
    GLPort::tglSendTopColor();
}

// The alpha product in Fixed, as the fixed-point drawing paths form it.
float mulAlphaFixed(float current, Fixed factor) { return (Fixed(current) * factor).toFloat(); }

// Issues the client-state call when the cached switch differs.
int setClientState(uint8_t& cached, GLenum array, bool enable)
{
    // The record must match GL here; an array switched by a direct GL call would make this skip
    // wrong.
    if (cached == uint8_t(enable))
        return 0;
    if (enable)
        glEnableClientState(array);
    else
        glDisableClientState(array);
    cached = uint8_t(enable);
    return 1;
}

// The cached field must be the one kept for this target, as the two buffer bindings are recorded
// separately.
int bindBuffer(uint32_t& cached, GLenum target, unsigned buffer)
{
    if (cached == buffer)
        return 0;
    glBindBuffer(target, buffer);
    cached = buffer;
    return 1;
}

// Four floats to GL's 16.16 at once, each rounded as tglFloatToFixed does.
void floatsToGL4(const float* in, GLfixed* out)
{
    typedef float Floats __attribute__((vector_size(4 * sizeof(float))));
    typedef int32_t Ints __attribute__((vector_size(4 * sizeof(int32_t))));
    Floats v;
    // Copied rather than cast, because the vector type needs a stricter alignment than a plain
    // float array has.
    std::memcpy(&v, in, sizeof v);
    // 0.5 with the sign bit of the values below zero.
    const Ints half = {0x3F000000, 0x3F000000, 0x3F000000, 0x3F000000};
    // The comparison gives all ones for lanes below zero; masked to the sign bit and combined with
    // 0x3F000000, that makes 0xBF000000, or -0.5.
    const Ints roundingBits = half | ((v < Floats{}) & INT32_MIN);
    Floats rounding;
    std::memcpy(&rounding, &roundingBits, sizeof rounding);
    // The conversion truncates towards zero, so the signed half rounds away from it: 0.00001
    // scales to about 0.655 and becomes 1, -0.00001 becomes -1. Values of magnitude 32768 and
    // above do not fit.
    const Ints x = __builtin_convertvector(v * 65536.0f + rounding, Ints);
    std::memcpy(out, &x, sizeof x);
}

// The 16 elements converted, then handed to the GL call: floats four at a
// time (every element draw loads its matrix), Fixed raw values one by one.
// Each matrix call changes a GL matrix: RHI's loaded world-view matrix is no
// longer known to be there.
void sendMatrix(const float* m, void (*call)(const GLfixed*))
{
    GLfixed x[16];
    GLPort::tglMatrixToGL(m, x);
    GLPort::tglForgetMatrix();
    call(x);
}

void sendMatrix(const long* m, void (*call)(const GLfixed*))
{
    GLPort::tglForgetMatrix();
    GLfixed x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = toGL(m[i]);
    call(x);
}

// A translation or scale of the current matrix, floats or Fixed raw values.
template <class T>
void changeMatrix(void (*call)(GLfixed, GLfixed, GLfixed), T x, T y, T z)
{
    // T selects the toGL overload: float values are scaled and rounded, long values are taken as
    // Fixed raw numbers and shifted.
    GLPort::tglForgetMatrix();
    call(toGL(x), toGL(y), toGL(z));
}

} // namespace

GLPort::GLStateBlock GLPort::GGLState;

void GLPort::tglSendColor(tMath::tVector<float, 4> const& c)
{
    GLStateBlock& state = GGLState;
    // Kept as the original floats, because tglSendTopColor compares bytes with the stack entry,
    // not with the converted values.
    state.m_SentColor = c;
    state.m_bColorSent = 1;
    static_assert(sizeof c == 4 * sizeof(float), "four packed channels");
    GLfixed x[4];
    floatsToGL4(&c.x, x);
    glColor4x(x[0], x[1], x[2], x[3]);
}

// The zeros match a new context: arrays disabled, nothing bound. No GL call is made, so this can
// run before a context exists. The white entry gives the first alpha multiplication a factor of 1.
GLPort::GLStateBlock::GLStateBlock()
    : m_bVertexArray(0), m_bNormalArray(0), m_bTexCoordArray(0), m_bColorArray(0), m_uiVertexBuffer(0),
      m_uiIndexBuffer(0), m_uiTexture(0), m_ColorStack(), m_SentColor(), m_bColorSent(0), m_bModelViewLoaded(0),
      m_bModelViewMode(0)
{
    m_ColorStack.pushLoad(tMath::tVector<float, 4>(1.0f, 1.0f, 1.0f, 1.0f));
}

int GLPort::tglEnableClientState_VertexArray() { return setClientState(GGLState.m_bVertexArray, GL_VERTEX_ARRAY, true); }
int GLPort::tglDisableClientState_VertexArray() { return setClientState(GGLState.m_bVertexArray, GL_VERTEX_ARRAY, false); }
int GLPort::tglEnableClientState_NormalArray() { return setClientState(GGLState.m_bNormalArray, GL_NORMAL_ARRAY, true); }
int GLPort::tglDisableClientState_NormalArray() { return setClientState(GGLState.m_bNormalArray, GL_NORMAL_ARRAY, false); }
int GLPort::tglEnableClientState_TextureCoordArray()
{
    return setClientState(GGLState.m_bTexCoordArray, GL_TEXTURE_COORD_ARRAY, true);
}
int GLPort::tglDisableClientState_TextureCoordArray()
{
    return setClientState(GGLState.m_bTexCoordArray, GL_TEXTURE_COORD_ARRAY, false);
}
// A draw with this array leaves GL's current colour undefined, and this switch does not clear the
// record: the drawing code has to call tglForgetColor.
int GLPort::tglEnableClientState_ColorArray() { return setClientState(GGLState.m_bColorArray, GL_COLOR_ARRAY, true); }
int GLPort::tglDisableClientState_ColorArray() { return setClientState(GGLState.m_bColorArray, GL_COLOR_ARRAY, false); }

int GLPort::tglBindTexture(unsigned name, unsigned target)
{
    // The name alone decides, whatever the target. GLTexture zeroes the record when it deletes the
    // bound texture, so a reused name is bound again.
    if (GGLState.m_uiTexture == name)
        return 0;
    glBindTexture(target, name);
    GGLState.m_uiTexture = name;
    return 1;
}

void GLPort::tglBindTextureAlways(unsigned name, unsigned target)
{
    glBindTexture(target, name);
    GGLState.m_uiTexture = name;
}

int GLPort::tglBindVertexBuffer(unsigned buffer) { return bindBuffer(GGLState.m_uiVertexBuffer, GL_ARRAY_BUFFER, buffer); }
int GLPort::tglBindIndexBuffer(unsigned buffer)
{
    return bindBuffer(GGLState.m_uiIndexBuffer, GL_ELEMENT_ARRAY_BUFFER, buffer);
}

void GLPort::tglLoadMatrix(float const* m) { sendMatrix(m, glLoadMatrixx); }
void GLPort::tglMatrixToGL(float const* m, int32_t* out)
{
    static_assert(sizeof(GLfixed) == sizeof(int32_t), "GL's fixed-point numbers are 32 bits");
    // Element order is kept, without transposing; out needs room for 16 values.
    for (int i = 0; i < 16; i += 4)
        floatsToGL4(m + i, out + i);
}
void GLPort::tglLoadMatrixGL(int32_t const* m)
{
    tglForgetMatrix();
    glLoadMatrixx(m);
}
void GLPort::tglMultMatrix(float const* m) { sendMatrix(m, glMultMatrixx); }
void GLPort::tglLoadMatrixx(long const* m) { sendMatrix(m, glLoadMatrixx); }
void GLPort::tglMultMatrixx(long const* m) { sendMatrix(m, glMultMatrixx); }

void GLPort::tglTranslate(float x, float y, float z) { changeMatrix(glTranslatex, x, y, z); }
void GLPort::tglTranslatex(long x, long y, long z) { changeMatrix(glTranslatex, x, y, z); }
void GLPort::tglScale(float x, float y, float z) { changeMatrix(glScalex, x, y, z); }
void GLPort::tglScalex(long x, long y, long z) { changeMatrix(glScalex, x, y, z); }

void GLPort::tglRotate(float angle, float x, float y, float z)
{
    tglForgetMatrix();
    // The angle is converted like the coordinates: 90 degrees go out as 5898240.
    glRotatex(toGL(angle), toGL(x), toGL(y), toGL(z));
}

void GLPort::tglRotatex(long angle, long x, long y, long z)
{
    tglForgetMatrix();
    glRotatex(toGL(angle), toGL(x), toGL(y), toGL(z));
}

void GLPort::tglOrtho2D(float left, float right, float bottom, float top, float zNear, float zFar)
{
    tglForgetMatrix();
    glOrthox(toGL(left), toGL(right), toGL(bottom), toGL(top), toGL(zNear), toGL(zFar));
}

void GLPort::tglGetModelViewMatrix(float* out) { glGetFloatv(GL_MODELVIEW_MATRIX, out); }

void GLPort::tglGetModelViewMatrix(long* out)
{
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    // The results are Fixed raw values, not GL's 16.16: an element of 1.0 is returned as 4096.
    for (int i = 0; i < 16; ++i)
        out[i] = Fixed(m[i]).raw();
}

// param is passed on unconverted: enum values go as they are, while a numeric parameter must
// already be in 16.16.
void GLPort::tglTexEnv(unsigned target, unsigned pname, int param) { glTexEnvx(target, pname, param); }
void GLPort::tglGetTexEnv(unsigned target, unsigned pname, int* out) { glGetTexEnvxv(target, pname, out); }
void GLPort::tglClearDepth(float depth) { glClearDepthx(toGL(depth)); }

void GLPort::tglSwapBuffers()
{
    // Without an application object nothing is presented.
    if (EgApp* app = GetTheApp())
        app->swapBuffers();
}

void GLPort::tglPushColor4(float const* rgba) { tglPushColor4(rgba[0], rgba[1], rgba[2], rgba[3]); }

void GLPort::tglPushColor4(float const& r, float const& g, float const& b, float const& a)
{
    // The values are copied into a new vector before the push, so the references may point into
    // the stack, as those from tglGetColor4 do.
    pushColor(tMath::tVector<float, 4>(r, g, b, a));
}

void GLPort::tglPushColor4(Fixed const* rgba) { tglPushColor4(rgba[0], rgba[1], rgba[2], rgba[3]); }

void GLPort::tglPushColor4(Fixed const& r, Fixed const& g, Fixed const& b, Fixed const& a)
{
    pushColor(tMath::tVector<float, 4>(r.toFloat(), g.toFloat(), b.toFloat(), a.toFloat()));
}

void GLPort::tglPushColor4MA(float const* rgba) { tglPushColor4MA(rgba[0], rgba[1], rgba[2], rgba[3]); }

void GLPort::tglPushColor4MA(float const& r, float const& g, float const& b, float const& a)
{
    // The parent's alpha is read before the push replaces the top: 0.5 over a parent of 0.5 is
    // pushed as 0.25.
    pushColor(tMath::tVector<float, 4>(r, g, b, topColor().w * a));
}

void GLPort::tglPushColor4MA(Fixed const* rgba) { tglPushColor4MA(rgba[0], rgba[1], rgba[2], rgba[3]); }

void GLPort::tglPushColor4MA(Fixed const& r, Fixed const& g, Fixed const& b, Fixed const& a)
{
    pushColor(tMath::tVector<float, 4>(r.toFloat(), g.toFloat(), b.toFloat(), mulAlphaFixed(topColor().w, a)));
}

void GLPort::tglPushAlpha(float const& a)
{
    tMath::tVector<float, 4> color = topColor();
    color.w = a;
    pushColor(color);
}

void GLPort::tglPushAlpha(Fixed const& a) { tglPushAlpha(a.toFloat()); }

void GLPort::tglPushMulAlpha(Fixed const& f)
{
    tMath::tVector<float, 4> color = topColor();
    // Multiplies in 20.12, so the alpha becomes a multiple of 1/4096, unlike in the float form:
    // 0.5 times 0.5 is raw 2048 times 2048, scaled back to 1024, or 0.25.
    color.w = mulAlphaFixed(color.w, f);
    pushColor(color);
}


float GLPort::tglGetAlpha() { return topColor().w; }
float GLPort::tglGetAlphaf() { return tglGetAlpha(); }
Fixed GLPort::tglGetAlphax() { return Fixed(tglGetAlpha()); }
// Points at the live stack entry, so a later pop and push can change what the caller sees.
float const* GLPort::tglGetColor4() { return &topColor().x; }
float const* GLPort::tglGetColor4f() { return tglGetColor4(); }

Fixed const* GLPort::tglGetColor4x()
{
    static Fixed color[4];
    const tMath::tVector<float, 4>& c = topColor();
    color[0] = Fixed(c.x);
    color[1] = Fixed(c.y);
    color[2] = Fixed(c.z);
    color[3] = Fixed(c.w);
    return color;
}
