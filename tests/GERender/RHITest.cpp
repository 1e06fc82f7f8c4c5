#include "GERender/RHI.h"

#include <gtest/gtest.h>

#include <GLES/gl.h>

#include <cstring>
#include <limits>

#include "GERender/GLPort.h"
#include "GERender/GLTexture.h"
#include "GERender/Render2D.h"
#include "TextureTestSupport.h"

namespace {

void modelView(float* out) { glGetFloatv(GL_MODELVIEW_MATRIX, out); }

GLint matrixMode()
{
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    return mode;
}

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
const float kTranslate10[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1};

// The tracked world-view matrix is exactly the product of world and view;
// returns it.
tMath::tMatrix<float, 4, 4> expectTrackedProduct()
{
    tMath::tMatrix<float, 4, 4> world, view, expected, tracked;
    RHI::GetMatrix(RHI::MM_World, world.data());
    RHI::GetMatrix(RHI::MM_View, view.data());
    tMath::tMatrixMultiply(expected, world, view);
    RHI::GetWorldViewMatrix(tracked.data());
    EXPECT_EQ(0, std::memcmp(expected.data(), tracked.data(), sizeof expected));
    return expected;
}

void setViewInFixed(const float* m)
{
    Fixed fixed[16];
    for (int i = 0; i < 16; ++i)
        fixed[i] = Fixed(m[i]);
    RHI::SetMatrix(RHI::MM_View, fixed);
}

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

TEST(RHI, TheSameMatrixAgainKeepsAProductOnlyWhileItIsOne)
{
    // The world-view matrix stays the product of world and view when one of
    // them is set to what it already holds, also after either was reset to
    // the identity (which copies the other instead of multiplying: an
    // infinite element shows the difference).
    fixtures::glContext();
    const float inf = std::numeric_limits<float>::infinity();
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float far[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, inf, 0, 0, 1};
    struct Case {
        const char* name;
        RHI::MatrixMode kept, reset;
    } const cases[] = {{"view reset, set again", RHI::MM_World, RHI::MM_View},
                       {"world reset, set again", RHI::MM_View, RHI::MM_World}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RHI::Init();
        RHI::SetMatrix(c.kept, far);
        RHI::SetMatrix(c.reset, far);
        RHI::SetMatrixIdentity(c.reset);
        RHI::SetMatrix(c.reset, identity);
        expectTrackedProduct();
    }
    // And it goes on multiplying when a matrix differs.
    const float moved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1};
    RHI::Init();
    RHI::SetMatrix(RHI::MM_View, moved);
    RHI::SetMatrix(RHI::MM_World, moved);
    RHI::SetMatrix(RHI::MM_World, moved);
    float tracked[16];
    RHI::GetWorldViewMatrix(tracked);
    EXPECT_FLOAT_EQ(10.0f, tracked[12]);
    RHI::Init();
}

