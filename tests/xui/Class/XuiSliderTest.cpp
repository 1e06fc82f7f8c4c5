/*
 * These tests press and release the pointer on a slider, or set it by percent, and compare three
 * things it keeps apart: the committed value, the percent it reports and the frame its body shows.
 * A press moves the body and announces a changing value, and the release commits the value and
 * announces the change. Setting a percent from code moves only what is shown. The notices gather
 * in the shared list g_notified, so a test that counts them has to know what the list held before.
 */
#include <gtest/gtest.h>

#include <vector>

#include "XuiWidgetTestSupport.h"
#include "xui/Class/XuiSliderClass.h"
#include "xui/Core/XuiTimeline.h"

namespace {

using xuitest::Notified;
using xuitest::XuiWidgetTest;
using xuitest::g_notified;
using xuitest::g_rewriteChanging;

class XuiSliderTest : public XuiWidgetTest {
protected:
    // A 200 x 20 slider at (100, 50) over 0..100 in steps of step.
    _XUIOBJ* Slider(int32_t step = 1, const char* visual = "Slide")
    {
        // The width of 200 covers 100 values, so two units of x make one unit of value: x = 140
        // lies 40 units in and gives 20.
        _XUIOBJ* slider = Widget("XuiSlider", visual, 100.0f, 50.0f, 200.0f, 20.0f);
        Of(slider)->m_Step = step;
        return slider;
    }

    static Xui::XuiSlider* Of(_XUIOBJ* slider)
    {
        // The cast result is used unchecked, so the handle must be one of a XuiSlider.
        return static_cast<Xui::XuiSlider*>(XuiDynamicCast(slider, Xui::XuiSlider::s_hClass)->pInstance);
    }

    // The frame the slider's body shows.
    static int32_t BodyFrame(_XUIOBJ* slider)
    {
        // The body is looked up inside the slider's visual. A result of -1 means it has no
        // timeline, which no real frame number can be mistaken for.
        _XUIOBJ* body = Xui::XuiFindChildAll(VisualOf(slider), "SliderBody", nullptr);
        XUITimeline* timeline = nullptr;
        XuiElementGetTimeline(body, &timeline);
        return timeline ? XuiTimeToFrame(timeline->nTime) : -1;
    }

    static int32_t Percent(_XUIOBJ* slider)
    {
        // Starts at -1 so that a call which leaves it unwritten does not pass for a percent of 0.
        int32_t percent = -1;
        EXPECT_EQ(XUI_S_OK, XuiSliderGetValue(slider, &percent));
        return percent;
    }

