/*
 * Draws quads and textures into a GL context and checks the pixels read back, then covers texture
 * paths and the sharing of loaded textures. The fixture shifts the origin to (10, 10), fills
 * mTexture with a ramp whose colours identify their texels, and wraps it in mRecord, the form the
 * draw functions take. Tests compare at() with texel() or a plain colour and clear the screen
 * between draws, so that pixels from an earlier one cannot count. The last picture test uses the
 * sample files and their tile database, which must be loaded before the picture and unloaded after
 * its release.
 */
#include "xui/Core/XuiRender_GL.h"

#include <string>
#include <vector>

#include "../../GERender/GLTestSupport.h"
#include "GERender/GLDynamicRender.h"
#include "GERender/GLTexture.h"
#include "GERender/GLTextureManager.h"
#include "GERender/TilingTexture.h"
#include "xui/Core/XuiTexture.h"

using gltest::kBlack;
using gltest::kBlue;
using gltest::kRed;
using gltest::kGreen;
using gltest::kWhite;
using gltest::Rgba;
using Xui::XuiTexture;

namespace {

class XuiRenderGLTest : public gltest::GLFixture {
protected:
    void SetUp() override
    {
        // The base class has to run first, since the calls below need its GL context. With
        // blending off a pixel equals the drawn colour exactly; the sample picture test turns it
        // on again for transparency.
        GLFixture::SetUp();
        gltest::initDynamicRender();
        glDisable(GL_BLEND);
        // Boxes start at (10, 10) so that nothing touches the screen edge.
        glTranslatef(10, 10, 0);
    }

