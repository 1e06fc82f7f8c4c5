// An item of the fixture level: the player's touch, the flight into the
// backpack and the filter.
#include "GE2D/Camera/XCamera.h"
#include "GE2D/GameObjects/PickAbleItem.h"

#include <gtest/gtest.h>

#include "../GameObjectTestClasses.h"
#include "../WorldTestSupport.h"

namespace {

typedef XEntity::Box Box;
typedef XEntity::Vec2 Vec2;

// The world of the fixture level.
class PickAbleItemTest : public ::testing::Test {
protected:
    // Before the members: the world and the folders need the reflection.
    static void SetUpTestSuite() { initReflection(); }

    void SetUp() override
    {
        ASSERT_TRUE(world.loadTerrainFromXML("terrain.xml"));
        ASSERT_TRUE(world.loadEntityFromXML("terrain.xml"));
    }

    // Declared before the world so that the folders are set up before it is built and last until
    // it is gone.
    worldtest::LevelFolders folders{std::string(SB_TEST_DIR) + "/Data", worldtest::kClimb};
    XBaseGameWorld world;
};

TEST_F(PickAbleItemTest, FliesIntoTheBackpackInOneSecondAndLeaves)
{
    XObject* made = world.createDynamicObject(Box(Vec2(100, 100), Vec2(132, 132)), "PickAbleItem", "Ball", eDIR_Right);
    ASSERT_NE(nullptr, made);
    // The world returns the base type; looking the object up by its ID gives it as a PickAbleItem,
    // or null if it is of another class.
    PickAbleItem* item = made->getObjID().getTypedObj2<PickAbleItem>();
    ASSERT_NE(nullptr, item);
    EXPECT_EQ(nullptr, item->getEffectModel()); // no "param3"
    EXPECT_TRUE(gDefaultPickAbleItemFilterFunction(item->getObjID()));

    item->startFlyIntoBackpack();
    ASSERT_EQ(1, item->getFlyState());
    EXPECT_EQ(eDIR_Left, item->getDirection());
    // Already flying: a second start changes nothing.
    item->mFlyTime = 0.25f;
    item->startFlyIntoBackpack();
    EXPECT_EQ(0.25f, item->mFlyTime);
    item->mFlyTime = 0;
    for (int i = 0; i < 9; ++i)
        EXPECT_FALSE(item->updateFlyIntoBackpack(0.1f));
    EXPECT_TRUE(item->isValid());
    // Nine steps make 0.9 and return false; the tenth ends the flight. The extra 1e-6 keeps float
    // rounding from leaving the sum just under 1.
    EXPECT_TRUE(item->updateFlyIntoBackpack(0.1f + 1e-6f));
    EXPECT_FALSE(item->isValid());
    EXPECT_FLOAT_EQ(gConstScreenDestPosi.x, item->getModel().m_fX);
    EXPECT_FLOAT_EQ(gConstScreenDestPosi.y, item->getModel().m_fY);
    EXPECT_FALSE(gDefaultPickAbleItemFilterFunction(item->getObjID()));
}

TEST_F(PickAbleItemTest, FlightStartsWhereTheFrameIsDrawn)
{
    struct Case {
        bool mirrored;
        float expectedDx;
    };
    // The frame's draw offset (6, -4): mirrored frames are drawn to the left.
    for (const Case& c : {Case{false, 6}, Case{true, -6}}) {
        // Each case needs its own item, because one that is already flying ignores a second start.
        XObject* made =
            world.createDynamicObject(Box(Vec2(100, 100), Vec2(132, 132)), "PickAbleItem", "Ball", eDIR_Right);
        ASSERT_NE(nullptr, made);
        PickAbleItem* item = made->getObjID().getTypedObj2<PickAbleItem>();
        ASSERT_NE(nullptr, item);
        anim2d::AnimatedModel2D& model = item->getModel();
        model.m_Output.offsetX = 6;
        model.m_Output.offsetY = -4;
        model.m_bMirrored = c.mirrored;
        model.m_bZRatio = false;
        XCamera::Box view;
        world.getCameraPtr()->getViewFrustum(view);
        // The flight runs in screen coordinates, so the view's corner is taken off the world
        // position. Mirroring turns only the x offset, 6 to -6; y keeps -4. This has to be worked
        // out before the start, while the model still holds its world position.
        const Vec2 drawn(model.m_fX + c.expectedDx - view.min.x, model.m_fY - 4 - view.min.y);

        item->startFlyIntoBackpack();
        // A step of no length places the model at the start of the flight without moving it on, so
        // its position can be compared directly.
        EXPECT_FALSE(item->updateFlyIntoBackpack(0));
        EXPECT_FLOAT_EQ(drawn.x, item->getModel().m_fX) << "mirrored " << c.mirrored;
        EXPECT_FLOAT_EQ(drawn.y, item->getModel().m_fY) << "mirrored " << c.mirrored;
    }
}

} // namespace
