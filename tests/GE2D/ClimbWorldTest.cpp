// The sample climb folder loaded into a game world as the world game's host
// loads it: map, terrain and entities, the swinging decor ball made the
// player, 120 steps of 1/60 s. Frames 1 and 120 are saved as PNGs in the
// build folder.
#include "GE2D/XBaseGameWorld.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "GE2D/BaseObject/IEntityManager.h"
#include "GE2D/GameObjects/BlockObject.h"
#include "GE2D/GameObjects/XEntity.h"
#include "GE2D/GameObjects/XTrigger.h"
#include "GE2D/Map/MotionInstance.h"
#include "ClimbSpriteWriter.h"
#include "GameObjectTestClasses.h"
#include "MapDrawSupport.h"
#include "WorldTestSupport.h"

namespace {

int paintedPixels(const fixtures::Bytes& screen, int x0, int y0, int x1, int y1)
{
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const gltest::Rgba c = maptest::at(screen, x, y);
            count += c.r || c.g || c.b;
        }
    return count;
}

fixtures::Bytes drawClimbWorld(XBaseGameWorld& world)
{
    gltest::makeCurrent();
    gltest::initDynamicRender();
    maptest::makeDepthGrid();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    world.render();
    return maptest::readScreen();
}

TEST(ClimbWorld, SpritesAreWhatTheWriterWrites)
{
    for (const auto& file : climbsprite::files()) {
        std::ifstream in(worldtest::kClimb + "/" + file.first, std::ios::binary);
        ASSERT_TRUE(in.good()) << file.first;
        const animfile::Data stored((std::istreambuf_iterator<char>(in)), {});
        EXPECT_TRUE(file.second == stored) << file.first << ": run make_climb_map again";
    }
}

TEST(ClimbWorld, LoadsStepsAndDrawsWithTheViewOnThePlayer)
{
    initReflection();
    // Textures load into the current context.
    gltest::makeCurrent();
    worldtest::LevelFolders folders(worldtest::kClimb);
    XBaseGameWorld world;
    ASSERT_TRUE(world.loadMap("Climb.wmp"));
    ASSERT_TRUE(world.loadTerrainFromXML("Climb.xml"));
    const std::string loadTrace = traced([&] { ASSERT_TRUE(world.loadEntityFromXML("Climb.xml")); });
    EXPECT_EQ(std::string::npos, loadTrace.find("Error")) << loadTrace;
    EXPECT_TRUE(world.isZSortOn());
    // Two balls, three blocks, three stars, the climber and a trigger; the
    // camera element made no object.
    EXPECT_EQ(10u, world.getPool().size());
    BlockObject* patrol = world.getObjectIDFromEntityID(3).getTypedObj2<BlockObject>();
    BlockObject* stop = world.getObjectIDFromEntityID(4).getTypedObj2<BlockObject>();
    ASSERT_NE(nullptr, patrol);
    ASSERT_NE(nullptr, stop);
    EXPECT_EQ("Slow", patrol->PlayerResponse);
    EXPECT_EQ("Stop", stop->PlayerResponse);
    EXPECT_EQ(0, patrol->getLayerIndex());
    EXPECT_EQ(1, stop->getLayerIndex());
    ASSERT_NE(nullptr, patrol->getMotion());
    EXPECT_NE(nullptr, world.getObjectIDFromEntityID(5).getTypedObj2<AllLayerBlockObject>());
    XTrigger* blink = world.getObjectIDFromEntityID(6).getTypedObj2<XTrigger>();
    ASSERT_NE(nullptr, blink);
    EXPECT_EQ(XGM_SetRenderMode, blink->getTrigInMsgType());
    XEntity* still = world.getObjectIDFromEntityID(1).getTypedObj2<XEntity>();
    XEntity* swing = world.getObjectIDFromEntityID(2).getTypedObj2<XEntity>();
    ASSERT_NE(nullptr, still);
    ASSERT_NE(nullptr, swing);
    EXPECT_EQ("SwingBall", swing->Name);
    EXPECT_EQ(eDIR_Left, swing->getDirection());
    EXPECT_EQ(eDIR_Right, still->getDirection());
    ASSERT_NE(nullptr, swing->getMotion());
    EXPECT_EQ(0u, swing->getModel().getCurrentAnimationID());

    ASSERT_TRUE(world.setPlayerID(swing->getObjID(), true));
    ASSERT_NE(nullptr, swing->getController());

    fixtures::Bytes first, last;
    for (int frame = 1; frame <= 120; ++frame) {
        world.update(1.0f / 60);
        if (frame == 1) {
            first = drawClimbWorld(world);
            maptest::savePng(first, std::string(SB_BINARY_DIR) + "/climb_world_1.png");
        } else if (frame == 120) {
            last = drawClimbWorld(world);
            maptest::savePng(last, std::string(SB_BINARY_DIR) + "/climb_world_120.png");
        }
    }
    // The key frames of the swing's track asked for the second animation
    // after its first second.
    EXPECT_EQ(1u, swing->getModel().getCurrentAnimationID());
    EXPECT_EQ(0u, still->getModel().getCurrentAnimationID());

    // The view is centred on the player's box.
    const XEntity::Box box = swing->getCollisionBox();
    const float cx = (box.min.x + box.max.x) / 2, cy = (box.min.y + box.max.y) / 2;
    XCamera::Box view;
    world.getCameraPtr()->getViewFrustum(view);
    EXPECT_NEAR(cx, (view.min.x + view.max.x) / 2, 1.0f);
    EXPECT_NEAR(cy, (view.min.y + view.max.y) / 2, 1.0f);

    // The map fills the screen; both balls are drawn where the view puts
    // them: the player at the centre, the still one 90 px left and 80 px
    // down.
    const gltest::Rgba red = maptest::at(first, 240, 136);
    EXPECT_GT(red.r, 200);
    EXPECT_LT(red.g, 80);
    for (const fixtures::Bytes* screen : {&first, &last}) {
        EXPECT_GT(paintedPixels(*screen, 0, 0, 480, 272), 480 * 272 * 9 / 10);
        EXPECT_EQ(red, maptest::at(*screen, 240, 136));
        EXPECT_EQ(red, maptest::at(*screen, 150, 216));
    }
}

} // namespace
