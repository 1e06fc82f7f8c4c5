#include "GERender/GLDynamicRender.h"

#include <vector>

#include "GLTestSupport.h"

using gltest::kBlack;
using gltest::kRed;
using gltest::kWhite;

namespace {

class GLDynamicRenderTest : public gltest::GLFixture {
protected:
    void SetUp() override
    {
        GLFixture::SetUp();
        // Freed again after each test, so that the render system's own start
        // in a later test finds the batcher without arrays.
        GLDynamicRender::instance().Init();
        glDisable(GL_TEXTURE_2D);
    }

    void TearDown() override { GLDynamicRender::instance().ShutDown(); }

    // Positions only, in the current colour.
    static void draw(unsigned primitive, std::vector<float> const& xy)
    {
        GLDynamicRender& render = GLDynamicRender::instance();
        ASSERT_EQ(render.Begin(primitive, GLDynamicRender::kFormatPosition2D), 1);
        for (size_t i = 0; i + 1 < xy.size(); i += 2) {
            int32_t const p[2] = {GLPort::tglFloatToFixed(xy[i]), GLPort::tglFloatToFixed(xy[i + 1])};
            GLDynamicRender::VertexRef const v{p, nullptr, nullptr, nullptr, nullptr, nullptr};
            render.Transmit(&v);
        }
        render.End();
    }
};

TEST_F(GLDynamicRenderTest, SecondStartReleasesTheFirstAndStillDraws)
{
    // The fixture started the batcher; a second start (as the render
    // system's own) must not leak the first one's arrays (the leak check of
    // the test run sees them).
    GLDynamicRender::instance().Init();
    draw(GL_TRIANGLE_STRIP, {0, 0, 0, 8, 8, 0, 8, 8});
    EXPECT_EQ(kWhite, pixel(2, 2));
}

TEST_F(GLDynamicRenderTest, LineStripContinuesAcrossBatches)
{
    // 300 vertices one pixel apart: batches of 128, 128 and 46 through the
    // ring; a missing join leaves a dark pixel.
    std::vector<float> xy;
    for (int i = 0; i < 300; ++i) {
        xy.push_back(10.5f + float(i));
        xy.push_back(20.5f);
    }
    draw(GL_LINE_STRIP, xy);
    for (int x = 11; x < 309; ++x)
        ASSERT_EQ(pixel(x, 20), kWhite) << "x " << x;
    EXPECT_EQ(pixel(11, 21), kBlack);
}

TEST_F(GLDynamicRenderTest, StripsAndFansLoseNoTriangleAcrossBatches)
{
    // A band of 200 strip vertices, two pixels per step.
    std::vector<float> strip;
    for (int i = 0; i < 200; ++i) {
        strip.push_back(10.0f + float(i / 2 * 2));
        strip.push_back(i % 2 ? 40.0f : 30.0f);
    }
    draw(GL_TRIANGLE_STRIP, strip);
    for (int x = 10; x < 208; ++x)
        ASSERT_EQ(pixel(x, 35), kWhite) << "strip x " << x;
    EXPECT_EQ(pixel(209, 35), kBlack);

    // A fan of 300 vertices around a centre; every slice must come out.
    std::vector<float> fan = {100.0f, 200.0f};
    for (int i = 0; i < 299; ++i) {
        fan.push_back(10.0f + float(i));
        fan.push_back(150.0f);
    }
    draw(GL_TRIANGLE_FAN, fan);
    for (int x = 20; x < 285; ++x)
        ASSERT_EQ(pixel(x, 155), kWhite) << "fan x " << x;
}

TEST_F(GLDynamicRenderTest, LinesAfterATriangleListPairTheirVertices)
{
    draw(GL_TRIANGLES, {0, 0, 1, 0, 0, 1});
    // 100 separate two-pixel lines with two-pixel gaps; a line drawn from
    // one line's end to the next one's start would light a gap.
    std::vector<float> xy;
    for (int k = 0; k < 100; ++k) {
        float const x = 10.0f + float(4 * k);
        xy.insert(xy.end(), {x, 60.5f, x + 2.0f, 60.5f});
    }
    draw(GL_LINES, xy);
    for (int k = 0; k < 100; ++k) {
        int const x = 10 + 4 * k;
        ASSERT_EQ(pixel(x, 60), kWhite) << "line " << k;
        ASSERT_EQ(pixel(x + 1, 60), kWhite) << "line " << k;
        ASSERT_EQ(pixel(x + 2, 60), kBlack) << "gap after line " << k;
        ASSERT_EQ(pixel(x + 3, 60), kBlack) << "gap after line " << k;
    }
}

TEST_F(GLDynamicRenderTest, RectangleIsAnOutlineAndTexturingIsLeftOn)
{
    GLDynamicRender::instance().DrawRectangle(10.5f, 100.5f, 30.5f, 120.5f, {1.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_EQ(pixel(20, 100), kRed);
    EXPECT_EQ(pixel(30, 110), kRed);
    EXPECT_EQ(pixel(20, 120), kRed);
    EXPECT_EQ(pixel(10, 110), kRed);
    EXPECT_EQ(pixel(20, 110), kBlack);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));

    glDisable(GL_TEXTURE_2D);
    GLDynamicRender::instance().DrawLine(50.5f, 130.5f, 60.5f, 130.5f, {1.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_EQ(pixel(55, 130), kRed);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
}

TEST_F(GLDynamicRenderTest, BeginNeedsAPositionAndNoOpenPrimitive)
{
    GLDynamicRender& render = GLDynamicRender::instance();
    EXPECT_EQ(render.Begin(GL_TRIANGLES, GLDynamicRender::kFormatColorByte), 0);
    ASSERT_EQ(render.Begin(GL_LINES, GLDynamicRender::kFormatPosition2D), 1);
    EXPECT_EQ(render.Begin(GL_LINES, GLDynamicRender::kFormatPosition2D), 0);
    // A single vertex of a line list is not drawn, but the arrays go off.
    int32_t const p[2] = {0, 0};
    GLDynamicRender::VertexRef const v{p, nullptr, nullptr, nullptr, nullptr, nullptr};
    render.Transmit(&v);
    render.End();
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_EQ(render.Begin(GL_POINTS, GLDynamicRender::kFormatPosition3D), 1);
    render.End();
    // Without its arrays (before Init, after ShutDown) nothing opens, and a
    // vertex handed over anyway is not written.
    render.ShutDown();
    EXPECT_EQ(render.Begin(GL_LINES, GLDynamicRender::kFormatPosition2D), 0);
    render.Transmit(&v);
    render.Transmit(&v);
    render.Init();
    EXPECT_EQ(render.Begin(GL_LINES, GLDynamicRender::kFormatPosition2D), 1);
    render.End();
}

TEST_F(GLDynamicRenderTest, PrimitiveCounts)
{
    struct Case {
        unsigned primitive, vertices, primitives, minimum;
    } const cases[] = {
        {GL_POINTS, 5, 5, 1},         {GL_LINES, 5, 2, 2},          {GL_LINE_STRIP, 5, 4, 2},
        {GL_LINE_LOOP, 5, 0, 0},      {GL_TRIANGLES, 7, 2, 3},      {GL_TRIANGLE_STRIP, 5, 3, 3},
        {GL_TRIANGLE_FAN, 5, 3, 3},   {7, 5, 0, 0},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(GLDynamicRender::GetPrimitiveNum(c.primitive, c.vertices), c.primitives) << c.primitive;
        EXPECT_EQ(GLDynamicRender::GetMinRequireNum(c.primitive), c.minimum) << c.primitive;
    }
}

}  // namespace
