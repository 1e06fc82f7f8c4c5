// The start-up splash of sample/Data loads through the texture manager and is
// drawn full screen with plain GL ES 1.1; the frame is saved as a PNG.
#include "GERender/GLTextureManager.h"

#include "SplashImage.h"
#include "TextureTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

using fixtures::Bytes;

namespace {

const std::string kSplash = std::string(SB_SOURCE_DIR) + "/sample/Data/Logo_Screen/bg1.udi";

TEST(SplashTest, SampleSplashIsWhatTheGeneratorWrites)
{
    std::ifstream in(kSplash, std::ios::binary);
    // A missing file would otherwise read as zero bytes and fail below with a misleading hint.
    ASSERT_TRUE(in.good()) << kSplash;
    const Bytes stored((std::istreambuf_iterator<char>(in)), {});
    // The stored file must equal the generator's output byte for byte, so a change to the colours
    // or shapes in SplashImage.h also needs the file written anew.
    EXPECT_EQ(splash::file(), stored) << "run make_splash_udi again";
}

TEST(SplashTest, SplashDrawsFullScreenInASavedFrame)
{
    // Loading creates a GL texture, so a context has to exist first.
    ASSERT_TRUE(fixtures::glContext().IsValid());
    GLTextureManager* manager = gxGetTextureManager();
    GLTexture* texture = manager->LoadTexture(kSplash.c_str(), "Data/Logo_Screen/bg1.udi", nullptr, false);
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(3u, texture->GetFormat());
    // One byte per pixel, 480 x 272 = 130560, plus 256 palette entries of 2 bytes, 512.
    EXPECT_EQ(splash::kWidth * splash::kHeight + 512, texture->m_uiVRamSize);

    // The whole texture over the whole screen.
    const unsigned width = Quorvel::Selk::kScreenWidth, height = Quorvel::Selk::kScreenHeight;
    // With equal sizes each screen pixel shows one texel, so the points below can be looked up
    // directly with indexAt.
    ASSERT_EQ(width, splash::kWidth);
    ASSERT_EQ(height, splash::kHeight);
    const Bytes frame = fixtures::drawAndRead(texture->GetID(), width, height);
    const std::string dir = std::string(SB_BINARY_DIR) + "/frames";
    ASSERT_EQ(0, system(("mkdir -p '" + dir + "'").c_str()));
    fixtures::writeFile(dir + "/splash.png", fixtures::pngFile(width, height, PNG_COLOR_TYPE_RGBA, 8, frame));

    struct Point {
        const char* name;
        unsigned x, y;
    };
    const Point points[] = {{"sky", 10, 10}, {"lower sky", 20, 150}, {"sun", 360, 80}, {"hill", 240, 260},
                             {"top-left corner", 0, 0}, {"bottom-right corner", 479, 271}};
    for (const Point& p : points) {
        SCOPED_TRACE(p.name);
        unsigned char rgb[3];
        // This is the colour before packing to 565, which drops up to 7 from red and blue and up
        // to 3 from green. The tolerance of 8 covers that.
        splash::entryColour(splash::indexAt(p.x, p.y), rgb);
        const unsigned char* pixel = &frame[(p.y * width + p.x) * 4];
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(rgb[c], pixel[c], 8) << "channel " << c;
    }
    manager->ReleaseTexture(texture);
}

} // namespace
