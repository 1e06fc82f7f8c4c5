/*
 * Loads the sample sprite "Ball" into models and checks how they share its data, start animations
 * and place their rectangles. The fixture points the process-wide sprite manager at the sample
 * folder before each test. A model has to be loaded first: startAnimation fails without data.
 */
#include "GERender/AnimatedModel2D.h"

#include <gtest/gtest.h>

#include <cstring>

#include "TextureTestSupport.h"

using namespace anim2d;

namespace {

class AnimatedModel2DTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fixtures::glContext();
        strcpy(AnimatedSpriteDataManager::sPath, (std::string(SB_SOURCE_DIR) + "/sample/Data/AnimatedSprites").c_str());
        AnimatedSpriteDataManager::instance().reLoadSpriteName2ID();
    }
};

} // namespace

TEST_F(AnimatedModel2DTest, ModelsShareTheSpriteAndStartAnimations)
{
    AnimatedModel2D a, b;
    EXPECT_EQ(0, a.load("NoSuchSprite"));
    EXPECT_EQ(0u + 255, a.getCurrentAnimationID());
    EXPECT_EQ(0, a.startAnimation(0, false, false));
    ASSERT_EQ(1, a.load("Ball"));
    EXPECT_TRUE(a.isPlaying());  // until the first update
    ASSERT_EQ(1, b.loadFromID(a.m_iHandle));
    EXPECT_EQ(a.m_pData, b.m_pData);
    // A failed load also drops the sprite the model held before.
    EXPECT_EQ(0, b.loadFromID(12345));
    EXPECT_EQ(nullptr, b.m_pData);

    EXPECT_EQ(1, a.startAnimation(0, false, false));
    // Starting the animation that is already running is refused unless the second argument forces
    // a restart.
    EXPECT_EQ(0, a.startAnimation(0, false, false));
    EXPECT_EQ(1, a.startAnimation(0, true, false));
    EXPECT_EQ(0, a.startAnimation(2, false, false));
    EXPECT_EQ(1, a.startAnimationByName("drop"));
    EXPECT_EQ(1u, a.getCurrentAnimationID());
    EXPECT_FLOAT_EQ(0.5f, a.getActionTime(1));
    EXPECT_FALSE(a.isAnimationExists(2));

    // The once animation ends and the model stops.
    a.update(1.0f);
    EXPECT_FALSE(a.isPlaying());
    EXPECT_EQ(255u, a.getCurrentAnimationID());
    // Kept because the lookup comes after the release. The other model has already lost its share,
    // so this release is the last and the data goes.
    const int handle = a.m_iHandle;
    a.release();
    EXPECT_EQ(nullptr, AnimatedSpriteDataManager::instance().getData(handle));
}

TEST_F(AnimatedModel2DTest, RenderRectAndBoxesFollowPositionAndMirroring)
{
    AnimatedModel2D model;
    ASSERT_EQ(1, model.load("Ball"));
    model.startAnimation(0, false, false);
    model.update(1.0f / 60);
    model.m_fX = 100;
    model.m_fY = 50;
    AnimBox rect;
    ASSERT_EQ(1, model.getCurrentRenderRect(&rect));
    // The frame is 32 by 32 and centred on the position: 100 - 16 = 84 and 50 - 16 = 34. Being
    // symmetric, it stays put when mirrored.
    EXPECT_EQ(84, rect.left);
    EXPECT_EQ(116, rect.right);
    EXPECT_EQ(34, rect.top);
    EXPECT_EQ(66, rect.bottom);

    AnimBox box;
    EXPECT_EQ(1, model.getCurrentCollisionBox(&box));
    EXPECT_EQ(84, box.left);
    EXPECT_EQ(116, box.right);
    EXPECT_EQ(34, box.top);

    model.changeDirection(eDIR_Left);
    EXPECT_TRUE(model.m_bMirrored);
    ASSERT_EQ(1, model.getCurrentRenderRect(&rect));
    EXPECT_EQ(84, rect.left);
    model.m_bVisible = false;
    EXPECT_FALSE(model.render(0));
}
