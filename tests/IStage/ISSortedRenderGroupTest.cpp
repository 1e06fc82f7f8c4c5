// The sorted render group: the shown leaves of its whole subtree drawn by
// accumulated depth, farthest first, each with the alpha of its ancestors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RenderProbe.h"

namespace {

using stagetest::RenderedIds;
using stagetest::RendersSeen;

class SortedRenderGroupTest : public stagetest::ProbeSceneTest {
protected:
    // A sorted group of the opacity over leaves A (z 10), B (5), a subgroup
    // at z 10 of opacity 0.5 holding C (5), D (12), E and F (both 3), a
    // hidden subgroup at z 20 holding G, and a control I (7).
    _XUIOBJ* MakeGroup(float opacity)
    {
        _XUIOBJ* group = Make("ISSortedRenderGroup", 0, 0, 480, 272);
        XuiElementSetOpacity(group, opacity);
        MakeChild(group, "TestLeafProbe", "A", 10, 10, 10, 20, 20);
        MakeChild(group, "TestLeafProbe", "B", 20, 20, 5, 20, 20);
        _XUIOBJ* sub = MakeChild(group, "XuiGroup", "Sub", 0, 0, 10, 100, 100);
        XuiElementSetOpacity(sub, 0.5f);
        MakeChild(sub, "TestLeafProbe", "C", 30, 30, 5, 20, 20);
        MakeChild(group, "TestLeafProbe", "D", 40, 40, 12, 20, 20);
        MakeChild(group, "TestLeafProbe", "E", 50, 50, 3, 20, 20);
        MakeChild(group, "TestLeafProbe", "F", 60, 60, 3, 20, 20);
        _XUIOBJ* hidden = MakeChild(group, "XuiGroup", "Hidden", 0, 0, 20, 100, 100);
        MakeChild(hidden, "TestLeafProbe", "G", 70, 70, 1, 20, 20);
        XuiElementSetShow(hidden, 0);
        MakeChild(group, "TestItemProbe", "I", 80, 80, 7, 20, 20);
        return group;
    }

    static float AlphaOf(const std::string& id)
    {
        for (const stagetest::RenderSeen& seen : RendersSeen())
            if (seen.id == id)
                return seen.alpha;
        return -1.0f;
    }
};

TEST_F(SortedRenderGroupTest, LeavesAreDrawnByAccumulatedDepthFarthestFirst)
{
    _XUIOBJ* group = MakeGroup(1.0f);
    int32_t handled = 0;
    EXPECT_EQ(XUI_S_OK, Frame(group, 0.0f, &handled));
    EXPECT_EQ(1, handled);
    // C lies at 10 + 5 = 15, deeper than D (12); E and F share depth 3 and
    // keep the order the walk met them in; the hidden subgroup's G and the
    // control I are not drawn.
    EXPECT_EQ((std::vector<std::string>{"C", "D", "A", "B", "E", "F"}), RenderedIds());
    EXPECT_FLOAT_EQ(1.0f, AlphaOf("A"));
    EXPECT_FLOAT_EQ(0.5f, AlphaOf("C"));
    EXPECT_FLOAT_EQ(1.0f, GLPort::tglGetAlpha());
}

TEST_F(SortedRenderGroupTest, TheGroupsOpacityCountsTwiceForItsDirectLeaves)
{
    _XUIOBJ* group = MakeGroup(0.5f);
    Frame(group, 0.0f);
    EXPECT_FLOAT_EQ(0.25f, AlphaOf("A"));
    EXPECT_FLOAT_EQ(0.25f, AlphaOf("F"));
    EXPECT_FLOAT_EQ(0.125f, AlphaOf("C"));

    // A hidden group draws nothing.
    XuiElementSetShow(group, 0);
    Frame(group, 0.0f);
    EXPECT_TRUE(RendersSeen().empty());
}

}  // namespace
