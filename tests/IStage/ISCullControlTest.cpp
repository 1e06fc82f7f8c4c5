// The cull control: its children drawn cut at its rectangle on screen while
// its ClipChildren is set, read back from the GL pbuffer.
#include <gtest/gtest.h>

#include <vector>

#include "RenderProbe.h"

namespace {

using stagetest::RenderedIds;
using stagetest::RendersSeen;

class CullControlTest : public stagetest::ProbeSceneTest {
protected:
    // A cull control half off the screen's left edge, (-40, 100) to
    // (40, 160), whose child reaches 20 pixels past it on every side.
    _XUIOBJ* MakeCull(bool clip)
    {
        _XUIOBJ* cull = Make("ISCullControl", -40, 100, 80, 60);
        Xui::XuiElementFromHandle(cull)->m_ClipChildren = clip ? 1 : 0;
        MakeChild(cull, "TestLeafProbe", "Wide", -20, -20, 0, 120, 100);
        return cull;
    }
};

TEST_F(CullControlTest, ChildrenAreCutAtTheOnScreenPartOfTheRectangle)
{
    _XUIOBJ* cull = MakeCull(true);
    int32_t handled = 0;
    EXPECT_EQ(XUI_S_OK, Frame(cull, 0.0f, &handled));
    EXPECT_EQ(1, handled);
    // The control's rectangle in pixels: x from about -40 (the edge's
    // device coordinate truncated) and 80 wide; the screen shows its part
    // from 0.
    ASSERT_EQ(1u, RendersSeen().size());
    const RHI::Viewport cut = RendersSeen()[0].viewport;
    EXPECT_NEAR(-40, cut.x, 1);
    EXPECT_EQ(80, cut.width);
    EXPECT_EQ(60, cut.height);
    EXPECT_EQ(272 - 160, cut.y);
    const std::vector<gltest::Rgba> pixels = stagetest::ReadScreen();
    const stagetest::RedBox box = stagetest::RedPixels(pixels);
    EXPECT_EQ(0, box.minX);
    EXPECT_EQ(cut.x + cut.width - 1, box.maxX);
    EXPECT_EQ(100, box.minY);
    EXPECT_EQ(159, box.maxY);
    RHI::Viewport after;
    RHI::GetViewport(&after);
    EXPECT_EQ(480, after.width);
    EXPECT_EQ(272, after.height);
}

// Without ClipChildren the control's own part draws nothing: the element
// base draws the child whole.
TEST_F(CullControlTest, WithoutClipChildrenTheBaseDrawsTheChildrenUncut)
{
    _XUIOBJ* cull = MakeCull(false);
    EXPECT_EQ(XUI_S_OK, Frame(cull, 0.0f));
    ASSERT_EQ(1u, RendersSeen().size());
    EXPECT_EQ(0, RendersSeen()[0].viewport.x);
    EXPECT_EQ(480, RendersSeen()[0].viewport.width);
    const stagetest::RedBox box = stagetest::RedPixels(stagetest::ReadScreen());
    EXPECT_EQ(0, box.minX);
    EXPECT_EQ(59, box.maxX);
    EXPECT_EQ(80, box.minY);
    EXPECT_EQ(179, box.maxY);
    EXPECT_FLOAT_EQ(1.0f, GLPort::tglGetAlpha());
}

// A failing child ends the drawing with its result; the clip and the alpha
// are given back all the same, so later drawing is neither cut nor faded.
TEST_F(CullControlTest, AFailingChildEndsTheDrawingButNotTheClip)
{
    _XUIOBJ* cull = Make("ISCullControl", 100, 100, 80, 60);
    Xui::XuiElementFromHandle(cull)->m_ClipChildren = 1;
    XuiElementSetOpacity(cull, 0.5f);
    MakeChild(cull, "TestFailingProbe", "Failing", 0, 0, 0, 20, 20);
    MakeChild(cull, "TestLeafProbe", "After", 20, 0, 0, 20, 20);
    EXPECT_EQ(XUI_E_FAIL, Frame(cull, 0.0f));
    EXPECT_EQ((std::vector<std::string>{"Failing"}), RenderedIds());
    RHI::Viewport after;
    RHI::GetViewport(&after);
    EXPECT_EQ(0, after.x);
    EXPECT_EQ(480, after.width);
    EXPECT_FLOAT_EQ(1.0f, GLPort::tglGetAlpha());
}

}  // namespace
