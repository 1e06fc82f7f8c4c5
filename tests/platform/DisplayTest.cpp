#include "Selk/DisplayMPI.h"
#include "Selk/HostControl.h"

#include <gtest/gtest.h>

#include <GLES/gl.h>
#include <dlfcn.h>
#include <string>

namespace {

// The function a title calls by that name is the stand-in's, in libselk.
void expectTheStandIns(void* function)
{
    Dl_info info = {};
    ASSERT_NE(0, dladdr(function, &info));
    ASSERT_NE(nullptr, info.dli_fname);
    EXPECT_NE(std::string::npos, std::string(info.dli_fname).find("libselk")) << info.dli_fname;
}

// The swap a title calls is the display stand-in's, which finishes the frame
// before it returns, and it still swaps.
TEST(Display, TheSwapTitlesCallIsTheStandInsAndStillSwaps)
{
    expectTheStandIns(reinterpret_cast<void*>(&eglSwapBuffers));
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

// The colour of the surface's middle pixel, once the frame is finished.
struct Pixel {
    unsigned char r, g, b;
};
Pixel middle(Quorvel::Selk::SelkOpenGLConfig& gl)
{
    eglSwapBuffers(gl.eglDisplay, gl.eglSurface);
    unsigned char pixel[4] = {};
    glReadPixels(240, 136, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    return {pixel[0], pixel[1], pixel[2]};
}

void drawGreenScreen()
{
    static const GLfloat corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, corners);
    glColor4f(0, 1, 0, 1);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

// With colour off a draw colours nothing, and the draw's errors are still the
// driver's to report; a clear still reaches every pixel, the clear the title
// calls being the stand-in's; with colour on again, draws colour as before.
TEST(Display, WithColourOffDrawsColourNothingAndClearsStillClear)
{
    using Quorvel::Selk::Host::ColourPixels;
    expectTheStandIns(reinterpret_cast<void*>(&glClear));
    Quorvel::Selk::SelkOpenGLConfig gl;
    if (!gl.IsValid())
        GTEST_SKIP() << "no GL context on this machine";
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    ColourPixels(false);
    drawGreenScreen();
    Pixel p = middle(gl);
    EXPECT_EQ(255, p.r) << "a draw with colour off coloured the screen";
    EXPECT_EQ(0, p.g);
    glDrawArrays(GL_TRIANGLES, 0, -1);
    EXPECT_EQ(GLenum(GL_INVALID_VALUE), glGetError()) << "the driver still checks what it is handed";

    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    p = middle(gl);
    EXPECT_EQ(0, p.r) << "a clear with colour off left the screen as it was";
    EXPECT_EQ(255, p.b);
    drawGreenScreen();
    p = middle(gl);
    EXPECT_EQ(0, p.g) << "a draw after a clear, colour still off, coloured the screen";

    ColourPixels(true);
    drawGreenScreen();
    p = middle(gl);
    EXPECT_EQ(255, p.g) << "with colour on again a draw coloured nothing";
    EXPECT_EQ(0, p.b);
}

} // namespace
