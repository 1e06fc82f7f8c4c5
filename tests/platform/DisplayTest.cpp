#include "Selk/DisplayMPI.h"

#include <gtest/gtest.h>

#include <GLES/gl.h>
#include <dlfcn.h>
#include <string>

namespace {

// The swap a title calls is the display stand-in's, which finishes the frame
// before it returns, and it still swaps.
TEST(Display, TheSwapTitlesCallIsTheStandInsAndStillSwaps)
{
    Dl_info info = {};
    void* swap = reinterpret_cast<void*>(&eglSwapBuffers);
    ASSERT_NE(0, dladdr(swap, &info));
    ASSERT_NE(nullptr, info.dli_fname);
    EXPECT_NE(std::string::npos, std::string(info.dli_fname).find("libselk")) << info.dli_fname;

    Quorvel::Selk::SelkOpenGLConfig gl;
    if (!gl.IsValid())
        GTEST_SKIP() << "no GL context on this machine";
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(EGL_TRUE, eglSwapBuffers(gl.eglDisplay, gl.eglSurface));
    EXPECT_EQ(EGL_FALSE, eglSwapBuffers(EGL_NO_DISPLAY, EGL_NO_SURFACE)) << "a failed swap is reported";
    unsigned char pixel[4] = {};
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(255, pixel[0]);
}

} // namespace
