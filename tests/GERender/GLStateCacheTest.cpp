// The GL state the renderer keeps instead of sending again: the colour last
// sent by the colour stack. Each case changes GL's colour behind the stack's
// back as the path it names may, then checks that the stack sends its colour
// again after that path.
#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "GERender/GLDynamicRender.h"
#include "GERender/GLPort.h"
#include "GERender/GLTexture.h"
#include "GERender/Render2D.h"
#include "GLTestSupport.h"

namespace {

GLfixed currentAlpha()
{
    GLfixed c[4] = {};
    glGetFixedv(GL_CURRENT_COLOR, c);
    return c[3];
}

// A colour-array draw of each batcher, one quad in opaque white vertices.
void render2DColourDraw()
{
    static GLTexture texture;
    static bool loaded = false;
    if (!loaded) {
        const uint8_t argb[4] = {255, 255, 255, 255};
        ASSERT_EQ(texture.Load(argb, 1, 1, 32, "white"), 0);
        loaded = true;
    }
    Render2D& r = Render2D::instance();
    r.begin(Render2D::kModePosition | Render2D::kModeTexCoord | Render2D::kModeColor);
    r.swapTexture(&texture, 0, 0.0f);
    const int32_t positions[8] = {0, 0, 0x10000, 0, 0x10000, 0x10000, 0, 0x10000};
    const int32_t coords[8] = {};
    const uint8_t colours[16] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    r.writeQuads(positions, coords, colours, 1);
    r.end();
}

void dynamicColourDraw()
{
    gltest::initDynamicRender();
    GLDynamicRender& render = GLDynamicRender::instance();
    ASSERT_EQ(render.Begin(GL_TRIANGLES, GLDynamicRender::kFormatPosition2D | GLDynamicRender::kFormatColorByte), 1);
    const uint8_t rgba[4] = {255, 255, 255, 255};
    for (int i = 0; i < 3; ++i) {
        const int32_t p[2] = {i * 0x10000, (i & 1) * 0x10000};
        const GLDynamicRender::VertexRef v{p, nullptr, nullptr, nullptr, nullptr, rgba};
        render.Transmit(&v);
    }
    render.End();
}

class GLColourCache : public gltest::GLFixture {
protected:
    void SetUp() override
    {
        GLFixture::SetUp();
        GLPort::GGLState.m_ColorStack = GLPort::GLStateBlock().m_ColorStack;
    }
    void TearDown() override
    {
        while (GLPort::GGLState.m_ColorStack.topIndex > 0)
            GLPort::tglPopColor4();
    }
};

TEST_F(GLColourCache, AnUnchangedTopColourIsSentAgainAfterEveryPathThatMayChangeGLsColour)
{
    struct Case {
        const char* path;
        std::function<void()> run;
    };
    const std::vector<Case> cases = {
        {"the frame's 2D set-up", [] { RH_Set2DMode(0, 0, 480, 272); }},
        {"a colour-array draw of the quad batcher", render2DColourDraw},
        {"a colour-array draw of the primitive batcher", dynamicColourDraw},
        {"code that set the colour itself and says so", [] { GLPort::tglForgetColor(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        GLPort::tglPushMulAlpha(0.5f);
        ASSERT_EQ(currentAlpha(), 0x8000);
        GLPort::tglPushMulAlpha(1.0f);  // the same colour: nothing to send
        // GL's colour changed behind the stack, as the path may leave it (a
        // colour array's draw leaves it undefined; another module's drawing
        // sets its own), then the path itself.
        glColor4x(0x10000, 0, 0, 0x4000);
        c.run();
        GLPort::tglPopColor4();  // back to alpha 0.5: sent again
        EXPECT_EQ(currentAlpha(), 0x8000);
        GLPort::tglPopColor4();
        EXPECT_EQ(currentAlpha(), 0x10000);
    }
}

TEST_F(GLColourCache, AColourChangedWithoutAPathThatForgetsItIsNotSentAgain)
{
    // The skip is real: the stack believes GL holds its colour until told
    // otherwise (the reason every path above forgets it).
    GLPort::tglPushMulAlpha(0.5f);
    glColor4x(0x10000, 0x10000, 0x10000, 0x4000);
    GLPort::tglPushMulAlpha(1.0f);
    EXPECT_EQ(currentAlpha(), 0x4000);
    GLPort::tglPopColor4();
    GLPort::tglForgetColor();
    GLPort::tglPushMulAlpha(1.0f);
    EXPECT_EQ(currentAlpha(), 0x8000);
    GLPort::tglPopColor4();
    GLPort::tglPopColor4();
}

TEST_F(GLColourCache, EachDifferingChannelIsSentRoundedAsTglFloatToFixed)
{
    const float colours[][4] = {{0.25f, 1, 1, 1}, {0.25f, 0.5f, 1, 1}, {0.25f, 0.5f, 0.75f, 1},
                                {0.25f, 0.5f, 0.75f, 0.125f}, {-0.0f, 0.5f, 0.75f, 0.125f},
                                {1.0f / 3, 0.1f, 0.7f, 2.0f / 3}, {0.99999f, 1e-6f, 0.5f / 65536, 1.5f / 65536}};
    for (const auto& rgba : colours) {
        GLPort::tglPushColor4(rgba);
        GLfixed c[4] = {};
        glGetFixedv(GL_CURRENT_COLOR, c);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(c[i], GLPort::tglFloatToFixed(rgba[i])) << i;
    }
    for (size_t i = 0; i < sizeof colours / sizeof colours[0]; ++i)
        GLPort::tglPopColor4();
    EXPECT_EQ(currentAlpha(), 0x10000);
}

// The texture binding the renderer keeps: a batch drawn with another texture
// binds it behind a texture's own bind, and that texture's next bind must
// reach GL again.
TEST_F(GLColourCache, ATextureBoundAgainAfterABatchDrewAnotherReachesGL)
{
    GLTexture first, second;
    const uint8_t argb[4] = {255, 255, 255, 255};
    ASSERT_EQ(first.Load(argb, 1, 1, 32, "first"), 0);
    ASSERT_EQ(second.Load(argb, 1, 1, 32, "second"), 0);
    const auto bound = [] {
        GLint name = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
        return GLuint(name);
    };
    GLPort::tglBindTexture(first.GetID(), GL_TEXTURE_2D);
    ASSERT_EQ(bound(), first.GetID());

    Render2D& r = Render2D::instance();
    r.begin(Render2D::kModePosition | Render2D::kModeTexCoord);
    r.swapTexture(&second, 0, 0.0f);
    const int32_t positions[8] = {0, 0, 0x10000, 0, 0x10000, 0x10000, 0, 0x10000};
    const int32_t coords[8] = {};
    r.writeQuads(positions, coords, nullptr, 1);
    r.end();
    ASSERT_EQ(bound(), second.GetID());

    GLPort::tglBindTexture(first.GetID(), GL_TEXTURE_2D);
    EXPECT_EQ(bound(), first.GetID());
}

}  // namespace
