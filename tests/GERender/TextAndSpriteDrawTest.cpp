/*
 * Renders one wrapped, shadowed text and one animated sprite, then sorts every lit pixel of the
 * frame by the box it falls in. The boxes come from the text measuring and the model's own render
 * rectangle, so drawing and measuring are checked against each other. The render system comes up
 * first and goes down last, after the font and the model have been given back.
 */
#include <gtest/gtest.h>

#include <GLES/gl.h>

#include <cstring>
#include <string>

#include "BaseFramework/AppGameManager.h"
#include "GERender/AnimatedModel2D.h"
#include "GERender/FTFont.h"
#include "GERender/GLPort.h"
#include "TextureTestSupport.h"

namespace {

struct Box {
    int left, top, right, bottom;
    bool contains(int x, int y, int margin) const
    {
        // Right and bottom are exclusive, so without a margin the box holds exactly (right - left)
        // x (bottom - top) pixels. The margin widens it on all four sides.
        return x >= left - margin && x < right + margin && y >= top - margin && y < bottom + margin;
    }
};

} // namespace

// Starts the render system, draws wrapped text with a shadow and the sample
// sprite after ten frames, and keeps the picture as a PNG.
TEST(TextAndSpriteDraw, InkLiesInsideTheTextAndSpriteBoxes)
{
    fixtures::glContext();
    strcpy(anim2d::AnimatedSpriteDataManager::sPath, (std::string(SB_SOURCE_DIR) + "/sample/Data/AnimatedSprites").c_str());
    ASSERT_EQ(1, RH_InitRenderSystem());
    ASSERT_EQ(33, GDepthBuf.columns);
    ASSERT_EQ(20, GDepthBuf.rows);
    for (int r = 0; r < GDepthBuf.rows; ++r)
        for (int c = 0; c < GDepthBuf.columns; ++c)
            ASSERT_EQ(0.0f, GDepthBuf.cells[r][c]);
    anim2d::AnimatedSpriteDataManager::instance().reLoadSpriteName2ID();

    FTFGenConfig config;
    FTF_InitConfig(&config);
    config.resolution = 96;
    config.pointSize = 12;
    config.antiAlias = 1;
    config.preload = 1;
    config.lastChar = 255;
    _FTFont* font = FTF_CreateFont("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", &config);
    ASSERT_TRUE(font);

    glViewport(0, 0, GScreenWidth, GScreenHeight);
    glClearColor(0, 0, 0, 1);
    RH_ClearScreen();
    RH_Set2DMode(0, 0, GScreenWidth, GScreenHeight);
    const char* text = "Hello, story book";
    const int textX = 20, textY = 30;
    const FTVector4 colours[2] = {FTVector4(Fixed(0.5f), Fixed(0.5f), Fixed(0.5f), Fixed(1)),
                                  FTVector4(Fixed(1), Fixed(1), Fixed(1), Fixed(1))};
    ASSERT_EQ(1, FTF_DrawText(font, text, Fixed(textX), Fixed(textY), colours, 100, 100, FTF_DROPSHADOW, nullptr));
    // Measured from the origin, so textX and textY are added later.
    tMath::tAABB<int, 2> textBox;
    FTF_GetTextAABB(font, &textBox, text, Fixed(0), Fixed(0), 100, 100, FTF_DROPSHADOW);
    EXPECT_GT(textBox.max.y - textBox.min.y, FTF_GetFontHeight(font));  // wrapped

    anim2d::AnimatedModel2D model;
    ASSERT_EQ(1, model.load("Ball"));
    model.startAnimation(0, false, false);
    model.m_fX = 300;
    model.m_fY = 150;
    // Ten steps of a sixtieth of a second move the animation on before it is drawn.
    for (int frame = 0; frame < 10; ++frame)
        model.update(1.0f / 60);
    EXPECT_TRUE(model.render(1));
    EXPECT_TRUE(model.render(0));
    anim2d::AnimBox spriteRect;
    ASSERT_EQ(1, model.getCurrentRenderRect(&spriteRect));

    const unsigned width = unsigned(GScreenWidth), height = unsigned(GScreenHeight);
    fixtures::Bytes bottomUp(width * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    fixtures::Bytes rgba;
    // GL returns the bottom row first, while the PNG and the boxes count from the top, so rows are
    // copied from the last to the first. The decrement inside the test lets the unsigned counter
    // still reach row 0.
    for (unsigned y = height; y-- > 0;)
        rgba.insert(rgba.end(), bottomUp.begin() + y * width * 4, bottomUp.begin() + (y + 1) * width * 4);
    fixtures::writeFile(std::string(SB_BINARY_DIR) + "/text_and_sprite.png",
                        fixtures::pngFile(width, height, PNG_COLOR_TYPE_RGBA, 8, rgba));

    // Glyph quads reach one pixel past the measured box and the shadow one
    // more; the text block may overhang by a glyph's side bearing.
    const Box text1{textX + textBox.min.x, textY + textBox.min.y, textX + textBox.max.x, textY + textBox.max.y};
    const Box sprite{int(spriteRect.left), int(spriteRect.top), int(spriteRect.right), int(spriteRect.bottom)};
    int textInk = 0, spriteInk = 0, stray = 0;
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            const unsigned char* p = &rgba[(y * width + x) * 4];
            // The screen was cleared to black, so any colour at all counts as ink.
            if (p[0] + p[1] + p[2] == 0)
                continue;
            if (text1.contains(int(x), int(y), 3))
                ++textInk;
            else if (sprite.contains(int(x), int(y), 0))
                ++spriteInk;
            else
                ++stray;
        }
    }
    EXPECT_GT(textInk, 100);
    // Each of the 1024 pixels in the sprite's box must be lit, so a shift or a hole shows up here.
    EXPECT_EQ(32 * 32, spriteInk);
    EXPECT_EQ(0, stray);

    FTF_DestroyFont(font);
    model.release();
    RH_UninitRenderSystem();
}
