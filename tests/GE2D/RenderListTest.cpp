/*
 * Checks which entries XRenderAbleController draws, in what order, and how long it keeps them.
 * Squares are added out of depth order to a list whose view box is already set, and those that get
 * drawn write to one shared log. After render() the test compares that log and the pixels read
 * back from the screen, so a wrong order shows both as calls and as colours.
 */
#include "GE2D/BaseObject/XRenderAbleController.h"
#include "GERender/GLTestSupport.h"

#include <vector>

namespace {

// A filled square that records the order of its passes.
struct Square : IRenderAble {
    Square(float depth, gltest::Rgba colour, float x, float y, std::vector<float>* log)
        : depth(depth), colour(colour), x(x), y(y), log(log)
    {
    }
    // The sign tells the two passes apart in the one log: depth 5 gives -5 here and 5 in render().
    void renderZPass() override { log->push_back(-depth); }
    void render() override
    {
        log->push_back(depth);
        const GLfloat vertices[] = {x, y, x + 20, y, x, y + 20, x + 20, y + 20};
        glDisable(GL_TEXTURE_2D);
        glColor4f(colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, 1.0f);
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(2, GL_FLOAT, 0, vertices);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glDisableClientState(GL_VERTEX_ARRAY);
    }
    RenderParams getRenderParams() override
    {
        RenderParams params;
        params.enabled = enabled;
        params.depth = depth;
        params.minX = boxX;
        params.minY = y;
        params.maxX = boxX + 20;
        params.maxY = y + 20;
        return params;
    }
    float depth;
    gltest::Rgba colour;
    float x, y;
    // Starts equal to x, so the reported box fits the drawn square until a test moves boxX alone.
    // x is declared earlier and is therefore already set here.
    float boxX = x;
    bool enabled = true;
    std::vector<float>* log;
};

class RenderList : public gltest::GLFixture {};

TEST_F(RenderList, DrawsFromTheFarthestDepthAndLeavesOutDisabledAndCulledEntries)
{
    std::vector<float> log;
    // Three squares that overlap in the 10 x 10 pixels from (20, 20).
    Square far(5, gltest::kRed, 10, 10, &log), near(1, gltest::kGreen, 20, 20, &log),
        middle(3, gltest::kBlue, 15, 15, &log);
    Square disabled(0, gltest::kWhite, 100, 100, &log);
    disabled.enabled = false;
    // Drawn on screen if it were drawn, but its box lies wholly left of the view.
    Square culled(0, gltest::kWhite, 200, 100, &log);
    culled.boxX = -50;

    XRenderAbleController list;
    list.setViewBox(0, 0, 480, 272);
    for (IRenderAble* entry : std::initializer_list<IRenderAble*>{&far, &disabled, &near, &culled, &middle})
        list.add(entry);
    EXPECT_FALSE(list.isNeedRender(&disabled));
    EXPECT_FALSE(list.isNeedRender(&culled));
    EXPECT_TRUE(list.isNeedRender(&far));
    list.render();

    const unsigned width = 480, height = 272;
    fixtures::Bytes bottomUp(width * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    fixtures::Bytes rgba;
    // OpenGL returns the bottom row first and a PNG starts with the top one, so rows are copied
    // from 271 down to 0.
    for (unsigned y = height; y-- > 0;)
        rgba.insert(rgba.end(), bottomUp.begin() + y * width * 4, bottomUp.begin() + (y + 1) * width * 4);
    fixtures::writeFile(std::string(SB_BINARY_DIR) + "/ge2d_render_list.png",
                        fixtures::pngFile(width, height, PNG_COLOR_TYPE_RGBA, 8, rgba));

    // Both passes run from far to near, and the whole depth pass comes before the first colour.
    // The two left-out squares would have logged 0.
    EXPECT_EQ(log, std::vector<float>({-5, -3, -1, 5, 3, 1}));
    EXPECT_EQ(pixel(25, 25), gltest::kGreen);
    // (17, 17) lies in blue (15 to 35) and red (10 to 30) but outside green, which starts at 20,
    // so blue must cover red.
    EXPECT_EQ(pixel(17, 17), gltest::kBlue);
    EXPECT_EQ(pixel(12, 12), gltest::kRed);
    EXPECT_EQ(pixel(110, 110), gltest::kBlack);
    EXPECT_EQ(pixel(210, 110), gltest::kBlack);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    // The list is kept until the world clears it for the next frame.
    EXPECT_EQ(list.getCount(), 5);
    list.clear();
    EXPECT_EQ(list.getCount(), 0);
}

}  // namespace
