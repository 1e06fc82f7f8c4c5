// The GL state wrapper, the render system's start-up and shutdown, and the 2D
// frame set-up of the 480 x 272 screen.
#pragma once

#include <cstdint>
#include <cstring>

#include "GEBase/Math/Fixed.h"
#include "GEBase/Math/tVector.h"
#include "GEBase/Math/tVectorStack.h"

// The coarse depth grid: one cell per 16 x 16 pixels of the screen with a
// margin of cells around it, indexed [row][column].
struct TDepthBuf {
    int columns;
    int rows;
    float** cells;
};
extern TDepthBuf GDepthBuf;

// Creates the rendering services; returns the text module's start-up result.
int RH_InitRenderSystem();
// Destroys the rendering services, once, at exit.
void RH_UninitRenderSystem();
// Pixel coordinates with the origin at the top left: (x, y) to (right, bottom).
void RH_Set2DMode(int x, int y, int right, int bottom);
// Clears the colour buffer only.
void RH_ClearScreen();

// Most drawing code reaches GL through these tgl functions: they skip client
// state and bindings already set through them, turn float and Fixed numbers
// into GL's 16.16, and keep the drawing colour on a stack so that nested
// elements multiply their opacity into their parent's.
namespace GLPort {

// A float in GL's 16.16 fixed point, rounded half away from zero.
inline int32_t tglFloatToFixed(float v) { return int32_t(v * 65536.0f + (v < 0 ? -0.5f : 0.5f)); }
// A Fixed (20.12) in GL's 16.16: shifted, without rounding or an overflow
// check (magnitudes of 32768.0 and above do not fit).
inline int32_t tglFixedToFixed(Fixed v) { return int32_t(uint32_t(v.raw()) << 4); }

struct GLStateBlock {
    GLStateBlock();