TEST(RHI, TheSameWorldMatrixAgainReachesGLAfterAnythingElseChangedItsMatrices)
{
    // A world matrix equal to the one loaded loads nothing while GL still
    // holds it in GL_MODELVIEW mode. Each case changes GL's matrices or its
    // matrix mode in between; the same world matrix set again must leave GL
    // holding the world-view product in GL_MODELVIEW mode.
    fixtures::glContext();
    static const float scale[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    static const float other[16] = {1, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 7, 5, 0, 1};
    static const long otherFixed[16] = {4096, 0, 0, 0, 0, 3 * 4096, 0, 0, 0, 0, 4096, 0, 7 * 4096, 5 * 4096, 0, 4096};
    struct Case {
        const char* name;
        void (*between)();
    } const cases[] = {
        {"nothing", [] {}},
        {"translate", [] { GLPort::tglTranslate(4, 0, 0); }},
        {"translate in Fixed", [] { GLPort::tglTranslatex(4 << 12, 0, 0); }},
        {"scale", [] { GLPort::tglScale(3, 3, 1); }},
        {"scale in Fixed", [] { GLPort::tglScalex(3 << 12, 3 << 12, 1 << 12); }},
        {"rotate", [] { GLPort::tglRotate(90, 0, 0, 1); }},
        {"rotate in Fixed", [] { GLPort::tglRotatex(90 << 12, 0, 0, 1 << 12); }},
        {"load", [] { GLPort::tglLoadMatrix(other); }},
        {"load in Fixed", [] { GLPort::tglLoadMatrixx(otherFixed); }},
        {"multiply", [] { GLPort::tglMultMatrix(other); }},
        {"multiply in Fixed", [] { GLPort::tglMultMatrixx(otherFixed); }},
        {"ortho", [] { GLPort::tglOrtho2D(0, 10, 10, 0, -1, 1); }},
        {"2D mode", [] { RH_Set2DMode(0, 0, 480, 272); }},
        {"projection", [] { RHI::SetMatrix(RHI::MM_Projection, other); }},
        {"projection identity", [] { RHI::SetMatrixIdentity(RHI::MM_Projection); }},
        {"direct GL, then forgotten",
         [] {
             glLoadIdentity();
             GLPort::tglForgetMatrix();
         }},
        {"texture mode, then forgotten",
         [] {
             glMatrixMode(GL_TEXTURE);
             GLPort::tglForgetMatrix();
         }},
        {"scrolled batch draw",
         [] {
             static GLTexture texture(false, 10);
             const uint8_t argb[4] = {255, 255, 255, 255};
             texture.Load(argb, 1, 1, 32, "white");
             const int32_t positions[8] = {0, 0, 0, 0x10000, 0x10000, 0x10000, 0x10000, 0};
             Render2D::instance().drawQuads(3, &texture, Render2D::kTexScrollS, 0.5f, positions, positions,
                                            nullptr, 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RHI::Init();
        RHI::SetMatrix(RHI::MM_View, kTranslate10);
        RHI::SetMatrix(RHI::MM_World, scale);
        c.between();
        RHI::SetMatrix(RHI::MM_World, scale);
        EXPECT_EQ(GL_MODELVIEW, matrixMode());
        float gl[16], tracked[16];
        modelView(gl);
        RHI::GetWorldViewMatrix(tracked);
        for (int i = 0; i < 16; ++i)
            EXPECT_FLOAT_EQ(tracked[i], gl[i]) << i;
        EXPECT_FLOAT_EQ(2.0f, gl[0]);
        EXPECT_FLOAT_EQ(10.0f, gl[12]);
    }

    // Matrices reset without GL (a restart): the identity set afterwards is
    // loaded, though the product it makes is the one tracked.
    RHI::Init();
    RHI::SetMatrix(RHI::MM_World, scale);
    RHI::Init();
    RHI::SetMatrix(RHI::MM_World, kIdentity);
    float gl[16];
    modelView(gl);
    EXPECT_FLOAT_EQ(1.0f, gl[0]);
    RHI::Init();
}

TEST(RHI, AnElementDrawnAgainGetsTheProductOfItsWorldAndTheViewAsTheyStandNow)
{
    // An element's transform, set again and again from one place while the
    // view and the transform itself change between the sets; another element
    // is drawn in between each time. Each set must leave the exact product of
    // the two as they are then, tracked and in GL (the values are exact in
    // GL's 16.16).
    fixtures::glContext();
    static float element[16];
    static const float first[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 3, 4, 0, 1};
    static const float moved[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 5, 4, 0, 1};
    static const float viewB[16] = {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1, 0, 0, 20, 0, 1};
    static const float neighbour[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 1, 0, 1};
    struct Step {
        const char* name;
        void (*change)();
        // Whether the change loads GL (a restart does not).
        bool loads;
    } const steps[] = {
        {"first draw", [] { std::memcpy(element, first, sizeof element); }, true},
        {"drawn again", [] {}, true},
        {"view changed", [] { RHI::SetMatrix(RHI::MM_View, viewB); }, true},
        {"element moved in place", [] { std::memcpy(element, moved, sizeof element); }, true},
        {"view back to the first", [] { RHI::SetMatrix(RHI::MM_View, kTranslate10); }, true},
        {"view reset", [] { RHI::SetMatrixIdentity(RHI::MM_View); }, true},
        {"view in Fixed", [] { setViewInFixed(viewB); }, true},
        {"restart", [] { RHI::Init(); }, false},
        {"element back, view back", [] {
             std::memcpy(element, first, sizeof element);
             RHI::SetMatrix(RHI::MM_View, kTranslate10);
         },
         true},
    };
    // Right after a change (a view set multiplies whatever world was drawn
    // last) and after the element's set.
    auto expectProduct = [](const char* when) {
        SCOPED_TRACE(when);
        const tMath::tMatrix<float, 4, 4> expected = expectTrackedProduct();
        EXPECT_EQ(GL_MODELVIEW, matrixMode());
        float gl[16];
        modelView(gl);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(expected.data()[i], gl[i]) << i;
    };
    RHI::Init();
    RHI::SetMatrix(RHI::MM_View, kTranslate10);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        if (step.loads)
            expectProduct("changed");
        RHI::SetMatrix(RHI::MM_World, neighbour);
        RHI::SetMatrix(RHI::MM_World, element);
        float world[16];
        RHI::GetMatrix(RHI::MM_World, world);
        EXPECT_EQ(0, std::memcmp(world, element, sizeof element));
        expectProduct("element set");
    }
    RHI::Init();
}

TEST(RHI, TheIdentityWorldAgainReachesGLAfterAnythingElseChangedItsMatrices)
{
    // The identity world set again loads nothing while GL still holds the
    // view it loaded. Each case changes the tracked matrices or GL's in
    // between; the identity set again must leave GL holding the view as it
    // stands, in GL_MODELVIEW mode.
    fixtures::glContext();
    static const float shear[16] = {1, 0.5f, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 7, 5, 0, 1};
    struct Case {
        const char* name;
        void (*between)();
    } const cases[] = {
        {"nothing", [] {}},
        {"view", [] { RHI::SetMatrix(RHI::MM_View, shear); }},
        {"view in Fixed", [] { setViewInFixed(shear); }},
        {"view reset", [] { RHI::SetMatrixIdentity(RHI::MM_View); }},
        {"world", [] { RHI::SetMatrix(RHI::MM_World, kTranslate10); }},
        {"translate", [] { GLPort::tglTranslate(4, 0, 0); }},
        {"projection", [] { RHI::SetMatrix(RHI::MM_Projection, shear); }},
        {"direct GL, then forgotten",
         [] {
             glLoadIdentity();
             GLPort::tglForgetMatrix();
         }},
        {"restart", [] { RHI::Init(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RHI::Init();
        RHI::SetMatrix(RHI::MM_View, kTranslate10);
        RHI::SetMatrixIdentity(RHI::MM_World);
        c.between();
        RHI::SetMatrixIdentity(RHI::MM_World);
        EXPECT_EQ(GL_MODELVIEW, matrixMode());
        float gl[16], tracked[16], view[16];
        modelView(gl);
        RHI::GetWorldViewMatrix(tracked);
        RHI::GetMatrix(RHI::MM_View, view);
        EXPECT_EQ(0, std::memcmp(view, tracked, sizeof view));
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(tracked[i], gl[i]) << i;
    }
    RHI::Init();
}
