// A GL ES 1.1 context shared by the drawing tests of one process, set up for
// 2D pixel coordinates of the 480 x 272 screen, and pixel reads with the
// origin at the top left.
#pragma once

#include <EGL/egl.h>
#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <Selk/DisplayMPI.h>

#include <cstdint>

#include "GERender/GLPort.h"

namespace gltest {

struct Rgba {
    uint8_t r, g, b, a;
    bool operator==(Rgba const& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(Rgba const& o) const { return !(*this == o); }
};

inline std::ostream& operator<<(std::ostream& os, Rgba const& c)
{
    return os << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}

class GLFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One context for the process: singletons keep their buffer objects
        // from test to test; other suites may have switched contexts since.
        static Quorvel::Selk::SelkOpenGLConfig* config = new Quorvel::Selk::SelkOpenGLConfig(4, 12);
        ASSERT_TRUE(config->IsValid());
        eglMakeCurrent(config->eglDisplay, config->eglSurface, config->eglSurface, config->eglContext);
        RH_Set2DMode(0, 0, 480, 272);
        glDisable(GL_ALPHA_TEST);
        glClearColor(0, 0, 0, 1);
        RH_ClearScreen();
        glColor4x(0x10000, 0x10000, 0x10000, 0x10000);
    }

    // Pixel (x, y) counted from the top left.
    static Rgba pixel(int x, int y)
    {
        Rgba c{};
        glReadPixels(x, 271 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &c);
        return c;
    }

    // A texture from RGBA bytes, nearest filtering, clamped.
    static GLuint makeTexture(int width, int height, uint8_t const* rgba)
    {
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        return name;
    }
};

constexpr Rgba kBlack{0, 0, 0, 255};
constexpr Rgba kWhite{255, 255, 255, 255};
constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};

}  // namespace gltest