    uint8_t m_bVertexArray;
    uint8_t m_bNormalArray;
    uint8_t m_bTexCoordArray;
    uint8_t m_bColorArray;
    uint32_t m_uiVertexBuffer;
    uint32_t m_uiIndexBuffer;
    uint32_t m_uiTexture;  // one value for every target
    tMath::tVectorStack<tMath::tVector<float, 4>, 16> m_ColorStack;
    // The colour the stack last handed to GL, valid while m_bColorSent is
    // set: a push or pop that leaves the top colour as it was sends nothing.
    tMath::tVector<float, 4> m_SentColor;
    uint8_t m_bColorSent;
    // Set by RHI when it loads GL_MODELVIEW with its world-view matrix;
    // cleared by every call here that changes a GL matrix whatever the mode.
    // While set, a world-view matrix equal to the one loaded is not loaded
    // again.
    uint8_t m_bModelViewLoaded;
    // GL_MODELVIEW is GL's matrix mode: set and cleared with RHI's own mode
    // changes, cleared with the flag above.
    uint8_t m_bModelViewMode;
};

// Only calls made through GLPort update it; other code's GL calls leave it
// as it was.
extern GLStateBlock GGLState;

// Each returns 1 when it issued the GL call, 0 when the state was already in
// force and the call was skipped.
int tglEnableClientState_VertexArray();
int tglDisableClientState_VertexArray();
int tglEnableClientState_NormalArray();
int tglDisableClientState_NormalArray();
int tglEnableClientState_TextureCoordArray();
int tglDisableClientState_TextureCoordArray();
int tglEnableClientState_ColorArray();
int tglDisableClientState_ColorArray();
int tglBindTexture(unsigned name, unsigned target);
// Binds always and records the name, for code that must bind whatever the
// record says (a texture whose GL name may have been bound behind it).
void tglBindTextureAlways(unsigned name, unsigned target);
int tglBindVertexBuffer(unsigned buffer);
int tglBindIndexBuffer(unsigned buffer);

// On the current GL matrix, whatever the matrix mode. The forms without "x"
// take floats, those with "x" Fixed raw values; matrices are 16 numbers in
// GL's order.
void tglLoadMatrix(float const* m);
void tglMultMatrix(float const* m);
void tglLoadMatrixx(long const* m);
// A float matrix in GL's 16.16 as tglLoadMatrix hands it over, and the load
// of such a converted matrix (for a caller that keeps the conversion).
void tglMatrixToGL(float const* m, int32_t* out);
void tglLoadMatrixGL(int32_t const* m);
void tglMultMatrixx(long const* m);
void tglTranslate(float x, float y, float z);
void tglTranslatex(long x, long y, long z);
void tglScale(float x, float y, float z);
void tglScalex(long x, long y, long z);
// The angle in degrees.
void tglRotate(float angle, float x, float y, float z);
void tglRotatex(long angle, long x, long y, long z);
void tglOrtho2D(float left, float right, float bottom, float top, float zNear, float zFar);
void tglGetModelViewMatrix(float* out);
void tglGetModelViewMatrix(long* out);

void tglTexEnv(unsigned target, unsigned pname, int param);
void tglGetTexEnv(unsigned target, unsigned pname, int* out);
void tglClearDepth(float depth);
// Presents the frame through the application object.
void tglSwapBuffers();

// The colour stack: 16 entries over an opaque white base that is never
// popped. Every push and pop hands the new top to GL; pushes and pops come
// in pairs within one draw. Pushes past the sixteenth keep the top colour.
void tglPushColor4(float const* rgba);
void tglPushColor4(float const& r, float const& g, float const& b, float const& a);
void tglPushColor4(Fixed const* rgba);
void tglPushColor4(Fixed const& r, Fixed const& g, Fixed const& b, Fixed const& a);
// The given colour with its alpha multiplied by the current alpha.
void tglPushColor4MA(float const* rgba);
void tglPushColor4MA(float const& r, float const& g, float const& b, float const& a);
void tglPushColor4MA(Fixed const* rgba);
void tglPushColor4MA(Fixed const& r, Fixed const& g, Fixed const& b, Fixed const& a);
// The current colour with its alpha replaced.
void tglPushAlpha(float const& a);
void tglPushAlpha(Fixed const& a);
// The current colour with its alpha multiplied by f.
inline void tglPushMulAlpha(float const& f);
void tglPushMulAlpha(Fixed const& f);
inline void tglPopColor4();
inline void tglPopAlpha();

// GL's current colour is no longer known to be the one last sent: the next
// push or pop sends its colour. Called wherever the colour may have changed
// outside the stack (a draw with a colour array, the frame's 2D set-up, a
// new context, code that sets the colour itself).
inline void tglForgetColor() { GGLState.m_bColorSent = 0; }

// GL's model-view matrix or matrix mode may no longer be the one RHI last
// loaded: its next world or view matrix is loaded whatever it holds. Called
// by every matrix call here and wherever code changes GL's matrices or matrix
// mode itself (the frame's 2D set-up, a new context, the texture matrix).
inline void tglForgetMatrix()
{
    GGLState.m_bModelViewLoaded = 0;
    GGLState.m_bModelViewMode = 0;
}

float tglGetAlpha();
float tglGetAlphaf();
Fixed tglGetAlphax();
// The four floats of the entry on top at the time of the call.
float const* tglGetColor4();
float const* tglGetColor4f();
// One static record, overwritten by the next call.
Fixed const* tglGetColor4x();

// Hands the top colour to GL (the call the inline pushes and pops make when
// GL may hold another).
void tglSendColor(tMath::tVector<float, 4> const& color);

// Every element draw pushes and pops its opacity: inline, GL called only
// when the top colour differs from what it was last sent.
inline void tglSendTopColor()
{
    GLStateBlock& state = GGLState;
    tMath::tVector<float, 4> const& c = state.m_ColorStack.entries[state.m_ColorStack.topIndex];
    if (!state.m_bColorSent || std::memcmp(&c, &state.m_SentColor, sizeof c) != 0)
        tglSendColor(c);
}

inline void tglPushMulAlpha(float const& f)
{
    tMath::tVectorStack<tMath::tVector<float, 4>, 16>& stack = GGLState.m_ColorStack;
    tMath::tVector<float, 4> color = stack.entries[stack.topIndex];
    color.w *= f;
    stack.pushLoad(color);
    tglSendTopColor();
}

inline void tglPopColor4()
{
    GGLState.m_ColorStack.pop();
    tglSendTopColor();
}

inline void tglPopAlpha() { tglPopColor4(); }

}  // namespace GLPort
