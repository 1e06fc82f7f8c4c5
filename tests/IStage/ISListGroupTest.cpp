// The list group: its slots from the group's or the "Viewport" child's
// bounds, scrolls by one item that fade and shrink outside the window, and
// the items it draws, cut at the viewport.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "IStage/ISCastTo.h"
#include "IStage/ISCore.h"
#include "IStage/ISListGroup.h"
#include "RenderProbe.h"

namespace {

using IStage::ISListGroup;
using stagetest::RenderedIds;
using stagetest::RendersSeen;

class ListGroupTest : public stagetest::ProbeSceneTest {
protected:
    // A list group at (100, 20) of the size with `count` item probes of the
    // heights (the last height repeats) and widths 80 and 60 in turn, named
    // "item0", "item1"...; the viewport when its height is not 0.
    _XUIOBJ* MakeList(float height, int count, std::vector<float> heights, float viewportY = 0,
                      float viewportHeight = 0)
    {
        _XUIOBJ* list = Make("ISListGroup", 100, 20, 100, height);
        if (viewportHeight != 0)
            Link(list, Make("XuiElement", 0, viewportY, 100, viewportHeight), "Viewport");
        for (int k = 0; k < count; ++k) {
            const float h = heights[std::min<size_t>(size_t(k), heights.size() - 1)];
            Link(list, Make("TestItemProbe", 0, 0, k % 2 ? 60.0f : 80.0f, h), "item" + std::to_string(k));
        }
        XUIMessageInit init = {nullptr};
        XuiSendMessageData(list, XM_INIT, &init, sizeof(init));
        return list;
    }

    static ISListGroup* Of(_XUIOBJ* list) { return IStage::ISCastTo<ISListGroup>(list); }

    static Xui::XuiElement* Item(_XUIOBJ* list, int k) { return Xui::XuiElementFromHandle(Of(list)->m_Items[k]); }

    // Frames of 0.1 s until the scroll has ended.
    static void FinishScroll(_XUIOBJ* list)
    {
        for (int i = 0; i < 10 && Of(list)->m_bAnimating; ++i)
            Frame(list, 0.1f);
        EXPECT_EQ(0, Of(list)->m_bAnimating);
    }
};

TEST_F(ListGroupTest, SlotsComeFromTheTallestItemAndTheWindow)
{
    struct Case {
        float groupHeight;
        std::vector<float> heights;
        float viewportY, viewportHeight;
        int visible;
        float pitch, firstSlotY;
    };
    const Case cases[] = {
        {150, {50}, 0, 0, 3, 50, 0},         // three slots fill the group
        {170, {40, 50}, 0, 0, 3, 170.0f / 3, 0},  // the tallest item decides
        {100, {130}, 0, 0, 1, 100, 0},       // taller than the window: one slot of its height
        {200, {50}, 25, 120, 2, 60, 25},     // the viewport's bounds, from its y
        {150, {}, 0, 0, 1, 150, 0},          // no items: one slot
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.groupHeight);
        _XUIOBJ* list = MakeList(c.groupHeight, c.heights.empty() ? 0 : 5, c.heights.empty() ? std::vector<float>{0} : c.heights,
                                 c.viewportY, c.viewportHeight);
        const ISListGroup* group = Of(list);
        EXPECT_EQ(c.visible, group->m_nVisibleCount);
        EXPECT_FLOAT_EQ(c.pitch, group->m_fPitch);
        EXPECT_FLOAT_EQ(c.firstSlotY, group->m_fFirstSlotY);
        // Narrow and wide items share x: they line up on their left edges.
        for (size_t k = 0; k < group->m_Items.size(); ++k) {
            EXPECT_FLOAT_EQ(10.0f, Item(list, int(k))->m_Position.x) << k;
            EXPECT_FLOAT_EQ(c.firstSlotY + float(k) * c.pitch, Item(list, int(k))->m_Position.y) << k;
        }
        // A list without items draws without them.
        Frame(list, 0.1f);
    }
}

TEST_F(ListGroupTest, ScrollsAreRefusedAtTheEndsAndWhileOneRuns)
{
    _XUIOBJ* list = MakeList(150, 5, {50});
    ISListGroup* group = Of(list);
    ASSERT_EQ(3, group->m_nVisibleCount);
    EXPECT_EQ(0, group->GoBack());
    EXPECT_EQ(1, ISElement_ExecuteCommand(list, "gonext"));
    EXPECT_EQ(1, group->m_nCurrentIndex);
    // A second command during the scroll changes nothing.
    EXPECT_EQ(0, group->GoNext());
    EXPECT_EQ(0, ISElement_ExecuteCommand(list, "GoBack"));
    EXPECT_EQ(1, group->m_nCurrentIndex);
    FinishScroll(list);
    EXPECT_EQ(1, ISElement_ExecuteCommand(list, "GoNext"));
    FinishScroll(list);
    EXPECT_EQ(2, group->m_nCurrentIndex);
    EXPECT_EQ(0, group->GoNext());
    EXPECT_EQ(0, ISElement_ExecuteCommand(list, "Jump"));
    EXPECT_EQ(1, group->GoBack());
    FinishScroll(list);
    EXPECT_EQ(1, group->m_nCurrentIndex);
    EXPECT_FLOAT_EQ(-50.0f, Item(list, 0)->m_Position.y);
}

