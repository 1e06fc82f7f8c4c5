// The finger trail of letter tracing: gaps filled every quarter width,
// repeats and jumps ignored, a pool of 300 points that stops the trail when
// full until it is emptied, and one batch of two squares' triangles per
// point in the current matrix.
#include "IStage/Brush.h"

#include <gtest/gtest.h>

#include <vector>

#include "GERender/GLDynamicRender.h"
#include "../GERender/GLTestSupport.h"

namespace {

typedef Misc::Brush::Point Point;

// The trail, oldest point first.
std::vector<Point> Trail(const Misc::Brush& brush)
{
    std::vector<Point> points;
    for (Point* p = brush.newest(); p; p = Misc::Brush::older(p))
        points.insert(points.begin(), *p);
    return points;
}

std::vector<float> Xs(const Misc::Brush& brush)
{
    std::vector<float> xs;
    for (const Point& p : Trail(brush))
        xs.push_back(p.x);
    return xs;
}

TEST(Brush, GapsAreFilledRepeatsAndJumpsIgnored)
{
    Misc::Brush brush;
    EXPECT_EQ(brush.mWidth, 16.0f);
    EXPECT_EQ(brush.mTexture, nullptr);
    // The first point goes in wherever it is.
    brush.Drawto(Point(0, 0));
    brush.Drawto(Point(20, 0));
    EXPECT_EQ(Xs(brush), (std::vector<float>{0, 4, 8, 12, 16, 20}));
    brush.Drawto(Point(20, 0));
    EXPECT_EQ(Trail(brush).size(), 6u);

    Misc::Brush jump;
    jump.Drawto(Point(0, 0));
    jump.Drawto(Point(80.5f, 0)); // more than five widths
    EXPECT_EQ(Trail(jump).size(), 1u);
    jump.Drawto(Point(80, 0)); // exactly five widths
    const std::vector<Point> trail = Trail(jump);
    ASSERT_EQ(trail.size(), 21u);
    EXPECT_EQ(trail.back().x, 80.0f);
    EXPECT_NEAR(trail[19].x, 76.0f, 1e-4);

    // Along a diagonal the filled points lie on the segment, a step apart.
    Misc::Brush diagonal;
    diagonal.mWidth = 20.0f;
    diagonal.Drawto(Point(0, 0));
    diagonal.Drawto(Point(30, 40));
    const std::vector<Point> slant = Trail(diagonal);
    ASSERT_EQ(slant.size(), 11u);
    EXPECT_NEAR(slant[1].x, 3.0f, 1e-4);
    EXPECT_NEAR(slant[1].y, 4.0f, 1e-4);
}

TEST(Brush, AFullPoolStopsTheTrailUntilItVanishes)
{
    Misc::Brush brush;
    brush.Drawto(Point(0, 0));
    for (int k = 1; k <= 100; ++k)
        brush.Drawto(Point(0, 20.0f * k)); // five points each
    EXPECT_EQ(Trail(brush).size(), 300u);
    EXPECT_EQ(brush.getUsedNum(), 300u);
    const Point last = *brush.newest();
    brush.Drawto(Point(last.x + 10, last.y));
    EXPECT_EQ(Trail(brush).size(), 300u);
    EXPECT_EQ(brush.newest()->x, last.x);

    brush.vanish();
    EXPECT_EQ(brush.newest(), nullptr);
    EXPECT_EQ(brush.getUsedNum(), 0u);
    brush.Drawto(Point(500, 500)); // a fresh trail starts anywhere
    brush.Drawto(Point(504, 500));
    EXPECT_EQ(Xs(brush), (std::vector<float>{500, 504}));
}

TEST(Brush, DrawsASquareOfItsWidthAroundEveryPoint)
{
    gltest::makeCurrent();
    gltest::initDynamicRender();
    Misc::Brush brush;
    brush.render(); // nothing to draw
    EXPECT_EQ(gltest::pixel(12, 10), gltest::kBlack);
    // Without a picture the squares take the vertex colour, white.
    brush.Drawto(Point(10, 10));
    brush.Drawto(Point(14, 10));
    brush.Drawto(Point(100, 100)); // a jump: not drawn
    brush.render();
    const struct {
        int x, y;
        bool inked;
    } probes[] = {{3, 3, true}, {12, 10, true}, {21, 17, true}, {23, 10, false}, {12, 19, false}, {100, 100, false}};
    for (const auto& p : probes)
        EXPECT_EQ(gltest::pixel(p.x, p.y), p.inked ? gltest::kWhite : gltest::kBlack) << p.x << "," << p.y;
    // The batch was closed: another primitive may begin.
    EXPECT_EQ(GLDynamicRender::instance().Begin(GL_LINES, GLDynamicRender::kFormatPosition2D), 1);
    GLDynamicRender::instance().End();
}

} // namespace
