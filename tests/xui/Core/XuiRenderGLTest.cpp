#include "xui/Core/XuiRender_GL.h"

#include <string>
#include <vector>

#include "../../GERender/GLTestSupport.h"
#include "GERender/GLDynamicRender.h"
#include "GERender/GLTexture.h"
#include "xui/Core/XuiTexture.h"

using gltest::kBlack;
using gltest::kGreen;
using gltest::kWhite;
using gltest::Rgba;
using Xui::XuiTexture;

namespace {

class XuiRenderGLTest : public gltest::GLFixture {
protected:
    void SetUp() override
    {
        GLFixture::SetUp();
        static bool initialised = false;
        if (!initialised) {
            GLDynamicRender::instance().Init();
            initialised = true;
        }
        glDisable(GL_BLEND);
        // Boxes start at (10, 10) so that nothing touches the screen edge.
        glTranslatef(10, 10, 0);
    }

    // A width x height texture whose texel (x, y) has red 2x and green 2y.
    void load(unsigned width, unsigned height)
    {
        std::vector<uint8_t> rgb;
        for (unsigned y = 0; y < height; ++y)
            for (unsigned x = 0; x < width; ++x)
                rgb.insert(rgb.end(), {uint8_t(2 * x), uint8_t(2 * y), 255});
        ASSERT_EQ(mTexture.Load(rgb.data(), width, height, 24, "ramp"), 0);
        glBindTexture(GL_TEXTURE_2D, mTexture.GetID());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }

    // Pixel (x, y) of the box.
    static Rgba at(int x, int y) { return pixel(10 + x, 10 + y); }
    static Rgba texel(int x, int y) { return Rgba{uint8_t(2 * x), uint8_t(2 * y), 255, 255}; }

    GLTexture mTexture{false, 10};
    XuiTexture mRecord{&mTexture, XuiTexture::kKindGL, 0};
};

TEST_F(XuiRenderGLTest, QuadTakesItsColourFromTheBytes)
{
    glEnable(GL_TEXTURE_2D);
    EXPECT_EQ(Xui::XuiDrawQuad(0, 0, 20, 10, 0xFF00FF00u), XUI_S_OK);
    EXPECT_EQ(at(0, 0), kGreen);
    EXPECT_EQ(at(19, 9), kGreen);
    EXPECT_EQ(at(20, 9), kBlack);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
}

TEST_F(XuiRenderGLTest, CentreModeCropsOrCentres)
{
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
    EXPECT_EQ(at(10, 10), kBlack);
}

TEST(XuiTexturePaths, EmptyAndOverlongPathsAreRefused)
{
    XuiTexture* texture = reinterpret_cast<XuiTexture*>(1);
    EXPECT_EQ(Xui::XuiLoadTexture("Data/", "", &texture, 0), XUI_E_FAIL);
    EXPECT_EQ(texture, nullptr);
    std::string const longName(300, 'a');
    EXPECT_EQ(Xui::XuiLoadTexture("Data/", longName.c_str(), &texture, 0), XUI_E_FAIL);
    EXPECT_EQ(Xui::XuiLoadTexture(nullptr, "no/such/file.png", &texture, 1), XUI_E_FAIL);
    EXPECT_EQ(texture, nullptr);

    EXPECT_EQ(Xui::XuiIsTextureExist("Data/", ""), 0);
    EXPECT_EQ(Xui::XuiIsTextureExist(nullptr, longName.c_str()), 0);
    EXPECT_EQ(Xui::XuiIsTextureExist(SB_SOURCE_DIR "\\sample\\Data\\", "config.xml"), 1);
    EXPECT_EQ(Xui::XuiIsTextureExist(SB_SOURCE_DIR "/sample/Data/", "missing.png"), 0);

    char path[] = "a\\b\\c";
    EXPECT_EQ(Xui::XuiTexturePathReplace(path), path + 5);
    EXPECT_STREQ(path, "a/b/c");
    EXPECT_EQ(Xui::XuiReleaseTexture(nullptr), XUI_S_OK);
}

}  // namespace
