// A GL ES 1.1 and EGL stand-in that draws nothing: the frame bench loads it
// in place of the driver's libraries, so that a frame's CPU time is the
// engine's own. Names, handles and the few queries the engine reads back
// answer as a 480 x 272 context would; every other call does nothing.
#include <cstddef>
#include <cstring>

extern "C" {

// Exports the GL and EGL entry points under plain C symbol names and gives each a fixed or minimal
// answer. What persists between calls is the counter behind texture and buffer names, the set of
// enabled capabilities and the current context. glEnable and glDisable keep the set that
// glIsEnabled searches, while eglMakeCurrent and eglDestroyContext keep the pointer that
// eglGetCurrentContext returns. No call depends on an earlier one having been made:
// eglCreateContext succeeds without eglInitialize.
typedef unsigned int GLenum;
typedef unsigned int GLuint;
typedef int GLint;
typedef int GLsizei;
typedef float GLfloat;
typedef unsigned char GLboolean;
typedef void* EGLDisplay;
typedef void* EGLConfig;
typedef void* EGLContext;
typedef void* EGLSurface;
typedef int EGLint;
typedef unsigned int EGLBoolean;
typedef unsigned int EGLenum;

// C linkage leaves parameter types out of the symbol, so an empty parameter list still links with
// callers that pass arguments. A function that returns a value or fills a caller's buffer has to
// be written out instead. The GL headers cannot be included here, because their prototypes would
// conflict with these definitions.
#define STUB(name) \
    void name(void) {}

// GL calls whose effect the engine never reads back.
STUB(glAlphaFunc)
STUB(glBindBuffer)
STUB(glBindTexture)
STUB(glBlendFunc)
STUB(glBufferData)
STUB(glBufferSubData)
STUB(glClear)
STUB(glClearColor)
STUB(glClearDepthx)
STUB(glColor4x)
STUB(glColorPointer)
STUB(glCompressedTexImage2D)
STUB(glDeleteBuffers)
STUB(glDeleteTextures)
STUB(glDisableClientState)
STUB(glDrawArrays)
STUB(glDrawElements)
STUB(glEnableClientState)
STUB(glFinish)
STUB(glFlush)
STUB(glLoadIdentity)
STUB(glLoadMatrixf)
STUB(glMultMatrixf)
STUB(glMatrixMode)
STUB(glNormalPointer)
STUB(glOrthof)
STUB(glOrthox)
STUB(glPixelStorei)
STUB(glPopMatrix)
STUB(glPushMatrix)
STUB(glRotatef)
STUB(glRotatex)
STUB(glScalef)
STUB(glShadeModel)
STUB(glTexCoordPointer)
STUB(glTexEnvf)
STUB(glTexEnvi)
STUB(glTexEnvx)
STUB(glTexImage2D)
STUB(glTexParameterf)
STUB(glTexParameteri)
STUB(glTexParameterx)
STUB(glTexSubImage2D)
STUB(glTranslatef)
STUB(glVertexPointer)
STUB(glViewport)
STUB(glColor4f)
STUB(glColor4ub)
STUB(glDepthFunc)
STUB(glDepthMask)
STUB(glLineWidth)
STUB(glLineWidthx)
STUB(glScissor)
STUB(glStencilFunc)
STUB(glStencilOp)
STUB(glColorMask)
STUB(glHint)
STUB(glCullFace)
STUB(glFrontFace)
STUB(glActiveTexture)
STUB(glClientActiveTexture)
STUB(glPointSize)

typedef int GLfixed;

// Calls the engine makes through function pointers, with their own types: a
// sanitizer checks the type of such a call.
void glLoadMatrixx(const GLfixed* m) { (void)m; }
void glMultMatrixx(const GLfixed* m) { (void)m; }
void glTranslatex(GLfixed x, GLfixed y, GLfixed z)
{
    (void)x;
    (void)y;
    (void)z;
}
void glScalex(GLfixed x, GLfixed y, GLfixed z)
{
    (void)x;
    (void)y;
    (void)z;
}

// Shared by textures and buffers and never wound back, since the delete calls are stubs. Names
// start at 1 because GL reserves 0 for no object.
static GLuint names = 0;

void glGenTextures(GLsizei n, GLuint* out)
{
    // On a first call n = 3 writes 1, 2, 3, and the next buffer gets 4. Zero or a negative n
    // writes nothing.
    for (GLsizei i = 0; i < n; ++i)
        out[i] = ++names;
}

void glGenBuffers(GLsizei n, GLuint* out) { glGenTextures(n, out); }

GLenum glGetError(void) { return 0; }

// The capabilities switched on, for glIsEnabled.
static GLenum enabled[64];
// The first enabledCount entries are the live ones, without duplicates or any particular order.
static int enabledCount = 0;

void glEnable(GLenum cap)
{
    // A second entry for the same capability would survive glDisable, which removes just one.
    for (int i = 0; i < enabledCount; ++i)
        if (enabled[i] == cap)
            return;
    if (enabledCount < 64)
        enabled[enabledCount++] = cap;
}

void glDisable(GLenum cap)
{
    for (int i = 0; i < enabledCount; ++i)
        if (enabled[i] == cap) {
            // The last entry fills the gap: disabling A in A, B, C leaves C, B.
            enabled[i] = enabled[--enabledCount];
            return;
        }
}

GLboolean glIsEnabled(GLenum cap)
{
    for (int i = 0; i < enabledCount; ++i)
        if (enabled[i] == cap)
            return 1;
    return 0;
}

void glGetIntegerv(GLenum name, GLint* out)
{
    // Fixed values: glViewport is a stub, so a viewport set earlier does not show here.
    if (name == 0x0BA2) { // GL_VIEWPORT
        out[0] = 0;
        out[1] = 0;
        out[2] = 480;
        out[3] = 272;
    } else if (name == 0x0D33) { // GL_MAX_TEXTURE_SIZE
        out[0] = 2048;
    } else {
        out[0] = 0;
    }
}

// Writes 16 floats whatever the name, so out needs room for a whole matrix. The diagonal is at
// indexes 0, 5, 10 and 15.
void glGetFloatv(GLenum name, GLfloat* out)
{
    (void)name;
    // Matrices read back as the identity.
    for (int i = 0; i < 16; ++i)
        out[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

void glGetTexEnvxv(GLenum target, GLenum name, GLint* out)
{
    (void)target;
    (void)name;
    out[0] = 0;
}

void glGetTexParameteriv(GLenum target, GLenum name, GLint* out)
{
    (void)target;
    (void)name;
    out[0] = 0;
}

void glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels)
{
    (void)x;
    (void)y;
    (void)format;
    (void)type;
    // Four bytes a pixel whatever the format and type: 480 x 272 clears 522,240 bytes.
    memset(pixels, 0, size_t(width) * size_t(height) * 4);
}

const unsigned char* glGetString(GLenum name)
{
    (void)name;
    return reinterpret_cast<const unsigned char*>("");
}

// EGL: one display, one configuration, one surface and one context.
static EGLContext current = nullptr;

EGLDisplay eglGetDisplay(void* native)
{
    (void)native;
    // The handle is never dereferenced here; it only has to differ from null, which means no
    // display.
    return reinterpret_cast<EGLDisplay>(1);
}

EGLBoolean eglInitialize(EGLDisplay display, EGLint* major, EGLint* minor)
{
    (void)display;
    if (major)
        *major = 1;
    if (minor)
        *minor = 4;
    return 1;
}

EGLBoolean eglTerminate(EGLDisplay display)
{
    (void)display;
    return 1;
}

EGLBoolean eglBindAPI(EGLenum api)
{
    (void)api;
    return 1;
}

EGLBoolean eglChooseConfig(EGLDisplay display, const EGLint* attributes, EGLConfig* configs, EGLint size,
                           EGLint* count)
{
    (void)display;
    (void)attributes;
    // A null configs asks only for the number available, so count is filled in separately.
    if (configs && size > 0)
        configs[0] = reinterpret_cast<EGLConfig>(1);
    if (count)
        *count = 1;
    return 1;
}

EGLSurface eglCreatePbufferSurface(EGLDisplay display, EGLConfig config, const EGLint* attributes)
{
    (void)display;
    (void)config;
    (void)attributes;
    return reinterpret_cast<EGLSurface>(1);
}

EGLContext eglCreateContext(EGLDisplay display, EGLConfig config, EGLContext share, const EGLint* attributes)
{
    (void)display;
    (void)config;
    (void)share;
    (void)attributes;
    return reinterpret_cast<EGLContext>(1);
}

EGLBoolean eglMakeCurrent(EGLDisplay display, EGLSurface draw, EGLSurface read, EGLContext context)
{
    (void)display;
    (void)draw;
    (void)read;
    // A null context releases the current one. The frame saving in host/Host.cpp tests this value
    // to choose between GL's pixels and the presented picture.
    current = context;
    return 1;
}

EGLContext eglGetCurrentContext(void) { return current; }

EGLBoolean eglDestroyContext(EGLDisplay display, EGLContext context)
{
    (void)display;
    // Every created context has the same handle, so destroying one clears whichever is current.
    if (current == context)
        current = nullptr;
    return 1;
}

EGLBoolean eglDestroySurface(EGLDisplay display, EGLSurface surface)
{
    (void)display;
    (void)surface;
    return 1;
}

// Returns at once, without waiting for a display refresh, so it does not pace the frames.
EGLBoolean eglSwapBuffers(EGLDisplay display, EGLSurface surface)
{
    (void)display;
    (void)surface;
    return 1;
}

EGLint eglGetError(void) { return 0x3000; } // EGL_SUCCESS

void* eglGetProcAddress(const char* name)
{
    (void)name;
    // Null reports the function as unavailable, so callers must test the result before calling
    // through it.
    return nullptr;
}

const char* eglQueryString(EGLDisplay display, EGLint name)
{
    (void)display;
    (void)name;
    return "";
}

}  // extern "C"
