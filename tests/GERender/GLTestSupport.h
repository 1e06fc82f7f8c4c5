// A GL ES 1.1 context shared by the drawing tests of one process, set up for
// 2D pixel coordinates of the 480 x 272 screen, and pixel reads with the
// origin at the top left.
#pragma once

#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <cstdint>

#include "GERender/GLDynamicRender.h"
#include "GERender/GLPort.h"
#include "GERender/Render2D.h"
#include "TextureTestSupport.h"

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

// Makes the process's shared context current, set up for 2D drawing on a
// black screen in opaque white whatever earlier tests left: the whole screen,
// vertex colours modulating the texture.
inline void makeCurrent()
{
    ASSERT_TRUE(fixtures::glContext().IsValid());
    glViewport(0, 0, 480, 272);
    RH_Set2DMode(0, 0, 480, 272);
    glDisable(GL_ALPHA_TEST);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glClearColor(0, 0, 0, 1);
    RH_ClearScreen();
    glColor4x(0x10000, 0x10000, 0x10000, 0x10000);
    GLPort::tglForgetColor();
}

// Pixel (x, y) counted from the top left.
inline Rgba pixel(int x, int y)
{
    Rgba c{};
    glReadPixels(x, 271 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &c);
    return c;
}

// The primitive batcher's arrays and buffer objects, once per process.
inline void initDynamicRender()
{
    static bool initialised = false;
    if (!initialised) {
        GLDynamicRender::instance().Init();
        initialised = true;
    }
}

class GLFixture : public ::testing::Test {
protected:
    void SetUp() override { makeCurrent(); }

    static Rgba pixel(int x, int y) { return gltest::pixel(x, y); }
};

// One quad of ready vertices over the whole texture, as text drawing writes
// it, into the open batch.
inline void writtenQuad(float x0, float y0, float x1, float y1)
{
    float const corners[4][4] = {{x0, y0, 0, 0}, {x0, y1, 0, 1}, {x1, y1, 1, 1}, {x1, y0, 1, 0}};
    int32_t positions[8], coords[8];
    for (int i = 0; i < 4; ++i) {
        positions[2 * i] = GLPort::tglFloatToFixed(corners[i][0]);
        positions[2 * i + 1] = GLPort::tglFloatToFixed(corners[i][1]);
        coords[2 * i] = GLPort::tglFloatToFixed(corners[i][2]);
        coords[2 * i + 1] = GLPort::tglFloatToFixed(corners[i][3]);
    }
    Render2D::instance().writeQuads(positions, coords, nullptr, 1);
}

constexpr Rgba kBlack{0, 0, 0, 255};
constexpr Rgba kWhite{255, 255, 255, 255};
constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};

}  // namespace gltest