    // Down and up at one point of the slider's width, or of its height when vertical.
    static void Drag(_XUIOBJ* slider, float x, float y)
    {
        Pointer(slider, XM_MOUSE_DOWN, x, y);
        Pointer(slider, XM_MOUSE_UP, x, y);
    }
};

TEST_F(XuiSliderTest, PointerPositionsSnapToStepsAndClampToTheRange)
{
    struct Case {
        float x;  // the slider spans 100..300
        int32_t value;
    };
    const Case cases[] = {
        {188.0f, 40},  // 44 %: raw 44, 4.4 steps
        {190.0f, 50},  // 45 %: raw 45, 4.5 steps round up
        {90.0f, 0},    // left of the slider
        {400.0f, 100}, // right of it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        _XUIOBJ* slider = Slider(10);
        // Each pass expects exactly two notices or none, so those of the pass before must go.
        g_notified.clear();
        Drag(slider, c.x, 60.0f);
        EXPECT_EQ(c.value, Of(slider)->m_Value);
        EXPECT_EQ(c.value, Percent(slider));
        EXPECT_EQ(c.value, BodyFrame(slider));
        // A drag that ends on the value the slider already has is not reported. At x = 90 the
        // position clamps to 0, which is where a new slider starts.
        if (c.value != 0) {
            ASSERT_EQ(2u, g_notified.size());
            EXPECT_EQ(XN_VALUE_CHANGING, g_notified[0].code);
            // The changing notice carries two numbers, the new value second; the changed notice
            // carries the new value alone.
            EXPECT_EQ((std::vector<int32_t>{0, c.value}), g_notified[0].data);
            EXPECT_EQ(XN_VALUE_CHANGED, g_notified[1].code);
            EXPECT_EQ((std::vector<int32_t>{c.value}), g_notified[1].data);
        } else {
            EXPECT_TRUE(g_notified.empty());
        }
    }
}

TEST_F(XuiSliderTest, SetValueShowsPercentUntilAFocusChangeShowsTheCommittedValue)
{
    _XUIOBJ* slider = Slider();
    EXPECT_EQ(100, Of(slider)->m_RangeMax);  // a range of 0 becomes 0..100
    Drag(slider, 140.0f, 60.0f);
    ASSERT_EQ(20, Of(slider)->m_Value);

    g_notified.clear();
    EXPECT_EQ(XUI_S_OK, XuiSliderSetValue(slider, 50));
    EXPECT_EQ(50, Percent(slider));
    EXPECT_EQ(50, BodyFrame(slider));
    // The percent set from code is not committed: m_Value keeps the 20 of the drag, which is why
    // the focus change below can bring it back.
    EXPECT_EQ(20, Of(slider)->m_Value);
    EXPECT_TRUE(g_notified.empty());

    // Focus shows the committed value on the body's focus range.
    XuiSendMessageData(slider, XM_SET_FOCUS, nullptr, 0);
    EXPECT_EQ(20, Percent(slider));
    // The focus range lies 200 frames after the plain one, so the committed 20 shows as 220.
    EXPECT_EQ(220, BodyFrame(slider));
    ASSERT_EQ(1u, g_notified.size());
    EXPECT_EQ(XN_SET_FOCUS, g_notified[0].code);
}

TEST_F(XuiSliderTest, RewrittenChangingValueMovesOnlyTheBody)
{
    _XUIOBJ* slider = Slider();
    // Replaces the value inside the changing notice. The pointer at 160 means 30, but the body
    // goes to frame 70 while the percent stays at 30.
    g_rewriteChanging = 70;
    Pointer(slider, XM_MOUSE_DOWN, 160.0f, 60.0f);
    EXPECT_EQ(70, BodyFrame(slider));
    EXPECT_EQ(30, Percent(slider));

    g_rewriteChanging = -1;
    g_notified.clear();
    Pointer(slider, XM_MOUSE_UP, 160.0f, 60.0f);
    // The release commits and reports the pointer's 30, not the 70 that the body was showing.
    ASSERT_EQ(1u, g_notified.size());
    EXPECT_EQ((std::vector<int32_t>{30}), g_notified[0].data);
    EXPECT_EQ(30, Of(slider)->m_Value);
}

TEST_F(XuiSliderTest, VerticalSliderTakesLocalY)
{
    _XUIOBJ* slider = Widget("XuiSlider", "Slide", 100.0f, 50.0f, 20.0f, 200.0f);
    Of(slider)->m_Vertical = 1;
    // Local y is 150 of a height of 200, so 75 %. The top edge gives 0, so values grow downwards.
    Drag(slider, 110.0f, 50.0f + 150.0f);
    EXPECT_EQ(75, Of(slider)->m_Value);
    Drag(slider, 110.0f, 50.0f);
    EXPECT_EQ(0, Of(slider)->m_Value);
}

TEST_F(XuiSliderTest, EmptyRangeAndStepZeroFromSceneDataStayUsable)
{
    _XUIOBJ* slider = Slider(0);
    Drag(slider, 166.0f, 60.0f);
    EXPECT_EQ(33, Of(slider)->m_Value);  // a Step of 0 counts as 1

    // With both ends at 40 there is no span to divide by: each position gives 40, and percent and
    // frame are 0.
    Of(slider)->m_RangeMin = 40;
    Of(slider)->m_RangeMax = 40;
    Drag(slider, 250.0f, 60.0f);
    EXPECT_EQ(40, Of(slider)->m_Value);
    EXPECT_EQ(0, Percent(slider));
    EXPECT_EQ(0, BodyFrame(slider));
    // Even a percent near the top of int32_t must leave the current value at 40.
    EXPECT_EQ(XUI_S_OK, XuiSliderSetValue(slider, 2000000000));
    EXPECT_EQ(40, Of(slider)->m_nCurrent);

    // A slider of no width has nothing to point at.
    XuiElementSetBounds(slider, 0.0f, 0.0f);
    // The range is opened again so that a value still at 40 comes from the missing width. At the
    // old width x = 250 would give 40 + 75 % of 60 = 85.
    Of(slider)->m_RangeMax = 100;
    Drag(slider, 250.0f, 60.0f);
    EXPECT_EQ(40, Of(slider)->m_Value);
}

TEST_F(XuiSliderTest, MissingBodyOrFramesAndOtherObjects)
{
    // Without a body nothing moves and nothing is told.
    _XUIOBJ* bodiless = Slider(1, "Btn");
    Drag(bodiless, 250.0f, 60.0f);
    EXPECT_EQ(0, Of(bodiless)->m_Value);
    EXPECT_TRUE(g_notified.empty());

    // Missing end frames fail the display; the value and its report go on.
    _XUIOBJ* endless = Slider(1, "SlideNoEnd");
    EXPECT_EQ(XUI_E_FAIL, XuiSliderSetValue(endless, 30));
    EXPECT_EQ(30, Percent(endless));
    Drag(endless, 250.0f, 60.0f);
    EXPECT_EQ(75, Of(endless)->m_Value);
    // The changing and the changed notice of this drag. The list needs no clearing first because
    // the slider without a body added nothing.
    EXPECT_EQ(2u, g_notified.size());

    _XUIOBJ* element = Create("XuiControl", "plain");
    // Any number but a likely result will do: it shows that a refused read leaves the caller's
    // variable alone.
    int32_t percent = 12;
    EXPECT_EQ(XUI_E_INVALID_OBJECT, XuiSliderGetValue(element, &percent));
    EXPECT_EQ(12, percent);
    EXPECT_EQ(XUI_E_INVALID_OBJECT, XuiSliderSetValue(element, 50));
    EXPECT_EQ(XUI_E_INVALID_OBJECT, XuiSliderSetValue(nullptr, 50));
}

}  // namespace
