// An OpenGL ES 1.1 context on an off-screen 480 x 272 surface. The surfaceless
// platform needs no display server, so frames render the same everywhere.
#include "Selk/DisplayMPI.h"
#include "Selk/HostControl.h"

#include <EGL/eglext.h>
#include <GLES/gl.h>
#include <cstdio>
#include <dlfcn.h>

namespace Quorvel {
namespace Selk {

namespace {
EGLDisplay openDisplay()
{
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    EGLDisplay display = EGL_NO_DISPLAY;
    if (getPlatformDisplay)
        display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY)
        display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    return display;
}
} // namespace

void CDisplayMPI::EnableOpenGL(tDisplayHandle) {}
void CDisplayMPI::DisableOpenGL(tDisplayHandle) {}

SelkOpenGLConfig::SelkOpenGLConfig(int, int)
    : eglDisplay(EGL_NO_DISPLAY), eglSurface(EGL_NO_SURFACE), eglContext(EGL_NO_CONTEXT),
      hndlDisplay(nullptr)
{
    eglDisplay = openDisplay();
    EGLint major = 0, minor = 0;
    if (eglDisplay == EGL_NO_DISPLAY || !eglInitialize(eglDisplay, &major, &minor)) {
        fprintf(stderr, "SelkOpenGLConfig: no EGL display (0x%x)\n", eglGetError());
        return;
    }
    eglBindAPI(EGL_OPENGL_ES_API);

    const EGLint configAttribs[] = {
        EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
        EGL_RENDERABLE_TYPE, EGL_OPENGL_ES_BIT,
        EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
        EGL_DEPTH_SIZE, 16, EGL_STENCIL_SIZE, 8,
        EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(eglDisplay, configAttribs, &config, 1, &count) || count == 0) {
        fprintf(stderr, "SelkOpenGLConfig: no matching EGL configuration (0x%x)\n", eglGetError());
        return;
    }
    const EGLint surfaceAttribs[] = {EGL_WIDTH, kScreenWidth, EGL_HEIGHT, kScreenHeight, EGL_NONE};
    eglSurface = eglCreatePbufferSurface(eglDisplay, config, surfaceAttribs);
    const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
    EGLContext context = eglCreateContext(eglDisplay, config, EGL_NO_CONTEXT, contextAttribs);
    if (eglSurface == EGL_NO_SURFACE || context == EGL_NO_CONTEXT
        || !eglMakeCurrent(eglDisplay, eglSurface, eglSurface, context)) {
        fprintf(stderr, "SelkOpenGLConfig: cannot create the GL ES 1.1 context (0x%x)\n", eglGetError());
        if (context != EGL_NO_CONTEXT)
            eglDestroyContext(eglDisplay, context);
        return;
    }
    eglContext = context;
    hndlDisplay = eglDisplay;
}

SelkOpenGLConfig::~SelkOpenGLConfig()
{
    if (eglDisplay == EGL_NO_DISPLAY)
        return;
    eglMakeCurrent(eglDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (eglContext != EGL_NO_CONTEXT)
        eglDestroyContext(eglDisplay, eglContext);
    if (eglSurface != EGL_NO_SURFACE)
        eglDestroySurface(eglDisplay, eglSurface);
    // The display stays initialised: EGL keeps one per process and the next
    // configuration reuses it.
}

} // namespace Selk
} // namespace Quorvel

// The device presents the frame at each swap. On an off-screen surface Mesa's
// swap presents nothing, so the commands of frame after frame would pile up
// unflushed (and the driver's time and memory with them): the stand-in
// finishes the frame at the swap, as the device does. Titles call
// eglSwapBuffers itself, so this definition stands in front of the EGL
// library's, which it calls.
extern "C" EGLBoolean eglSwapBuffers(EGLDisplay display, EGLSurface surface)
{
    static const auto next = reinterpret_cast<EGLBoolean (*)(EGLDisplay, EGLSurface)>(
        dlsym(RTLD_NEXT, "eglSwapBuffers"));
    if (!next)
        return EGL_FALSE;
    const EGLBoolean swapped = next(display, surface);
    if (swapped)
        glFinish();
    return swapped;
}

namespace {
bool gColourOff = false; // Host::ColourPixels(false): draws colour nothing
} // namespace

void Quorvel::Selk::Host::ColourPixels(bool on)
{
    gColourOff = !on;
    if (eglGetCurrentContext() == EGL_NO_CONTEXT)
        return;
    if (on) {
        glDisable(GL_SCISSOR_TEST);
    } else {
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 0, 0);
    }
}

// While draws colour nothing, a clear still reaches every pixel: a frame that
// is saved may show what an earlier clear left where it draws nothing itself.
extern "C" void glClear(GLbitfield mask)
{
    static const auto next = reinterpret_cast<void (*)(GLbitfield)>(dlsym(RTLD_NEXT, "glClear"));
    if (!next)
        return;
    if (!gColourOff) {
        next(mask);
        return;
    }
    glDisable(GL_SCISSOR_TEST);
    next(mask);
    glEnable(GL_SCISSOR_TEST);
}
