/*
 * Checks the buttons that move between scenes: one goes forward to the scene named by its press
 * path, the other goes back. The fixture shows "NavFrom" on layer 0 of a canvas; a test then taps
 * a button, runs frames until the layer is still and reads the id of the current scene. The path
 * conversion is tested by itself, without a canvas.
 */
#include <gtest/gtest.h>

#include <string>

#include "XuiNavigationTestSupport.h"
#include "xui/Class/XuiBackButtonClass.h"
#include "xui/Class/XuiButtonClass.h"
#include "xui/Class/XuiNavButtonClass.h"

namespace {

using xuitest::XuiNavigationTest;

class XuiNavButtonTest : public XuiNavigationTest {
protected:
    void SetUp() override
    {
        XuiNavigationTest::SetUp();
        // Copied but not loaded: the nav button has to find the file by its path when it is
        // tapped.
        Install("NavTo.xui", "NavTo.xui");
        mFrom = First("NavFrom.xui");
        ASSERT_NE(nullptr, mFrom);
    }

    // The pointer going down: a navigation without transition frames may
    // destroy the button's scene before it comes up.
    static XUIRESULT Tap(_XUIOBJ* button)
    {
        XUIMessageMouse mouse = {};
        return XuiSendMessageData(button, XM_MOUSE_DOWN, &mouse, sizeof(mouse));
    }

    std::string CurrentId() { return Xui::XuiObjectId(mCanvas->CurrentScene(0)); }

    // Goes to "NavTo" through the nav button and lets the layer settle.
    _XUIOBJ* GoForward()
    {
        // Returns whatever scene is current afterwards, which would still be "NavFrom" if the
        // navigation failed, so callers check the outcome.
        Tap(Child(mFrom, "Go"));
        RunUntilSettled(0);
        return mCanvas->CurrentScene(0);
    }

    _XUIOBJ* mFrom = nullptr;
};

TEST(XuiNavButtonPath, XurBecomesXuiAndLongPathsAreRefused)
{
    struct Case {
        std::string pressPath;
        bool taken;
        std::string scene;
    };
    // The limit counts the terminator: 45 + 4 = 49 characters fit into 50, while 46 + 4 = 50 do
    // not. A refused path also empties the output, so "untouched" never survives.
    const Case cases[] = {
        {"Pages/Next.xur", true, "Pages/Next.xui"},
        {"Pages/Next.xui", true, "Pages/Next.xui"},
        {".xur", true, ".xur"},  // exactly four characters: never changed
        {"a.xur", true, "a.xui"},
        {"", true, ""},
        {std::string(45, 'p') + ".xur", true, std::string(45, 'p') + ".xui"},
        {std::string(46, 'p') + ".xur", false, ""},  // 50 characters: no room for the terminator
    };
    for (const Case& c : cases) {
        std::string scene = "untouched";
        EXPECT_EQ(c.taken, Xui::XuiNavButtonScenePath(c.pressPath, &scene)) << c.pressPath;
        EXPECT_EQ(c.scene, scene) << c.pressPath;
    }
}

TEST_F(XuiNavButtonTest, OneTapOnASceneWithoutTransitionFramesNavigatesOnce)
{
    _XUIOBJ* to = GoForward();
    EXPECT_EQ("NavTo", CurrentId());
    // A second navigation would have put another "NavTo" on top of this one.
    EXPECT_EQ(XuiGetOuter(mFrom), XuiGetOuter(Xui::XuiSceneAskBackScene(to)));

    Tap(Child(to, "Back"));
    RunUntilSettled(0);
    EXPECT_EQ("NavFrom", CurrentId());
}

TEST_F(XuiNavButtonTest, BackButtonInASubSceneGoesBackOnTheLayerOfTheSceneUnderTheCanvas)
{
    _XUIOBJ* to = GoForward();
    _XUIOBJ* sub = Child(to, "Sub");
    ASSERT_NE(nullptr, sub);
    // A layer that differs from the outer scene's 0. If the button took the layer from its nearest
    // scene, "NavTo" would stay current on layer 0.
    S(sub)->m_nNavLayer = 5;
    EXPECT_EQ(XUI_S_OK, Tap(Child(sub, "SubBack")));
    RunUntilSettled(0);
    EXPECT_EQ("NavFrom", CurrentId());
}

TEST_F(XuiNavButtonTest, TooLongOrEmptyPressPathNavigatesNowhere)
{
    _XUIOBJ* go = Child(mFrom, "Go");
    Xui::XuiNavButton* nav = static_cast<Xui::XuiNavButton*>(XuiDynamicCast(go, Xui::XuiNavButton::s_hClass)->pInstance);
    // 64 characters are refused by the conversion; the empty path passes it but names no scene.
    // The tap returns XUI_S_OK for both, so the current scene has to show that nothing happened.
    for (const std::string& path : {std::string(60, 'x') + ".xur", std::string()}) {
        nav->m_PressPath = path;
        EXPECT_EQ(XUI_S_OK, Tap(go));
        RunUntilSettled(0);
        EXPECT_EQ("NavFrom", CurrentId()) << path;
    }
}

TEST_F(XuiNavButtonTest, ButtonsOutsideASceneUnderTheCanvasFailThePress)
{
    XUIMessagePress press = {0, 0, 0};
    for (const char* className : {"XuiNavButton", "XuiBackButton"}) {
        SCOPED_TRACE(className);
        // Without any canvas above.
        _XUIOBJ* alone = Create(className, "alone");
        EXPECT_EQ(XUI_E_NO_CANVAS, XuiSendMessageData(alone, XM_PRESS, &press, sizeof(press)));
        // Directly under the canvas, and under a group under the canvas.
        _XUIOBJ* direct = Create(className, "direct");
        // Having a canvas above is not enough: without a scene between the button and the canvas,
        // the press fails with the same code as with no canvas at all.
        Link(mCanvasHandle, direct);
        EXPECT_EQ(XUI_E_NO_CANVAS, XuiSendMessageData(direct, XM_PRESS, &press, sizeof(press)));
        _XUIOBJ* group = Create("XuiGroup", "group");
        Link(mCanvasHandle, group);
        _XUIOBJ* grouped = Create(className, "grouped");
        Link(group, grouped);
        EXPECT_EQ(XUI_E_NO_CANVAS, XuiSendMessageData(grouped, XM_PRESS, &press, sizeof(press)));
    }
    // None of the failed presses may have moved the canvas.
    EXPECT_EQ("NavFrom", CurrentId());
}

}  // namespace
