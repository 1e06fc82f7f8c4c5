/*
 * Draws controls through the GL renderer and reads pixels back to check clipping, then follows a
 * control's image from its path through its cache to the image presenter inside its visual.
 * TestQuad has to be registered before a skin that names it is loaded, because the swatch skin
 * uses it as an element. The host prefix and host base path are globals that decide where visuals
 * and images are looked up, so a test sets them before the step that depends on them. Image
 * caching and the texture manager's load order are shared too, and are put back after use.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GERender/GLTextureManager.h"
#include "GERender/RHI.h"
#include "XuiClassGLTestSupport.h"
#include "xui/Class/XuiImageClass.h"
#include "xui/Class/XuiImagePresenterClass.h"
#include "xui/Core/XuiPropVal.h"
#include "xui/Core/XuiRender_GL.h"

namespace {

using gltest::kBlack;
using gltest::kRed;
using gltest::pixel;

// A test element that fills its box in red through its world matrix.
class TestQuad : public XuiObjectImplBase<TestQuad> {
public:
    // This is also the element tag by which the swatch skin's XML asks for the class.
    static constexpr const char* kClassName = "TestQuad";
    static constexpr const char* kBaseClassName = "XuiElement";

    XUIRESULT OnCreate()
    {
        m_hObj->renderDelegate.Bind<TestQuad, &TestQuad::OnRender>(this);
        return XUI_S_OK;
    }

    XUIRESULT OnRender(XUIMessageRender*, int32_t& handled)
    {
        handled = 1;
        Xui::XuiElement* e = Xui::XuiElementFromHandle(m_hObj);
        // The full transform is read on the next line, so it is refreshed first; the clipping test
        // moves the control and scales its parent between renders.
        e->UpdateXForm(nullptr, 0, nullptr);
        RHI::SetMatrix(RHI::MM_World, e->m_FullXForm.data());
        Xui::XuiDrawQuad(0, 0, e->m_Width, e->m_Height, 0xFF0000FFu);
        // The world matrix is global render state; left in place, it would shift whatever is drawn
        // next.
        RHI::SetMatrixIdentity(RHI::MM_World);
        return XUI_S_OK;
    }
};

class XuiControlGLTest : public xuitest::XuiClassGLTest {
protected:
    void SetUp() override
    {
        XuiClassGLTest::SetUp();
        ASSERT_EQ(XUI_S_OK, TestQuad::Register());
        ASSERT_EQ(XUI_S_OK, LoadSkin("ControlSkin.xui", nullptr));
    }

    void TearDown() override
    {
        // Objects go before their class: a live TestQuad must not outlast its registration.
        DestroyObjects();
        TestQuad::Unregister();
        XuiClassGLTest::TearDown();
        // The caching switch is global, and the preload test turns it on, so it is turned off here
        // for the tests that follow.
        Xui::XuiCachingImageEnable(0);
    }

    // A skin whose visual "Swatch" (40 x 20) holds a quad reaching 20 pixels
    // past it on every side.
    void LoadSwatchSkin()
    {
        xuitest::WriteText(mDir.Path("swatch.xui"),
                           xuitest::Canvas("<XuiVisual><Properties><Id>Swatch</Id><Width>40</Width><Height>20</Height>"
                                           "</Properties><TestQuad><Properties><Id>q</Id><Width>80</Width>"
                                           "<Height>60</Height><Position>-20,-20,0</Position></Properties>"
                                           "</TestQuad></XuiVisual>"));
        // The second argument is the prefix the skin is filed under; a test must set the same text
        // as host prefix to find "Swatch".
        ASSERT_EQ(XUI_S_OK, XuiLoadVisualFromText(mDir.Path("swatch.xui").c_str(), "swatch"));
    }

    // Returns null both when the visual has no image presenter called "image" and when that
    // presenter shows nothing, so a null result alone does not tell the two apart.
    static Xui::XuiTexture* PresenterImage(_XUIOBJ* control)
    {
        _XUIOBJ* presenter = Xui::XuiFindChild(VisualOf(control), "image", nullptr);
        _XUIOBJ* part = XuiDynamicCast(presenter, Xui::XuiImagePresenter::s_hClass);
        return part ? static_cast<Xui::XuiImagePresenter*>(part->pInstance)->m_pImage : nullptr;
    }

};

TEST_F(XuiControlGLTest, ClipChildrenKeepsTheVisualInsideTheControl)
{
    LoadSwatchSkin();
    xuitest::g_hostPrefix = "swatch";
    _XUIOBJ* parent = Create("Host", "parent");
    _XUIOBJ* control = MakeControl("XuiControl", "Swatch", parent);
    XUIVector at = {100.0f, 100.0f, 0.0f};
    XuiElementSetPosition(control, &at);
    // The control now covers (100, 100) to (140, 120), while the quad, starting 20 pixels up and
    // left with 80 x 60, paints (80, 80) to (160, 140).
    XuiElementSetBounds(control, 40.0f, 20.0f);
    Xui::XuiElement* element = Xui::XuiElementFromHandle(control);

    struct Probe {
        int x, y;
        bool clippedRed;  // red with ClipChildren; all are red without
    };
    // The first two points lie just inside opposite corners of the control. The other four lie in
    // the overhang left, right, above and below, such as x = 85 between 80 and 100, so they are
    // red only without clipping.
    const std::vector<Probe> plain = {{101, 101, true}, {139, 119, true}, {85, 110, false}, {150, 110, false},
                                      {120, 85, false}, {120, 125, false}};
    for (int clip : {0, 1}) {
        // The loop ends with clipping on, and the scaled case below relies on that.
        element->m_ClipChildren = clip;
        Render(parent);
        for (const Probe& p : plain)
            EXPECT_EQ(clip && !p.clippedRed ? kBlack : kRed, pixel(p.x, p.y)) << p.x << ", " << p.y << " clip " << clip;
    }

    // Scaled by its parent the control covers (200, 200) to (280, 240).
    XUIVector twice = {2.0f, 2.0f, 1.0f};
    // Position and size both double: 100 becomes 200, and 200 + 2 * 40 gives 280. The overhang
    // grows to 40 pixels, so x = 190 would be red if the clip rectangle ignored the scale.
    XuiElementSetScale(parent, &twice);
    Render(parent);
    const std::vector<Probe> scaled = {{202, 202, true}, {278, 238, true}, {190, 220, false}, {290, 220, false},
                                       {240, 195, false}, {240, 245, false}};
    for (const Probe& p : scaled)
        EXPECT_EQ(p.clippedRed ? kRed : kBlack, pixel(p.x, p.y)) << p.x << ", " << p.y << " scaled";

    // The viewport is given back.
    RHI::Viewport after;
    // A viewport still narrowed to the control would cut off everything drawn after it.
    RHI::GetViewport(&after);
    EXPECT_EQ(480, after.width);
    EXPECT_EQ(272, after.height);

    // A hidden control draws no visual.
    XuiElementSetShow(control, 0);
    Render(parent);
    // This point lies inside the scaled control, so black can only mean that the visual was
    // skipped.
    EXPECT_EQ(kBlack, pixel(240, 220));
}

TEST_F(XuiControlGLTest, ImagesLoadOnceAndAFailedLoadKeepsThePreviousImage)
{
    xuitest::WriteText(mDir.Path("page.png"),
                       xuitest::ReadBytes(std::string(SB_SOURCE_DIR) + "/sample/Data/Tiles/Sample/sample_page0.png"));
    _XUIOBJ* host = Create("Host", "scene");
    _XUIOBJ* control = MakeControl("XuiControl", "XuiControl", host);
    Xui::XuiControl* c = Xui::XuiControlFromHandle(control);

    // Without a base path a new path is only stored.
    ASSERT_EQ(XUI_S_OK, SetString(control, "ImagePath", "page.png"));
    EXPECT_EQ(nullptr, PresenterImage(control));

    xuitest::g_hostBasePath = mDir.Path("");
    // The control already stores "page.png" from the step above, so another name in between makes
    // the next set a real change. This file does not exist, and the failed load adds nothing to
    // the cache count checked below.
    ASSERT_EQ(XUI_S_OK, SetString(control, "ImagePath", "other.png"));
    EXPECT_EQ(nullptr, PresenterImage(control));
    ASSERT_EQ(XUI_S_OK, SetString(control, "ImagePath", "page.png"));
    Xui::XuiTexture* page = PresenterImage(control);
    ASSERT_NE(nullptr, page);
    // Control and presenter hold the same texture pointer, not two loads of one file.
    EXPECT_EQ(page, c->m_pCurrentImage);
    EXPECT_EQ(64u, page->GetWidth());
    EXPECT_EQ(1u, c->m_ImageCache.Count());

    ASSERT_EQ(XUI_S_OK, SetString(control, "ImagePath", "missing.png"));
    EXPECT_EQ(page, PresenterImage(control));
    // Going back to the earlier path yields the same pointer and still one cache entry, so the
    // file was not loaded a second time.
    ASSERT_EQ(XUI_S_OK, SetString(control, "ImagePath", "page.png"));
    EXPECT_EQ(page, PresenterImage(control));
    EXPECT_EQ(1u, c->m_ImageCache.Count());

    // The source-image message loads without a base path.
    XUIMessageSourceImage source = {"missing.png"};
    XuiSendMessageData(control, XM_SET_SOURCE_DATA_IMAGE, &source, sizeof(source));
    // The path is stored even though its load failed, so the stored path and the shown image can
    // differ.
    EXPECT_EQ("missing.png", c->m_ImagePath);
    EXPECT_EQ(page, PresenterImage(control));
    // Cleared first, so that the string compared below can only come from the control's answer.
    source.szPath = nullptr;
    XuiSendMessageData(control, XM_GET_SOURCE_DATA_IMAGE, &source, sizeof(source));
    EXPECT_STREQ("missing.png", source.szPath);

    // A new visual is handed the image again at once.
    ASSERT_EQ(XUI_S_OK, SetString(control, "ImagePath", "page.png"));
    // Setting the name a control already has keeps its visual, so the test goes through "Plain" to
    // force a new "XuiControl" visual with a fresh presenter.
    ASSERT_EQ(XUI_S_OK, Xui::XuiControlSetVisual(control, "Plain"));
    ASSERT_EQ(XUI_S_OK, Xui::XuiControlSetVisual(control, "XuiControl"));
    EXPECT_EQ(page, PresenterImage(control));
}

TEST_F(XuiControlGLTest, AnimatedImagesArePreloadedIntoTheCache)
{
    WriteTga("a.tga");
    WriteTga("b.tga");
    WriteTga("c.tga");
    xuitest::g_hostBasePath = mDir.Path("");
    _XUIOBJ* host = BuildScene("<Host><Properties><Id>scene</Id></Properties>"
                               "<XuiControl><Properties><Id>c</Id><Visual>XuiControl</Visual>"
                               "<ImagePath>c.tga</ImagePath></Properties></XuiControl>"
                               "<Timelines><Timeline><Id>c</Id><TimelineProp>ImagePath</TimelineProp>"
                               "<KeyFrame><Time>0</Time><Prop>a.tga</Prop></KeyFrame>"
                               "<KeyFrame><Time>10</Time><Prop>b.tga</Prop></KeyFrame>"
                               "<KeyFrame><Time>20</Time><Prop>a.tga</Prop></KeyFrame>"
                               "</Timeline></Timelines></Host>");
    ASSERT_NE(nullptr, host);
    _XUIOBJ* control = XuiGetOuter(Xui::XuiFindChild(host, "c", nullptr));
    Xui::XuiControl* c = Xui::XuiControlFromHandle(control);
    ASSERT_NE(nullptr, c);

    // Caching is off at start: only the shown image is loaded.
    InitResources(control);
    ASSERT_NE(nullptr, VisualOf(control));
    EXPECT_EQ("c.tga", c->m_ImagePath);
    EXPECT_EQ(1u, c->m_ImageCache.Count());

    Xui::XuiCachingImageEnable(1);
    GLTextureManager* manager = gxGetTextureManager();
    // An arbitrary marker: after preloading, the load order must read 77 again and the loading
    // mode 0, so neither setting leaks out of the preload.
    manager->m_uiLoadOrder = 77;
    InitResources(control);
    for (const char* name : {"a.tga", "b.tga", "c.tga"})
        EXPECT_NE(nullptr, c->m_ImageCache.Find(name)) << name;
    // The key frames name a.tga twice and b.tga once, and the control's own path adds c.tga: four
    // mentions, three entries.
    EXPECT_EQ(3u, c->m_ImageCache.Count());
    // The presenter shows the reloaded texture, not the one released with the old cache.
    EXPECT_EQ(c->m_ImageCache.Find("c.tga"), PresenterImage(control));
    EXPECT_EQ(0, manager->m_iLoadingMode);
    EXPECT_EQ(77u, manager->m_uiLoadOrder);
    // The manager is shared, so queued loads and the marker are removed before another test uses
    // it.
    manager->ClearAsynLoadingCache();
    manager->m_uiLoadOrder = 0;
}

}  // namespace
