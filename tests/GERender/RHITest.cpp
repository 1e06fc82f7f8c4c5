#include "GERender/RHI.h"

#include <gtest/gtest.h>

#include <GLES/gl.h>

#include "GERender/GLPort.h"
#include "TextureTestSupport.h"

namespace {

void modelView(float* out) { glGetFloatv(GL_MODELVIEW_MATRIX, out); }

GLint matrixMode()
{
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    return mode;
}

const float kTranslate10[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1};

} // namespace

TEST(RHI, WorldViewCannotBeSetAndTracksWorldTimesView)
{
    fixtures::glContext();
    RHI::Init();
    RHI::SetMatrix(RHI::MM_View, kTranslate10);
    EXPECT_EQ(GL_MODELVIEW, matrixMode());
    float gl[16], tracked[16];
    modelView(gl);
    EXPECT_FLOAT_EQ(10.0f, gl[12]);
    RHI::GetWorldViewMatrix(tracked);
    EXPECT_FLOAT_EQ(10.0f, tracked[12]);

    const float scale[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
    RHI::SetMatrix(RHI::MM_WorldView, scale);
    RHI::GetWorldViewMatrix(tracked);
    EXPECT_FLOAT_EQ(1.0f, tracked[0]);
    modelView(gl);
    EXPECT_FLOAT_EQ(1.0f, gl[0]);

    RHI::SetMatrix(RHI::MM_World, scale);
    RHI::GetWorldViewMatrix(tracked);
    EXPECT_FLOAT_EQ(2.0f, tracked[0]);
    EXPECT_FLOAT_EQ(10.0f, tracked[12]);

    RHI::SetMatrixIdentity(RHI::MM_World);
    modelView(gl);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(kTranslate10[i], gl[i]) << i;

    RHI::SetMatrix(RHI::MM_Projection, scale);
    EXPECT_EQ(GL_PROJECTION, matrixMode());
    Fixed fixed[16];
    RHI::GetMatrix(RHI::MM_Projection, fixed);
    EXPECT_EQ(2 * 4096, fixed[0].raw());
    RHI::Init();
}

TEST(RHI, TwoDModeMapsPixelsToTheScreenCorners)
{
    fixtures::glContext();
    RH_Set2DMode(0, 0, 480, 272);
    float projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    struct Case {
        float x, y, ndcX, ndcY;
    } cases[] = {{0, 0, -1, 1}, {480, 272, 1, -1}, {240, 136, 0, 0}};
    for (const Case& c : cases) {
        const float nx = projection[0] * c.x + projection[4] * c.y + projection[12];
        const float ny = projection[1] * c.x + projection[5] * c.y + projection[13];
        EXPECT_NEAR(c.ndcX, nx, 1e-4) << c.x << "," << c.y;
        EXPECT_NEAR(c.ndcY, ny, 1e-4) << c.x << "," << c.y;
    }
    EXPECT_EQ(GL_MODELVIEW, matrixMode());
    RHI::Viewport viewport{10, 20, 100, 50};
    RHI::SetViewport(&viewport);
    RHI::Viewport back{};
    RHI::GetViewport(&back);
    EXPECT_EQ(20, back.y);
    EXPECT_EQ(100, back.width);
}
