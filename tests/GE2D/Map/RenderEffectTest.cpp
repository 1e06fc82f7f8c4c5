// Render effects over an entity's drawing, observed on the GL colour stack
// and texture environment of the real context; and the layer switcher.
#include "GE2D/Map/LayerSwitcher.h"
#include "GE2D/Map/XRenderController.h"

#include <gtest/gtest.h>

#include "../../GERender/GLTestSupport.h"
#include "GERender/GLPort.h"

namespace {

int stackDepth() { return GLPort::GGLState.m_ColorStack.topIndex; }

GLint texEnvMode()
{
    GLint mode = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    return mode;
}

// One frame: the step, then the drawing; the alpha drawn, or -1 when the
// frame pushed nothing.
float frame(XGeneralRenderController& effect, float dt)
{
    effect.update(dt);
    const int depth = stackDepth();
    effect.beginRender();
    const float alpha = stackDepth() > depth ? GLPort::tglGetColor4()[3] : -1.0f;
    effect.endRender();
    EXPECT_EQ(depth, stackDepth());
    return alpha;
}

TEST(RenderEffect, FadeOutEndsOrRepeatsByItsDuration)
{
    gltest::makeCurrent();
    XGeneralRenderController effect;
    ASSERT_TRUE(effect.setRenderMode(7, false, 1.0f));
    // Steps of 1/8 s, exact in binary: frame i is drawn at (i + 1) / 8 s.
    std::vector<float> alphas;
    for (int i = 0; i < 10; ++i)
        alphas.push_back(frame(effect, 0.125f));
    EXPECT_FLOAT_EQ(0.875f, alphas[0]);
    EXPECT_FLOAT_EQ(0.5f, alphas[3]);
    EXPECT_FLOAT_EQ(0.0f, alphas[7]);
    // The mode has ended: nothing is pushed, the entity draws opaque.
    EXPECT_EQ(-1.0f, alphas[8]);
    EXPECT_EQ(0, effect.getMode());

    // 2.5 s: past the curve's end it draws its last value once, then starts
    // again from opaque.
    ASSERT_TRUE(effect.setRenderMode(7, false, 2.5f));
    alphas.clear();
    for (int i = 0; i < 12; ++i)
        alphas.push_back(frame(effect, 0.125f));
    EXPECT_FLOAT_EQ(0.0f, alphas[7]);
    EXPECT_FLOAT_EQ(0.0f, alphas[8]);
    EXPECT_FLOAT_EQ(0.875f, alphas[9]);
    EXPECT_EQ(7, effect.getMode());
}

TEST(RenderEffect, ModesRestartOnlyWhenAskedAndUnknownModesPushNothing)
{
    gltest::makeCurrent();
    XGeneralRenderController effect;
    EXPECT_TRUE(effect.setRenderMode(1, false, 2.0f));
    frame(effect, 0.05f);
    EXPECT_FALSE(effect.setRenderMode(1, false, 2.0f));
    EXPECT_FLOAT_EQ(0.05f, effect.time);
    EXPECT_FALSE(effect.setRenderMode(1, true, 2.0f));
    EXPECT_FLOAT_EQ(0.0f, effect.time);
    EXPECT_FLOAT_EQ(2.0f, effect.remaining);

    // Mode 9 draws additively once and is then over without a step.
    ASSERT_TRUE(effect.setRenderMode(9, false, 5.0f));
    const int depth = stackDepth();
    effect.beginRender();
    EXPECT_EQ(GL_ADD, texEnvMode());
    EXPECT_EQ(depth + 1, stackDepth());
    effect.endRender();
    EXPECT_EQ(GL_MODULATE, texEnvMode());
    EXPECT_EQ(0, effect.getMode());
    EXPECT_EQ(-1.0f, frame(effect, 0.1f));

    for (int mode : {10, -1}) {
        ASSERT_TRUE(effect.setRenderMode(mode, false, 0.2f));
        EXPECT_EQ(-1.0f, frame(effect, 0.1f)) << mode;
        EXPECT_EQ(-1.0f, frame(effect, 0.1f)) << mode;
        frame(effect, 0.1f);
        EXPECT_EQ(0, effect.getMode()) << mode;
    }
    // A duration of 0 ends at the next step.
    ASSERT_TRUE(effect.setRenderMode(4, false, 0.0f));
    EXPECT_FALSE(effect.update(0.1f));
    EXPECT_EQ(0, effect.getMode());
}

TEST(LayerSwitcher, SwitchesByTimeAndSpeedAndRefusesASecondRequest)
{
    LayerSwitcher byTime;
    byTime.initialize(0);
    ASSERT_TRUE(byTime.switchLayerByTime(0, 100, 0.5f));
    EXPECT_FALSE(byTime.switchLayerByTime(0, 50, 1.0f));
    EXPECT_FALSE(byTime.switchLayerByVelocity(0, 50, 10.0f));
    EXPECT_FALSE(byTime.update(0.25f));
    EXPECT_FLOAT_EQ(50, byTime.getCurrentZ());
    EXPECT_FALSE(byTime.update(0.2f));
    EXPECT_TRUE(byTime.update(0.2f));
    EXPECT_FLOAT_EQ(100, byTime.getCurrentZ());
    EXPECT_FALSE(byTime.isSwitching());

    struct Case {
        float from, to, time;
    } atOnce[] = {{0, 100, 0}, {30, 30, 0.5f}, {100, 0, 0}};
    for (const Case& c : atOnce) {
        LayerSwitcher s;
        s.initialize(c.from);
        ASSERT_TRUE(s.switchLayerByTime(c.from, c.to, c.time));
        EXPECT_TRUE(s.update(0.01f)) << c.from << " " << c.to;
        EXPECT_FLOAT_EQ(c.to, s.getCurrentZ());
    }

    LayerSwitcher bySpeed;
    bySpeed.initialize(10);
    ASSERT_TRUE(bySpeed.switchLayerByVelocity(10, 0, 40));
    EXPECT_FALSE(bySpeed.update(0.125f));
    EXPECT_FLOAT_EQ(5, bySpeed.getCurrentZ());
    EXPECT_TRUE(bySpeed.update(0.2f));
    EXPECT_FLOAT_EQ(0, bySpeed.getCurrentZ());
}

} // namespace
