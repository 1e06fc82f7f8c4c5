// Display and GL context: a 480 x 272 OpenGL ES 1.1 context through EGL.
// Off the device it is an off-screen surface on Mesa's surfaceless platform;
// eglSwapBuffers presents it and the host reads the frame back.
//
// Applications that draw without GL get display handles: a picture of their
// own that SwapBuffers presents; the host saves the last presented picture
// when no GL context is current.
#pragma once
#include <EGL/egl.h>
#include <cstdint>

namespace Quorvel {
namespace Selk {

enum { kScreenWidth = 480, kScreenHeight = 272 };

typedef void* tDisplayHandle;

// What GetScreenStats reports of a screen: height first, then width.
struct tDisplayScreenStats {
    uint16_t height;
    uint16_t width;
    uint32_t pixelFormat;
    uint32_t pitch;
};

// Errors of the display calls; 0 is success.
enum { kDisplayInvalidHandle = 1, kDisplayInvalidScreen = 2 };

class CDisplayMPI {
public:
    CDisplayMPI() {}
    int GetScreenWidth() const { return kScreenWidth; }
    int GetScreenHeight() const { return kScreenHeight; }
    void EnableOpenGL(tDisplayHandle handle);
    void DisableOpenGL(tDisplayHandle handle);

    // Screen 0 is the only screen; its size is 480 x 272 unless the host was
    // told another (the GL surface keeps 480 x 272). Null for another screen.
    const tDisplayScreenStats* GetScreenStats(int screen) const;

    // A picture of height x width pixels (RGBA; the format value and the
    // buffer are the device's and are not used off it). Null when the size
    // is not 1 to 4096 on each side.
    tDisplayHandle CreateHandle(uint16_t height, uint16_t width, int pixelFormat, uint8_t* buffer);
    // Places the handle's picture on a screen at (x, y); the z-order value
    // is kept. 0 on success.
    int Register(tDisplayHandle handle, int16_t x, int16_t y, int zOrder, int screen);
    int UnRegister(tDisplayHandle handle, int screen);
    // Asks the screen to be drawn again; the rectangle is ignored off the device.
    int Invalidate(int screen, const void* rect);
    // Presents the handle's picture: it becomes what the screen shows.
    int SwapBuffers(tDisplayHandle handle, bool waitForVSync);
    int DestroyHandle(tDisplayHandle handle, int flags);

    // The pixels of a handle made here (RGBA rows, top row first, width * 4
    // bytes each), or null for a null or unknown handle.
    uint8_t* GetBuffer(tDisplayHandle handle, int* width = nullptr, int* height = nullptr) const;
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
