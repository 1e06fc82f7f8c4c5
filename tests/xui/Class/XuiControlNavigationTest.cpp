#include <gtest/gtest.h>

#include "../Core/XuiTestSupport.h"
#include "xui/Class/XuiControlClass.h"

namespace {

using xuitest::XuiRuntimeTest;

// A row of sibling controls a, b, c, d under one parent, with a plain element
// e between b and c.
class XuiControlNavigationTest : public XuiRuntimeTest {
protected:
    void SetUp() override
    {
        XuiRuntimeTest::SetUp();
        mParent = Create("XuiElement", "parent");
        for (const char* id : {"a", "b"})
            Link(mParent, mControls[id] = Create("XuiControl", id));
        Link(mParent, Create("XuiElement", "e"));
        for (const char* id : {"c", "d"})
            Link(mParent, mControls[id] = Create("XuiControl", id));
    }

    Xui::XuiControl* Control(const char* id) { return Xui::XuiControlFromHandle(mControls[id]); }

    _XUIOBJ* mParent = nullptr;
    std::map<std::string, _XUIOBJ*> mControls;
};

TEST_F(XuiControlNavigationTest, NamedTargetOrNearestPassingSibling)
{
    Control("b")->SetNavigation(XUI_CONTROL_NAVIGATE_RIGHT, "c");
    Control("b")->SetNavigation(XUI_CONTROL_NAVIGATE_LEFT, "missing");
    Control("b")->SetNavigation(XUI_CONTROL_NAVIGATE_TABFORWARD, "missing");
    Control("c")->SetNavigation(XUI_CONTROL_NAVIGATE_UP, "a");
    Control("d")->SetNavigation(XUI_CONTROL_NAVIGATE_DOWN, "a");
    XuiControlSetEnable(mControls["c"], 0);

    struct Case {
        const char* from;
        uint32_t direction;
        int32_t needEnabled;
        int32_t needShown;
        const char* expected;  // null: none
    } cases[] = {
        {"b", XUI_CONTROL_NAVIGATE_RIGHT, 0, 0, "c"},
        // The named target is disabled: the next enabled control after b.
        {"b", XUI_CONTROL_NAVIGATE_RIGHT, 1, 0, "d"},
        // A missing id searches backwards from b for the nearest control.
        {"b", XUI_CONTROL_NAVIGATE_LEFT, 1, 1, "a"},
        // The tab directions never fall back.
        {"b", XUI_CONTROL_NAVIGATE_TABFORWARD, 0, 0, nullptr},
        // No id, no target.
        {"a", XUI_CONTROL_NAVIGATE_RIGHT, 0, 0, nullptr},
        {"c", XUI_CONTROL_NAVIGATE_UP, 1, 1, "a"},
        // The named target may lie the other way.
        {"d", XUI_CONTROL_NAVIGATE_DOWN, 0, 0, "a"},
        {"b", 9, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        _XUIOBJ* found = XuiControlGetNavigation(mControls[c.from], c.direction, c.needEnabled, c.needShown);
        EXPECT_EQ(c.expected ? mControls[c.expected] : nullptr, found)
            << c.from << " direction " << c.direction << " enabled " << c.needEnabled;
    }
}

TEST_F(XuiControlNavigationTest, HiddenSiblingsArePassedOverWhenAsked)
{
    Control("a")->SetNavigation(XUI_CONTROL_NAVIGATE_RIGHT, "b");
    XuiElementSetShow(mControls["b"], 0);
    EXPECT_EQ(mControls["b"], XuiControlGetNavigation(mControls["a"], XUI_CONTROL_NAVIGATE_RIGHT, 1, 0));
    EXPECT_EQ(mControls["c"], XuiControlGetNavigation(mControls["a"], XUI_CONTROL_NAVIGATE_RIGHT, 0, 1));
    EXPECT_EQ(0, XuiElementIsShown(mControls["b"]));
    EXPECT_EQ(1, XuiElementIsShown(mControls["a"]));
}

TEST_F(XuiControlNavigationTest, NoParentOrNoControlGivesNone)
{
    _XUIOBJ* lone = Create("XuiControl", "lone");
    Xui::XuiControlFromHandle(lone)->SetNavigation(XUI_CONTROL_NAVIGATE_RIGHT, "a");
    EXPECT_EQ(nullptr, XuiControlGetNavigation(lone, XUI_CONTROL_NAVIGATE_RIGHT, 0, 0));
    EXPECT_EQ(nullptr, XuiControlGetNavigation(mParent, XUI_CONTROL_NAVIGATE_RIGHT, 0, 0));
    EXPECT_EQ(nullptr, XuiControlGetNavigation(nullptr, XUI_CONTROL_NAVIGATE_RIGHT, 0, 0));
}

}  // namespace
