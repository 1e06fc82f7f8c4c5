/*
 * Checks how image elements and image presenters load, size, hit-test and draw their pictures,
 * using TGA files written to the fixture's directory. MakeImage stores the properties and the
 * path, then InitResources loads the texture into the image's cache and makes it m_pCurrent, which
 * hit tests and rendering depend on. XM_DISCARD_RESOURCES empties that cache, and a later
 * InitResources starts over. The texture manager and the caching switch are shared by the whole
 * process, so a test that changes them has to put them back.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "GERender/GLTextureManager.h"
#include "XuiClassGLTestSupport.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiImageClass.h"
#include "xui/Class/XuiImagePresenterClass.h"
#include "xui/Class/XuiVisualClass.h"
#include "xui/Core/XuiRender_GL.h"
#include "xui/Core/XuiTexture.h"

namespace {

using gltest::kBlack;
using gltest::kRed;
using gltest::pixel;

Xui::XuiImage* ImageOf(_XUIOBJ* hObj)
{
    return xuitest::PartOf<Xui::XuiImage>(hObj);
}

// Provides a host element and two pictures: one plain red, and one whose right half alone is
// opaque.
class XuiImageTest : public xuitest::XuiClassGLTest {
protected:
    void SetUp() override
    {
        XuiClassGLTest::SetUp();
        // Image paths in the tests are relative, so the base path has to point to the directory
        // before an image loads anything.
        xuitest::g_hostBasePath = mDir.Path("");
        mHost = Create("Host", "scene");
        // 100 x 50 in red.
        WriteTga("wide.tga", 100, 50, 24, [](int, int) { return std::string("\x00\x00\xff", 3); });
        WriteHalfClearTga("half.tga");
    }

    void TearDown() override
    {
        DestroyObjects();
        XuiClassGLTest::TearDown();
        // The switch is global and the timeline test turns it on. Left on, it would make images in
        // later tests load their key pictures too.
        Xui::XuiCachingImageEnable(0);
    }

    // An image under the host as a scene file makes it: the properties set,
    // then its resources initialised.
    _XUIOBJ* MakeImage(const char* path, float width, float height, uint32_t sizeMode = 0, int32_t effects = 0)
    {
        _XUIOBJ* image = Create("XuiImage", "img");
        Xui::XuiElement* element = Xui::XuiElementFromHandle(image);
        element->m_Width = width;
        element->m_Height = height;
        element->m_EnableEffects = effects;
        ImageOf(image)->m_SizeMode = sizeMode;
        // This call only stores the path; the loading happens in InitResources below. Size, mode
        // and effects therefore have to be set before that.
        EXPECT_EQ(XUI_S_OK, XuiImageElementSetImagePath(image, path));
        Link(mHost, image);
        InitResources(image);
        return image;
    }

    _XUIOBJ* mHost = nullptr;
};

// The point (50, 120) is mapped in a 200 x 200 element. Mode 2 centres the 100 x 50 picture: 50 -
// 50 = 0 and 120 - 75 = 45. Mode 4 stretches it: 50 / 2 = 25 and 120 / 4 = 30. Mode 8 scales both
// ways by the smaller factor, 2, from the top left: 25 and 60. Mode 16 does the same but centres
// the 200 x 100 result: (120 - 50) / 2 = 35.
TEST_F(XuiImageTest, TexelsOfEverySizeMode)
{
    struct Case {
        uint32_t mode;
        float tw, th, w, h;
        bool mapped;
        float tx, ty;
    } cases[] = {
        {0, 100, 50, 200, 200, true, 50, 120},
        // Mode 1 took the picture's size: its points are texels as in mode 0.
        {1, 100, 50, 200, 200, true, 50, 120},
        {2, 100, 50, 200, 200, true, 0, 45},
        {4, 100, 50, 200, 200, true, 25, 30},
        {8, 100, 50, 200, 200, true, 25, 60},
        {8, 50, 100, 200, 200, true, 25, 60},
        {16, 100, 50, 200, 200, true, 25, 35},
        {16, 50, 100, 200, 200, true, 0, 60},
        // No mode 7, and no mapping into an element without size.
        {7, 100, 50, 200, 200, false, 0, 0},
        {4, 100, 50, 0, 200, false, 0, 0},
        {16, 100, 50, 200, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        // Values that no case expects, so a mapping that succeeds without writing its results is
        // noticed.
        float tx = -99, ty = -99;
        bool mapped = Xui::XuiTransTexCoord(50, 120, c.mode, c.tw, c.th, c.w, c.h, &tx, &ty);
        EXPECT_EQ(c.mapped, mapped) << "mode " << c.mode;
        if (c.mapped && mapped) {
            EXPECT_FLOAT_EQ(c.tx, tx) << "mode " << c.mode << " " << c.tw << " x " << c.th;
            EXPECT_FLOAT_EQ(c.ty, ty) << "mode " << c.mode << " " << c.tw << " x " << c.th;
        }
    }
}

// With both sides 0 the picture's 100 x 50 is taken. With one side 0 that side takes the other's
// value and not the picture's ratio: a height of 30 gives 30 x 30, not 60 x 30. Mode 1 replaces
// even given sizes.
TEST_F(XuiImageTest, ElementsTakeTheirSizeFromThePicture)
{
    struct Case {
        float width, height;
        uint32_t mode;
        float expectWidth, expectHeight;
    } cases[] = {
        {0, 0, 0, 100, 50},
        {0, 30, 0, 30, 30},
        {40, 0, 0, 40, 40},
        {60, 20, 0, 60, 20},
        {10, 10, 1, 100, 50},
    };
    for (const Case& c : cases) {
        _XUIOBJ* image = MakeImage("wide.tga", c.width, c.height, c.mode);
        Xui::XuiElement* element = Xui::XuiElementFromHandle(image);
        EXPECT_EQ(c.expectWidth, element->m_Width) << c.width << " x " << c.height << " mode " << c.mode;
        EXPECT_EQ(c.expectHeight, element->m_Height) << c.width << " x " << c.height << " mode " << c.mode;
    }

    // A presenter is sized by the texture its control hands it.
    _XUIOBJ* presenter = Create("XuiImagePresenter", "p");
    Xui::XuiTexture* texture = nullptr;
    ASSERT_EQ(XUI_S_OK, Xui::XuiLoadTexture(mDir.Path("").c_str(), "wide.tga", &texture, 0));
    auto* part = static_cast<Xui::XuiImagePresenter*>(XuiDynamicCast(presenter, Xui::XuiImagePresenter::s_hClass)->pInstance);
    part->SetImage(texture);
    EXPECT_EQ(100.0f, Xui::XuiElementFromHandle(presenter)->m_Width);
    EXPECT_EQ(50.0f, Xui::XuiElementFromHandle(presenter)->m_Height);
    // The presenter lets go of the texture before the test gives up its own reference.
    part->SetImage(nullptr);
    Xui::XuiReleaseTexture(texture);
}

// A hit needs the point inside the element and, where a mask is kept, an opaque texel under it. At
// (105, 105) the point is in the clear left half, so it counts only without effects.
TEST_F(XuiImageTest, MaskedPicturesAreHitOnOpaqueTexelsOnly)
{
    // The image covers (100, 100) to (120, 110); its right half is opaque.
    struct Case {
        int32_t effects;
        uint32_t mode;
        float x, y;
        int32_t hit;
    } cases[] = {
        {1, 0, 115, 105, 1},
        {1, 0, 105, 105, 0},
        {1, 0, 125, 105, 0},
        {1, 0, 115, 112, 0},
        // Without effects no mask is kept: the whole rectangle is hit.
        {0, 0, 105, 105, 1},
        {0, 0, 115, 112, 0},
        {1, 1, 115, 105, 1},
        {1, 1, 105, 105, 0},
        {1, 4, 119, 109, 1},
        // A size mode that maps no texel is no hit.
        {1, 7, 115, 105, 0},
    };
    for (const Case& c : cases) {
        // Images of earlier passes stay under the host at the same place. The result is not
        // affected, because Hit asks this one image.
        _XUIOBJ* image = MakeImage("half.tga", 20, 10, c.mode, c.effects);
        XUIVector at = {100, 100, 0};
        XuiElementSetPosition(image, &at);
        EXPECT_EQ(c.hit, Hit(image, c.x, c.y)) << c.x << ", " << c.y << " effects " << c.effects << " mode " << c.mode;
    }

    // A presenter without a texture is never hit; with one it tests texels,
    // also of a texture loaded without a mask.
    _XUIOBJ* presenter = Create("XuiImagePresenter", "p");
    Xui::XuiElementFromHandle(presenter)->m_Width = 20;
    Xui::XuiElementFromHandle(presenter)->m_Height = 10;
    auto* part = static_cast<Xui::XuiImagePresenter*>(XuiDynamicCast(presenter, Xui::XuiImagePresenter::s_hClass)->pInstance);
    // The presenter was given no position, so its points are measured from the origin.
    EXPECT_EQ(0, Hit(presenter, 15, 5));
    // The fourth argument of XuiLoadTexture asks for the mask. Without one the clear half at (5,
    // 5) is hit as well, but (25, 5) still lies outside the width of 20.
    for (int mask : {1, 0}) {
        Xui::XuiTexture* texture = nullptr;
        ASSERT_EQ(XUI_S_OK, Xui::XuiLoadTexture(mDir.Path("").c_str(), "half.tga", &texture, mask));
        part->SetImage(texture);
        EXPECT_EQ(1, Hit(presenter, 15, 5)) << mask;
        EXPECT_EQ(mask ? 0 : 1, Hit(presenter, 5, 5)) << mask;
        EXPECT_EQ(0, Hit(presenter, 25, 5)) << mask;
        part->SetImage(nullptr);
        Xui::XuiReleaseTexture(texture);
    }
}

TEST_F(XuiImageTest, APathLoadsOnceUntilItsResourcesAreDiscarded)
{
    _XUIOBJ* image = MakeImage("wide.tga", 0, 0);
    Xui::XuiImage* self = ImageOf(image);
    Xui::XuiTexture* first = self->m_pCurrent;
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(1u, self->m_Cache.Count());

    // With the file gone, the same path again loads nothing.
    ASSERT_EQ(0, remove(mDir.Path("wide.tga").c_str()));
    // Setting the property loads at once, unlike XuiImageElementSetImagePath, which only stores
    // the path.
    ASSERT_EQ(XUI_S_OK, SetString(image, "ImagePath", "wide.tga", Xui::XuiImage::s_hClass));
    EXPECT_EQ(first, self->m_pCurrent);

    XUIMessageDiscardResources discard = {0};
    XuiSendMessageData(image, XM_DISCARD_RESOURCES, &discard, sizeof(discard));
    // The load state goes back to kImage while the path is kept, which lets InitResources load the
    // picture again.
    EXPECT_EQ(nullptr, self->m_pCurrent);
    EXPECT_TRUE(self->m_Cache.Empty());
    EXPECT_EQ(Xui::XuiImage::kImage, self->m_LoadState);

    // InitResources loads again: here the file is missing, which is said.
    testing::internal::CaptureStdout();
    InitResources(image);
    std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, said.find("XuiImage::SetImage failed file = " + mDir.Path("wide.tga") +
                                           ", XuiElement path = scene/img"))
        << said;
    EXPECT_EQ(nullptr, self->m_pCurrent);
    EXPECT_EQ(0, Hit(image, 5, 5));

    // The failed attempt is not remembered: once the file is back, the next InitResources
    // succeeds.
    WriteTga("wide.tga", 100, 50, 24, [](int, int) { return std::string("\x00\x00\xff", 3); });
    InitResources(image);
    EXPECT_NE(nullptr, self->m_pCurrent);

    // A new path that fails leaves no picture; an empty one says nothing.
    testing::internal::CaptureStdout();
    ASSERT_EQ(XUI_S_OK, SetString(image, "ImagePath", "missing.png", Xui::XuiImage::s_hClass));
    ASSERT_EQ(XUI_S_OK, SetString(image, "ImagePath", "", Xui::XuiImage::s_hClass));
    said = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, said.find("failed file = " + mDir.Path("missing.png"))) << said;
    // The comma matters: without it the search would match the message for missing.png, whose path
    // begins with the same directory.
    EXPECT_EQ(std::string::npos, said.find("failed file = " + mDir.Path("") + ",")) << said;
    EXPECT_EQ(nullptr, self->m_pCurrent);
    EXPECT_EQ(0, Hit(image, 5, 5));
}

TEST_F(XuiImageTest, SceneFilePathsLoadAndDrawNothing)
{
    for (const char* path : {"Page.xui", "Page.xur"}) {
        _XUIOBJ* image = MakeImage(path, 40, 40);
        Xui::XuiImage* self = ImageOf(image);
        EXPECT_EQ(Xui::XuiImage::kSceneFile, self->m_LoadState) << path;
        EXPECT_EQ(nullptr, self->m_pCurrent) << path;

        XUIMessageDiscardResources flags = {0};
        XuiSendMessageData(image, XM_GET_DISCARD_FLAGS, &flags, sizeof(flags));
        // Such an image answers with all bits set, and a discard with flags 0 then leaves its load
        // state alone, while a picture would go back to kImage.
        EXPECT_EQ(0xFFFFFFFFu, flags.dwFlags) << path;
        // The request above wrote its answer into the structure, so the flags are cleared before
        // it is sent again.
        flags.dwFlags = 0;
        XuiSendMessageData(image, XM_DISCARD_RESOURCES, &flags, sizeof(flags));
        EXPECT_EQ(Xui::XuiImage::kSceneFile, self->m_LoadState) << path;

        Render(mHost);
        EXPECT_EQ(kBlack, pixel(20, 20)) << path;
        XuiDestroyObject(image);
    }
}

TEST_F(XuiImageTest, PicturesDrawInTheSizeModeUnlessHiddenOrTransparent)
{
    _XUIOBJ* image = MakeImage("wide.tga", 40, 20, 4);
    XUIVector at = {100, 100, 0};
    XuiElementSetPosition(image, &at);
    Render(mHost);
    // Mode 4 shrinks the 100 x 50 picture to 40 x 20, so red reaches from (100, 100) to (140,
    // 120). The points lie a little inside and outside the edges.
    EXPECT_EQ(kRed, pixel(101, 101));
    EXPECT_EQ(kRed, pixel(138, 118));
    EXPECT_EQ(kBlack, pixel(142, 110));
    EXPECT_EQ(kBlack, pixel(120, 122));

    // Mode 0 crops the natural size to the element.
    ImageOf(image)->m_SizeMode = 0;
    // The element is now 200 wide, but the picture keeps its 100, so red ends at x = 200 and not
    // at 300.
    Xui::XuiElementFromHandle(image)->m_Width = 200;
    Render(mHost);
    EXPECT_EQ(kRed, pixel(198, 110));
    EXPECT_EQ(kBlack, pixel(202, 110));

    Xui::XuiElementFromHandle(image)->m_Opacity = 0.0f;
    Render(mHost);
    EXPECT_EQ(kBlack, pixel(120, 110));
    // Full opacity is restored first, so that hiding alone accounts for the black pixel.
    Xui::XuiElementFromHandle(image)->m_Opacity = 1.0f;
    XuiElementSetShow(image, 0);
    Render(mHost);
    EXPECT_EQ(kBlack, pixel(120, 110));
}

TEST_F(XuiImageTest, TimelinePicturesArePreloadedInQueueOrder)
{
    WriteTga("a.tga");
    WriteTga("b.tga");
    WriteTga("c.tga");
    _XUIOBJ* host = BuildScene("<Host><Properties><Id>scene</Id></Properties>"
                               "<XuiImage><Properties><Id>pic</Id><Width>10</Width><Height>10</Height>"
                               "<ImagePath>c.tga</ImagePath></Properties></XuiImage>"
                               "<Timelines><Timeline><Id>pic</Id><TimelineProp>ImagePath</TimelineProp>"
                               "<KeyFrame><Time>0</Time><Prop>a.tga</Prop></KeyFrame>"
                               "<KeyFrame><Time>10</Time><Prop>b.tga</Prop></KeyFrame>"
                               "<KeyFrame><Time>20</Time><Prop>a.tga</Prop></KeyFrame>"
                               "</Timeline></Timelines></Host>");
    ASSERT_NE(nullptr, host);
    _XUIOBJ* image = XuiGetOuter(Xui::XuiFindChild(host, "pic", nullptr));
    Xui::XuiImage* self = ImageOf(image);
    ASSERT_NE(nullptr, self);

    // Caching is off at start: only the shown picture loads.
    InitResources(image);
    EXPECT_EQ(1u, self->m_Cache.Count());

    // Queued, the key pictures go into group 1 behind the frame of the key
    // before them; the shown one keeps the manager's values and is sized
    // later by the stage.
    Xui::XuiCachingImageEnable(1);
    GLTextureManager* manager = gxGetTextureManager();
    manager->m_iLoadingMode = 1;
    // 77 is none of the key times 0, 10 and 20, so it shows which entries kept the manager's own
    // order.
    manager->m_uiLoadOrder = 77;
    InitResources(image);
    for (const char* name : {"a.tga", "b.tga", "c.tga"})
        EXPECT_NE(nullptr, self->m_Cache.Find(name)) << name;
    // Three pictures for four uses: a.tga is the first and the last key but is kept once.
    EXPECT_EQ(3u, self->m_Cache.Count());
    EXPECT_EQ(self->m_Cache.Find("c.tga"), self->m_pCurrent);
    const auto& queued = manager->m_LoadQueue.m_Pending;
    ASSERT_EQ(3u, queued.size());
    EXPECT_EQ(mDir.Path("a.tga"), queued[0].texture->m_sPath);
    EXPECT_EQ(1, queued[0].group);
    // The first key has none before it and keeps 77. The picture of the second key, b.tga, takes
    // the time of the first, 0. The third key names a.tga again and adds no entry.
    EXPECT_EQ(77u, queued[0].order);
    EXPECT_EQ(mDir.Path("b.tga"), queued[1].texture->m_sPath);
    EXPECT_EQ(1, queued[1].group);
    EXPECT_EQ(0u, queued[1].order);
    EXPECT_EQ(mDir.Path("c.tga"), queued[2].texture->m_sPath);
    EXPECT_EQ(0, queued[2].group);
    EXPECT_EQ(77u, queued[2].order);
    // The group and order used for the key pictures were only lent, and the manager has its own
    // values back afterwards.
    EXPECT_EQ(77u, manager->m_uiLoadOrder);
    EXPECT_EQ(0, manager->m_iLoadGroup);
    EXPECT_EQ(1u, Xui::XuiImage::m_NeedResize.count(image));
    // Empties the queue and resets the shared manager for the tests that follow. The reference
    // named queued must not be used after this.
    manager->ClearAsynLoadingCache();
    manager->m_iLoadingMode = 0;
    manager->m_uiLoadOrder = 0;

    // A destroyed image is no longer waiting for its size.
    XuiDestroyObject(host);
    // The host was destroyed by hand, so it is taken off the list; otherwise DestroyObjects would
    // destroy it a second time at tear-down.
    mRoots.pop_back();
    EXPECT_EQ(0u, Xui::XuiImage::m_NeedResize.count(image));
}

// A page loads its skin's message boxes' pictures ahead: those of the boxes'
// images and nine-grids, each once, none of other visuals; the box shown
// later takes the same texture, and the pictures go when released.
TEST_F(XuiImageTest, MessageBoxPicturesOfASkinLoadAhead)
{
    for (const char* name : {"panel.tga", "edge.tga", "other.tga"})
        WriteTga(name);
    const std::string skin = mDir.Path("PopupSkin.xui");
    xuitest::WriteText(skin, "<XuiCanvas>"
                    "<XuiVisual><Properties><Id>Plain</Id></Properties>"
                    "<XuiImage><Properties><Id>pic</Id><ImagePath>other.tga</ImagePath></Properties></XuiImage>"
                    "</XuiVisual>"
                    "<XuiVisual><Properties><Id>Notice</Id></Properties>"
                    "<XuiMessageBox><Properties><Id>box</Id></Properties>"
                    "<XuiImage><Properties><Id>back</Id><ImagePath>panel.tga</ImagePath></Properties></XuiImage>"
                    "<XuiGroup><Properties><Id>g</Id></Properties>"
                    "<XuiNineGrid><Properties><Id>frame</Id><TextureFileName>edge.tga</TextureFileName>"
                    "</Properties></XuiNineGrid>"
                    "<XuiImage><Properties><Id>again</Id><ImagePath>panel.tga</ImagePath></Properties></XuiImage>"
                    "<XuiImage><Properties><Id>none</Id></Properties></XuiImage>"
                    "</XuiGroup></XuiMessageBox></XuiVisual>"
                    "</XuiCanvas>");
    ASSERT_EQ(XUI_S_OK, XuiLoadVisualFromText(skin.c_str(), "popups"));
    GLTextureManager* manager = gxGetTextureManager();

    std::vector<Xui::XuiTexture*> held = XuiLoadSkinPopupImages("popups");
    // Two textures for four images and one nine-grid: panel.tga is named twice but held once, the
    // image without a path adds none, and other.tga belongs to a visual without a message box.
    ASSERT_EQ(2u, held.size());
    GLTexture* panel = manager->FindTextureByName(mDir.Path("panel.tga"));
    ASSERT_NE(nullptr, panel);
    EXPECT_NE(nullptr, manager->FindTextureByName(mDir.Path("edge.tga")));
    EXPECT_EQ(nullptr, manager->FindTextureByName(mDir.Path("other.tga")));
    EXPECT_TRUE(XuiLoadSkinPopupImages("no such skin").empty());

    // The box's image takes the held texture.
    _XUIOBJ* image = MakeImage("panel.tga", 0, 0);
    ASSERT_NE(nullptr, ImageOf(image)->m_pCurrent);
    EXPECT_EQ(panel, ImageOf(image)->m_pCurrent->gl());
    // The image has to go before the held textures are released. While it used panel.tga, the
    // manager would still find that texture.
    DestroyObjects();

    for (Xui::XuiTexture* texture : held)
        XuiReleaseTexture(texture);
    EXPECT_EQ(nullptr, manager->FindTextureByName(mDir.Path("panel.tga")));
    XuiFreeVisuals("popups");
}

// The host is a valid element without an image part, so each function must answer with the
// specific error.
TEST_F(XuiImageTest, FunctionsRefuseObjectsThatAreNoImages)
{
    const char* path = nullptr;
    EXPECT_EQ(XUI_E_NOT_AN_IMAGE, XuiImageElementGetImagePath(mHost, &path));
    EXPECT_EQ(XUI_E_NOT_AN_IMAGE, XuiImageElementSetImagePath(mHost, "x.png"));
    XUIImageContentInfo info = {};
    EXPECT_EQ(XUI_E_NOT_AN_IMAGE, XuiImageElementGetContentInfo(mHost, &info));

    // The path setter of the functions only stores the path.
    _XUIOBJ* image = MakeImage("", 10, 10);
    ASSERT_EQ(XUI_S_OK, XuiImageElementSetImagePath(image, "wide.tga"));
    ASSERT_EQ(XUI_S_OK, XuiImageElementGetImagePath(image, &path));
    EXPECT_STREQ("wide.tga", path);
    // The file exists, so the null pointer shows that nothing was loaded rather than that loading
    // failed.
    EXPECT_EQ(nullptr, ImageOf(image)->m_pCurrent);
    ASSERT_EQ(XUI_S_OK, XuiImageElementGetContentInfo(image, &info));
    EXPECT_EQ(12u, info.cbSize);
    EXPECT_EQ(XUI_S_OK, XuiImageElementGetLastError());
}

}  // namespace