TEST_F(ListGroupTest, ItemsFadeAndShrinkOnTheirWayOutOfTheWindow)
{
    _XUIOBJ* list = MakeList(150, 5, {50});
    ASSERT_EQ(1, Of(list)->GoNext());
    Frame(list, 0.15f);  // evaluated at 0 s, the clock then stands at 0.15 s
    EXPECT_FLOAT_EQ(0.0f, Item(list, 0)->m_Position.y);
    EXPECT_FLOAT_EQ(1.0f, Item(list, 0)->m_Opacity);
    Frame(list, 0.0f);  // half way: half a pitch up
    for (int k : {0, 3}) {
        SCOPED_TRACE(k);
        // d = 0.5 outside the window: (1 - d)^3 and a scale of 0.75.
        EXPECT_NEAR(k == 0 ? -25.0f : 125.0f, Item(list, k)->m_Position.y, 0.1f);
        EXPECT_NEAR(0.125f, Item(list, k)->m_Opacity, 0.01f);
        EXPECT_NEAR(0.75f, Item(list, k)->m_Scale.x, 0.01f);
        EXPECT_FLOAT_EQ(1.0f, Item(list, k)->m_Scale.z);
    }
    EXPECT_FLOAT_EQ(1.0f, Item(list, 1)->m_Opacity);
    EXPECT_FLOAT_EQ(1.0f, Item(list, 1)->m_Scale.x);
    // Without a viewport the window's three items are drawn, from the new
    // current index on.
    EXPECT_EQ((std::vector<std::string>{"item1", "item2", "item3"}), RenderedIds());

    Frame(list, 0.2f);
    Frame(list, 0.0f);
    EXPECT_EQ(0, Of(list)->m_bAnimating);
    EXPECT_FLOAT_EQ(0.0f, Item(list, 1)->m_Position.y);
    // One pitch above the window: invisible at half size.
    EXPECT_FLOAT_EQ(-50.0f, Item(list, 0)->m_Position.y);
    EXPECT_FLOAT_EQ(0.0f, Item(list, 0)->m_Opacity);
    EXPECT_FLOAT_EQ(0.5f, Item(list, 0)->m_Scale.y);
    EXPECT_FLOAT_EQ(1.0f, Item(list, 3)->m_Opacity);
}

TEST_F(ListGroupTest, WithAViewportOneMoreItemOnEachSideIsDrawnCutAtIt)
{
    // Slots of 50 from y 25 in a viewport 150 high at (100, 45) on screen.
    _XUIOBJ* list = MakeList(200, 7, {50}, 25, 150);
    ASSERT_EQ(3, Of(list)->m_nVisibleCount);
    Frame(list, 0.0f);
    EXPECT_EQ((std::vector<std::string>{"item0", "item1", "item2", "item3", "item4"}), RenderedIds());
    for (const stagetest::RenderSeen& seen : RendersSeen()) {
        SCOPED_TRACE(seen.id);
        EXPECT_EQ(100, seen.viewport.x);
        EXPECT_EQ(272 - 45 - 150, seen.viewport.y);
        EXPECT_EQ(100, seen.viewport.width);
        EXPECT_EQ(150, seen.viewport.height);
    }
    RHI::Viewport after;
    RHI::GetViewport(&after);
    EXPECT_EQ(480, after.width);

    ASSERT_EQ(1, Of(list)->GoNext());
    FinishScroll(list);
    ASSERT_EQ(1, Of(list)->GoNext());
    FinishScroll(list);
    Frame(list, 0.0f);
    EXPECT_EQ((std::vector<std::string>{"item1", "item2", "item3", "item4", "item5"}), RenderedIds());
}

// An item or a viewport destroyed after the layout is forgotten, not
// reached: the list goes on with what it has.
TEST_F(ListGroupTest, DestroyedItemsAndViewportLeaveTheList)
{
    _XUIOBJ* list = MakeList(200, 5, {50}, 25, 150);
    ASSERT_EQ(1, Of(list)->GoNext());
    _XUIOBJ* viewport = Xui::XuiFindChild(list, "Viewport", nullptr);
    _XUIOBJ* last = nullptr;
    XuiElementGetLastChild(list, &last);
    ASSERT_NE(nullptr, viewport);
    ASSERT_EQ(XUI_S_OK, XuiDestroyObject(XuiGetOuter(last)));
    ASSERT_EQ(XUI_S_OK, XuiDestroyObject(XuiGetOuter(viewport)));
    FinishScroll(list);
    EXPECT_EQ(4u, Of(list)->m_Items.size());
    EXPECT_EQ(nullptr, Of(list)->m_hViewport);
    EXPECT_EQ(0, Of(list)->GoNext());
    Frame(list, 0.0f);
    EXPECT_EQ((std::vector<std::string>{"item1", "item2", "item3"}), RenderedIds());
}

}  // namespace