    // A width x height texture whose texel (x, y) has red 2x and green 2y.
    void load(unsigned width, unsigned height)
    {
        std::vector<uint8_t> rgb;
        // Doubling stays within 8 bits up to coordinate 127; the largest size used here is 100,
        // which gives 198. Blue is constantly 255, so even texel (0, 0) differs from the black
        // background.
        for (unsigned y = 0; y < height; ++y)
            for (unsigned x = 0; x < width; ++x)
                rgb.insert(rgb.end(), {uint8_t(2 * x), uint8_t(2 * y), 255});
        // Three bytes per pixel, hence 24 bits. A failed assertion leaves only this function, not
        // the calling test.
        ASSERT_EQ(mTexture.Load(rgb.data(), width, height, 24, "ramp"), 0);
        glBindTexture(GL_TEXTURE_2D, mTexture.GetID());
        // Nearest filtering yields exact texel colours; linear filtering would mix neighbours and
        // make the comparisons inexact.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }

    // Pixel (x, y) of the box.
    static Rgba at(int x, int y) { return pixel(10 + x, 10 + y); }
    // Must stay in step with the formula in load. Alpha reads as 255 because the source pixels
    // have none.
    static Rgba texel(int x, int y) { return Rgba{uint8_t(2 * x), uint8_t(2 * y), 255, 255}; }

    GLTexture mTexture{false, 10};
    // Holds the address of mTexture, so it stays usable when load fills the same object with
    // another size.
    XuiTexture mRecord{&mTexture, XuiTexture::kKindGL, 0};
};

TEST_F(XuiRenderGLTest, QuadTakesItsColourFromTheBytes)
{
    // Texturing is on so that the test shows two things: the solid quad is not textured, and the
    // caller's state is still on afterwards.
    glEnable(GL_TEXTURE_2D);
    EXPECT_EQ(Xui::XuiDrawQuad(0, 0, 20, 10, 0xFF00FF00u), XUI_S_OK);
    EXPECT_EQ(at(0, 0), kGreen);
    EXPECT_EQ(at(19, 9), kGreen);
    // Right edges are exclusive: a quad 20 wide covers columns 0 to 19.
    EXPECT_EQ(at(20, 9), kBlack);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
}

TEST_F(XuiRenderGLTest, CentreModeCropsOrCentres)
{
    // One row is enough because only the horizontal placement matters. The texture is 40 wider
    // than the first box and 40 narrower than the second, so 20 columns are cut off, or left
    // black, on either side.
    load(100, 1);
    // Into a box 60 wide: s from 0.2 to 0.8, texels 20 to 79.
    Xui::XuiDrawTexture(60, 1, &mRecord, Xui::XUI_SIZE_CENTRE, 0);
    EXPECT_EQ(at(0, 0), texel(20, 0));
    EXPECT_EQ(at(59, 0), texel(79, 0));
    EXPECT_EQ(at(60, 0), kBlack);

    // Into a box 140 wide: drawn from x = 20 to 120, whole texture.
    RH_ClearScreen();
    Xui::XuiDrawTexture(140, 1, &mRecord, Xui::XUI_SIZE_CENTRE, 0);
    EXPECT_EQ(at(19, 0), kBlack);
    EXPECT_EQ(at(20, 0), texel(0, 0));
    EXPECT_EQ(at(119, 0), texel(99, 0));
    EXPECT_EQ(at(120, 0), kBlack);
}

TEST_F(XuiRenderGLTest, SizeModesPlaceTheTexture)
{
    load(64, 32);
    // For the fitted modes the scale is the smaller of the two ratios. A 64 x 32 texture in a 100
    // x 20 box gets 20/32 = 0.625 and becomes 40 x 20; centred, it starts at (100 - 40) / 2 = 30.
    // Crop is limited by the box, while the natural size ignores it.
    struct Case {
        uint32_t mode;
        float w, h;
        int x0, y0, x1, y1;  // lit pixels, inclusive
    } const cases[] = {
        {Xui::XUI_SIZE_CROP, 40, 100, 0, 0, 39, 31},
        {Xui::XUI_SIZE_NATURAL, 10, 10, 0, 0, 63, 31},
        {Xui::XUI_SIZE_STRETCH, 100, 50, 0, 0, 99, 49},
        {Xui::XUI_SIZE_FIT, 100, 100, 0, 0, 99, 49},      // 2:1 into a square: (0, 0) to (100, 50)
        {Xui::XUI_SIZE_FIT, 100, 20, 0, 0, 39, 19},       // (0, 0) to (40, 20)
        {Xui::XUI_SIZE_FIT_CENTRE, 100, 100, 0, 25, 99, 74},
        {Xui::XUI_SIZE_FIT_CENTRE, 100, 20, 30, 0, 69, 19},
    };
    for (Case const& c : cases) {
        RH_ClearScreen();
        Xui::XuiDrawTexture(c.w, c.h, &mRecord, c.mode, 0);
        // Two opposite corners must be lit and the pixels just beyond them black, which pins the
        // exact extent. The left and top neighbours are checked only if the picture is offset
        // inside its box.
        EXPECT_NE(at(c.x0, c.y0), kBlack) << c.mode << " " << c.w << "x" << c.h;
        EXPECT_NE(at(c.x1, c.y1), kBlack) << c.mode << " " << c.w << "x" << c.h;
        EXPECT_EQ(at(c.x1 + 1, c.y1), kBlack) << c.mode << " " << c.w << "x" << c.h;
        EXPECT_EQ(at(c.x1, c.y1 + 1), kBlack) << c.mode << " " << c.w << "x" << c.h;
        if (c.x0 > 0) {
            EXPECT_EQ(at(c.x0 - 1, c.y0), kBlack) << c.mode << " " << c.w << "x" << c.h;
        }
        if (c.y0 > 0) {
            EXPECT_EQ(at(c.x0, c.y0 - 1), kBlack) << c.mode << " " << c.w << "x" << c.h;
        }
    }
    // Crop: the texture's own texels, not scaled.
    RH_ClearScreen();
    Xui::XuiDrawTexture(40, 100, &mRecord, Xui::XUI_SIZE_CROP, 0);
    EXPECT_EQ(at(39, 31), texel(39, 31));

    // An unknown mode draws nothing.
    RH_ClearScreen();
    Xui::XuiDrawTexture(40, 40, &mRecord, 3, 0);
    EXPECT_EQ(at(0, 0), kBlack);
}

TEST_F(XuiRenderGLTest, RegionsDrawTheirPartOfTheTexture)
{
    load(64, 32);
    // In texels the region runs from 32 to 48 across and from 16 to 32 down. That is 16 x 16, the
    // size of the box, so pixels map one to one: pixel (20, 20) is 15 from the corner and shows
    // texel (47, 31).
    Xui::XuiDrawRegionedTexture(5, 5, 16, 16, &mRecord, 0.5f, 0.5f, 0.75f, 1.0f);
    EXPECT_EQ(at(4, 5), kBlack);
    EXPECT_EQ(at(5, 5), texel(32, 16));
    EXPECT_EQ(at(20, 20), texel(47, 31));
    EXPECT_EQ(at(21, 20), kBlack);

    // Tiled pictures and empty records draw nothing.
    RH_ClearScreen();
    XuiTexture empty{nullptr, XuiTexture::kKindGL, 0};
    Xui::XuiDrawRegionedTexture(5, 5, 16, 16, &empty, 0, 0, 1, 1);
    Xui::XuiDrawTexture(16, 16, &empty, Xui::XUI_SIZE_STRETCH, 0);
    Xui::XuiDrawTexture(16, 16, nullptr, Xui::XUI_SIZE_STRETCH, 0);
    // This pixel lies inside all three boxes, so a draw by any of the calls would show.
    EXPECT_EQ(at(10, 10), kBlack);
}

// The quad an element keeps between frames is built again whenever what it
// is made from changes: after each change the kept draw lights the same
// pixels as a draw without the cache, and the change shows on screen.
TEST_F(XuiRenderGLTest, KeptQuadFollowsEveryChangeOfItsInputs)
{
    glEnable(GL_TEXTURE_2D);
    struct Input {
        float w, h;
        uint32_t mode;
        unsigned tw, th;
    };
    // Before and after differ in a single input, so a stale quad can be traced to the input that
    // was not compared.
    struct Case {
        char const* what;
        Input before, after;
    } const cases[] = {
        {"width", {40, 20, Xui::XUI_SIZE_STRETCH, 64, 32}, {60, 20, Xui::XUI_SIZE_STRETCH, 64, 32}},
        {"height", {40, 20, Xui::XUI_SIZE_STRETCH, 64, 32}, {40, 30, Xui::XUI_SIZE_STRETCH, 64, 32}},
        {"size mode", {100, 40, Xui::XUI_SIZE_CROP, 64, 32}, {100, 40, Xui::XUI_SIZE_CENTRE, 64, 32}},
        {"texture width", {100, 40, Xui::XUI_SIZE_NATURAL, 64, 32}, {100, 40, Xui::XUI_SIZE_NATURAL, 48, 32}},
        {"texture height", {100, 40, Xui::XUI_SIZE_NATURAL, 64, 32}, {100, 40, Xui::XUI_SIZE_NATURAL, 64, 16}},
        {"to a mode that draws nothing", {40, 20, Xui::XUI_SIZE_STRETCH, 64, 32}, {40, 20, 3, 64, 32}},
        {"from a mode that drew nothing", {40, 20, 3, 64, 32}, {40, 20, Xui::XUI_SIZE_STRETCH, 64, 32}},
    };
    // Every pixel of the area any case can light.
    auto grab = [] {
        std::vector<Rgba> area(110 * 50);
        // GL counts rows from the bottom. Row 271 - 59 = 212 is screen row 59 from the top, and 50
        // rows upwards end at row 10, where the boxes begin.
        glReadPixels(10, 271 - 59, 110, 50, GL_RGBA, GL_UNSIGNED_BYTE, area.data());
        return area;
    };
    auto reload = [this](unsigned w, unsigned h) {
        // The same GLTexture object is refilled, so the record and its pointer do not change. A
        // kept quad has to notice the new size itself.
        mTexture.Clear();
        load(w, h);
    };
    for (Case const& c : cases) {
        // A fresh cache per case, filled by the first draw and carried into the second.
        Xui::XuiQuadCache kept;
        reload(c.before.tw, c.before.th);
        RH_ClearScreen();
        Xui::XuiDrawTexture(c.before.w, c.before.h, &mRecord, c.before.mode, 0, &kept);
        std::vector<Rgba> const before = grab();

        reload(c.after.tw, c.after.th);
        RH_ClearScreen();
        Xui::XuiDrawTexture(c.after.w, c.after.h, &mRecord, c.after.mode, 0, &kept);
        std::vector<Rgba> const drawn = grab();
        RH_ClearScreen();
        // Without the last argument nothing is kept, which makes this draw the reference.
        Xui::XuiDrawTexture(c.after.w, c.after.h, &mRecord, c.after.mode, 0);
        std::vector<Rgba> const fresh = grab();
        EXPECT_TRUE(drawn == fresh) << c.what;
        // Guards the case itself: if both inputs lit the same pixels, a stale quad would pass
        // unnoticed.
        EXPECT_FALSE(fresh == before) << c.what << ": the case changes nothing";

        // Unchanged, the kept quad draws the same again.
        RH_ClearScreen();
        Xui::XuiDrawTexture(c.after.w, c.after.h, &mRecord, c.after.mode, 0, &kept);
        EXPECT_TRUE(grab() == fresh) << c.what;
    }
}

TEST(XuiTexturePaths, EmptyAndOverlongPathsAreRefused)
{
    // Starts non-null so that the test can see a refused load write null.
    XuiTexture* texture = reinterpret_cast<XuiTexture*>(1);
    EXPECT_EQ(Xui::XuiLoadTexture("Data/", "", &texture, 0), XUI_E_FAIL);
    EXPECT_EQ(texture, nullptr);
    std::string const longName(300, 'a');
    EXPECT_EQ(Xui::XuiLoadTexture("Data/", longName.c_str(), &texture, 0), XUI_E_FAIL);
    EXPECT_EQ(Xui::XuiLoadTexture(nullptr, "no/such/file.png", &texture, 1), XUI_E_FAIL);
    EXPECT_EQ(texture, nullptr);

    EXPECT_EQ(Xui::XuiIsTextureExist("Data/", ""), 0);
    EXPECT_EQ(Xui::XuiIsTextureExist(nullptr, longName.c_str()), 0);
    // The directory ends in backslashes, so they must be converted before the file is looked up.
    // The check is for existence alone: config.xml is not a picture.
    EXPECT_EQ(Xui::XuiIsTextureExist((std::string(SB_SOURCE_DIR) + "\\sample\\Data\\").c_str(), "config.xml"), 1);
    EXPECT_EQ(Xui::XuiIsTextureExist((std::string(SB_SOURCE_DIR) + "/sample/Data/").c_str(), "missing.png"), 0);

    // An array, because the separators are replaced in place. The result points at the terminator,
    // which is path + 5 for five characters.
    char path[] = "a\\b\\c";
    EXPECT_EQ(Xui::XuiTexturePathReplace(path), path + 5);
    EXPECT_STREQ(path, "a/b/c");
    EXPECT_EQ(Xui::XuiReleaseTexture(nullptr), XUI_S_OK);
}

// The sample's 40 x 20 picture (red, green / blue, white quarters) as a
// tiled picture in every draw mode, and its page (64 x 64, the picture's
// cells in 18-pixel slots, transparent elsewhere) as a plain texture in
// every size mode.
TEST_F(XuiRenderGLTest, SamplePictureAndPageInEveryMode)
{
    // With blending on, the transparent parts of the page leave the black background visible.
    glEnable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    ASSERT_EQ(Tix_LoadDataBase((std::string(SB_SOURCE_DIR) + "/sample/Data/Tiles/").c_str(), "tiles.db"), 0);
    XuiTexture* picture = nullptr;
    ASSERT_EQ(Xui::XuiLoadTexture(nullptr, "Data/Tiles/Sample/picture.png", &picture, 0), 0);
    ASSERT_EQ(picture->m_iKind, XuiTexture::kKindTiled);
    EXPECT_EQ(picture->GetWidth(), 40u);

    struct Probe {
        int x, y;
        Rgba colour;
    };
    struct Case {
        uint32_t mode;
        float w, h;
        std::vector<Probe> probes;
    };
    // The probes follow from a 40 x 20 picture in a 100 x 40 box. Mode 2 centres it at (30, 10).
    // Mode 4 stretches it, so the colours meet at x = 50. Mode 8 doubles it to 80 x 40, leaving x
    // = 85 black, and mode 16 centres that result at x = 10.
    std::vector<Case> const tiled = {
        {0, 100, 40, {{5, 5, kRed}, {35, 5, kGreen}, {5, 15, kBlue}, {35, 15, kWhite}, {45, 5, kBlack}}},
        {2, 100, 40, {{35, 15, kRed}, {65, 25, kWhite}, {25, 15, kBlack}, {35, 5, kBlack}}},
        {4, 100, 40, {{5, 5, kRed}, {45, 5, kRed}, {55, 5, kGreen}, {5, 35, kBlue}, {95, 35, kWhite}}},
        {8, 100, 40, {{5, 5, kRed}, {75, 35, kWhite}, {85, 5, kBlack}}},
        {16, 100, 40, {{5, 5, kBlack}, {15, 5, kRed}, {85, 35, kWhite}, {95, 5, kBlack}}},
        {3, 100, 40, {{5, 5, kBlack}}},
    };
    for (Case const& c : tiled) {
        RH_ClearScreen();
        Xui::XuiDrawTexture(c.w, c.h, picture, c.mode, 0);
        for (Probe const& p : c.probes)
            EXPECT_EQ(at(p.x, p.y), p.colour) << "tiled mode " << c.mode << " at " << p.x << ", " << p.y;
    }
    Xui::XuiReleaseTexture(picture);
    Tix_UnloadDataBase();

    XuiTexture* page = nullptr;
    ASSERT_EQ(Xui::XuiLoadTexture((std::string(SB_SOURCE_DIR) + "/sample/Data/Tiles/Sample/").c_str(), "sample_page0.png", &page, 0), 0);
    ASSERT_EQ(page->m_iKind, XuiTexture::kKindGL);
    // The same modes with the 64 x 64 page. Where it is centred in a box 128 wide it starts at x =
    // 32, so pixel 37 shows page column 5. Stretched to 128 x 128, pixel (80, 10) shows page pixel
    // (40, 5), the green cell that mode 1 finds unscaled.
    std::vector<Case> const plain = {
        {0, 32, 32, {{5, 5, kRed}, {31, 5, kGreen}, {5, 14, kBlue}, {33, 5, kBlack}}},
        {1, 10, 10, {{40, 5, kGreen}, {60, 60, kBlack}}},
        {2, 128, 64, {{37, 5, kRed}, {20, 5, kBlack}}},
        {4, 128, 128, {{10, 10, kRed}, {80, 10, kGreen}}},
        {8, 128, 64, {{5, 5, kRed}, {70, 5, kBlack}}},
        {16, 128, 64, {{37, 5, kRed}, {20, 5, kBlack}}},
    };
    for (Case const& c : plain) {
        RH_ClearScreen();
        Xui::XuiDrawTexture(c.w, c.h, page, c.mode, 0);
        for (Probe const& p : c.probes)
            EXPECT_EQ(at(p.x, p.y), p.colour) << "size mode " << c.mode << " at " << p.x << ", " << p.y;
    }
    Xui::XuiReleaseTexture(page);
}

TEST(XuiTextureMask, TheMaskUpgradeReachesEveryUser)
{
    // This test runs without the fixture, so it has to make the GL context current itself before
    // loading.
    gltest::makeCurrent();
    const std::string path = std::string(SB_SOURCE_DIR) + "/sample/Data/Tiles/Sample/";
    char const* dir = path.c_str();
    XuiTexture *first = nullptr, *second = nullptr;
    ASSERT_EQ(Xui::XuiLoadTexture(dir, "sample_page0.png", &first, 0), 0);
    GLTexture* shared = first->gl();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->m_pAlphaMask, nullptr);
    // The same path with the mask flag set yields the texture already loaded, and the mask is
    // added to that shared object, so the first record sees it as well.
    ASSERT_EQ(Xui::XuiLoadTexture(dir, "sample_page0.png", &second, 1), 0);
    EXPECT_EQ(second->gl(), shared);
    EXPECT_EQ(second->m_bMask, 1);
    ASSERT_NE(shared->m_pAlphaMask, nullptr);
    // Page pixel (5, 5) is in the first slot, (60, 60) outside every slot.
    EXPECT_EQ(shared->GetAlphaMaskValue(5, 5), 1);
    EXPECT_EQ(shared->GetAlphaMaskValue(60, 60), 0);
    // The mask must not have produced a second texture under a name of its own.
    EXPECT_EQ(gxGetTextureManager()->FindTextureByName(std::string(dir) + "sample_page0.png<mask>"), nullptr);
    // Both users have to let go before the manager forgets the texture. One goes through the
    // release call and the other through the resource destructor, so both ways must give up their
    // share.
    Xui::XuiReleaseTexture(first);
    Xui::XuiResDtor<XuiTexture>::Dtor(second);
    EXPECT_EQ(gxGetTextureManager()->FindTextureByName(std::string(dir) + "sample_page0.png"), nullptr);
}

}  // namespace
