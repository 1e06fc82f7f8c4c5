// The game-world fixture terrain with a character as the player, a moving
// block and a trigger, stepped 120 times at 1/60 s: the character lands on
// the slope, walks into the block, which pauses and plays its collide
// animation, and the trigger's message reaches the character. Frames 1 and
// 120 are saved as PNGs in the build folder.
#include "GE2D/XBaseGameWorld.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "GE2D/GameObjects/BlockObject.h"
#include "GE2D/GameObjects/XCharacter.h"
#include "GE2D/GameObjects/XTrigger.h"
#include "GE2D/Map/MotionInstance.h"
#include "GameObjectTestClasses.h"
#include "MapDrawSupport.h"
#include "ScratchDir.h"
#include "WorldTestSupport.h"

namespace {

// Keeps the receivers of the render mode messages that the world reports, so the test can tell how
// often the trigger fired and at whom. Other types are passed over, and onMessage returns false
// either way.
struct Recorder {
    bool onMessage(const XGameMsg& message)
    {
        if (message.mType == XGM_SetRenderMode)
            renderModeTo.push_back(message.mReceiver.toUInt());
        return false;
    }
    std::vector<uint32_t> renderModeTo;
};

// Draws one frame on black and returns its pixels. The context has to be current before the GL
// calls, and the clear comes before render so that no colour of an earlier frame is read back.
fixtures::Bytes drawWorld(XBaseGameWorld& world)
{
    gltest::makeCurrent();
    gltest::initDynamicRender();
    maptest::makeDepthGrid();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    world.render();
    return maptest::readScreen();
}

// The fixture terrain with the given entities and triggers.
std::string fixtureLevel(const std::string& entities, const std::string& triggers)
{
    std::ifstream in(std::string(SB_TEST_DIR) + "/Data/terrain.xml");
    std::stringstream text;
    text << in.rdbuf();
    std::string level = text.str();
    // Cuts at the last closing tag, so the new sections land inside the root element and the tag
    // is added again after them.
    const size_t end = level.rfind("</Level>");
    return level.substr(0, end) + "<Entities>" + entities + "</Entities><Triggers>" + triggers +
           "</Triggers></Level>";
}

TEST(CharacterWorld, LandsRunsIntoABlockAndFiresATrigger)
{
    initReflection();
    gltest::makeCurrent();
    scratch::ScratchDir dir("sbcharworld");
    // The character starts at x 240, the trigger spans 290 to 320 and the block starts at 330, so
    // a walk to the right reaches the trigger's range before the block's starting place.
    worldtest::writeText(
        dir.path("level.xml"),
        fixtureLevel("<E typeName=\"XCharacter\" spriteName=\"Ball\" entityId=\"1\" initialPositionX=\"240\" "
                     "initialPositionY=\"300\" initialPositionZ=\"10\" initialDirection=\"3\" "
                     "UpdateRectleft=\"-200\" UpdateRecttop=\"-200\" UpdateRectright=\"200\" "
                     "UpdateRectbottom=\"200\"/>"
                     "<E typeName=\"BlockObject\" spriteName=\"Ball\" motionName=\"BlockPatrol\" entityId=\"2\" "
                     "initialPositionX=\"330\" initialPositionY=\"300\" initialPositionZ=\"10\" "
                     "UpdateRectleft=\"-200\" UpdateRecttop=\"-200\" UpdateRectright=\"200\" "
                     "UpdateRectbottom=\"200\"/>",
                     "<T ID=\"3\" RangeMinX=\"290\" RangeMinY=\"200\" RangeMaxX=\"320\" RangeMaxY=\"400\" "
                     "TrigInMsgType=\"XGM_SetRenderMode\" TrigInParam1=\"1\" trigTotalCnt=\"1\"/>"));
    worldtest::LevelFolders folders(dir.path(), worldtest::kClimb);
    // Declared before the world and so destroyed after it, which keeps the pointer given to
    // registerCallback valid for the world's whole life.
    Recorder recorder;
    XBaseGameWorld world;
    ASSERT_TRUE(world.loadTerrainFromXML("level.xml"));
    ASSERT_TRUE(world.loadEntityFromXML("level.xml"));
    XCharacter* hero = world.getObjectIDFromEntityID(1).getTypedObj2<XCharacter>();
    BlockObject* block = world.getObjectIDFromEntityID(2).getTypedObj2<BlockObject>();
    // The trigger's ID attribute serves as its entity id, so 3 finds it in the same way as the two
    // entities.
    XTrigger* trigger = world.getObjectIDFromEntityID(3).getTypedObj2<XTrigger>();
    ASSERT_NE(nullptr, hero);
    ASSERT_NE(nullptr, block);
    ASSERT_NE(nullptr, trigger);
    ASSERT_NE(nullptr, block->getMotion());
    ASSERT_TRUE(world.setPlayerID(hero->getObjID(), true));
    ASSERT_TRUE(world.registerCallback(&recorder, &Recorder::onMessage));
    XGameMsg enter;
    // The level-enter message is handed straight to the trigger, before the first update.
    enter.mType = XGM_Notify_LevelEnter;
    trigger->dealMessage(enter);

    // Walk right for the whole run.
    SCmdGroup walk;
    walk.mMove.mCmdID = eSCMC_Walk;
    // The direction is streamed as an int32_t and not as the enum's own type.
    walk.mMove.mParams << int32_t(eDIR_Right);
    walk.mMove.mPeriod = 100;
    walk.mMove.mOverTime = 100;
    walk.mAction.mCmdID = eSCAC_NoAction;
    ASSERT_TRUE(hero->postSCommand(walk, true));

    bool landed = false;
    for (int frame = 1; frame <= 120; ++frame) {
        // 120 steps of 1/60 s make 2 s of game time.
        world.update(1.0f / 60);
        // Latched: one frame in state 1 is enough, and a later change of state does not undo it.
        landed = landed || hero->physicsState() == 1;
        if (frame == 1)
            maptest::savePng(drawWorld(world), std::string(SB_BINARY_DIR) + "/character_world_1.png");
        else if (frame == 120)
            maptest::savePng(drawWorld(world), std::string(SB_BINARY_DIR) + "/character_world_120.png");
    }
    EXPECT_TRUE(landed);
    EXPECT_EQ(eDIR_Right, hero->getDirection());
    EXPECT_EQ(1u, block->getModel().getCurrentAnimationID());
    EXPECT_TRUE(block->getMotion()->paused);
    // The character walks on after the trigger has fired, yet trigTotalCnt is 1 and a single
    // message is expected. The assert also guards the index below.
    ASSERT_EQ(1u, recorder.renderModeTo.size());
    EXPECT_EQ(hero->getObjID().toUInt(), recorder.renderModeTo[0]);
}

} // namespace
