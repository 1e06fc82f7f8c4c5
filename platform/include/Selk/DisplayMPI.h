// Display and GL context: a 480 x 272 OpenGL ES 1.1 context through EGL.
// Off the device it is an off-screen surface on Mesa's surfaceless platform;
// eglSwapBuffers presents it and the host reads the frame back.
#pragma once
#include <EGL/egl.h>

namespace Quorvel {
namespace Selk {

enum { kScreenWidth = 480, kScreenHeight = 272 };

typedef void* tDisplayHandle;

class CDisplayMPI {
public:
    CDisplayMPI() {}
    int GetScreenWidth() const { return kScreenWidth; }
    int GetScreenHeight() const { return kScreenHeight; }
    void EnableOpenGL(tDisplayHandle handle);
    void DisableOpenGL(tDisplayHandle handle);
};

class SelkOpenGLConfig {
public:
    // The two arguments are the device's memory settings; they do not change
    // the context off the device.
    SelkOpenGLConfig(int arg1 = 4, int arg2 = 12);
    ~SelkOpenGLConfig();

    bool IsValid() const { return eglContext != EGL_NO_CONTEXT; }

    EGLDisplay eglDisplay;
    EGLSurface eglSurface;
    EGLContext eglContext;
    tDisplayHandle hndlDisplay;
};

} // namespace Selk
} // namespace Quorvel
