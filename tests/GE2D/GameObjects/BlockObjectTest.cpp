// Blocks on the fixture level: hits, pauses, tracks of both start modes, the
// collide animation's end and the filters.
#include "GE2D/GameObjects/BlockObject.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <vector>

#include "../GameObjectTestClasses.h"
#include "../WorldTestSupport.h"
#include "GE2D/BaseObject/IEntityManager.h"
#include "GE2D/GameObjects/XCharacter.h"
#include "GE2D/Map/MotionInstance.h"
#include "ScratchDir.h"

namespace {

typedef XEntity::Box Box;
typedef XEntity::Vec2 Vec2;

struct ReflectionReady {
    ReflectionReady() { initReflection(); }
};

// Sprites of the climb and two tracks of 1 s: "Loop" starts at once and
// starts over, "Once" waits for its start and stops at its end.
std::string tracksFolder(const scratch::ScratchDir& dir)
{
    std::filesystem::create_directories(dir.path("MotionTrack"));
    std::filesystem::create_directory_symlink(worldtest::kClimb + "/AnimatedSprites", dir.path("AnimatedSprites"));
    worldtest::writeText(dir.path("MotionTrack/MotionTrack.txt"), "Loop\nOnce\n");
    const std::string keys = R"(<KeyFrame id="0" x="0" y="0" time="0"/><KeyFrame id="0" x="50" y="0" time="1"/>)";
    worldtest::writeText(dir.path("MotionTrack/Loop.xml"), "<AnimatedMotion moveMode=\"0\">" + keys + "</AnimatedMotion>");
    worldtest::writeText(dir.path("MotionTrack/Once.xml"), "<AnimatedMotion moveMode=\"1\">" + keys + "</AnimatedMotion>");
    return dir.path();
}

class Blocks : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(world.loadTerrainFromXML("terrain.xml"));
        ASSERT_TRUE(world.loadEntityFromXML("terrain.xml"));
        hero = world.createDynamicObject(Box(Vec2(40, 300), Vec2(70, 330)), "XCharacter", "Ball", eDIR_Right);
        ASSERT_NE(nullptr, hero);
    }
    BlockObject* block(const char* motion)
    {
        XObject* made = world.createDynamicObject(Box(Vec2(100, 300), Vec2(140, 340)), "BlockObject", "Block", eDIR_Left);
        BlockObject* b = made ? made->getObjID().getTypedObj2<BlockObject>() : nullptr;
        if (b && motion) {
            b->MotionName = motion;
            XEntityInitParams params;
            std::strcpy(params.typeName, "BlockObject");
            std::strcpy(params.spriteName, "Block");
            std::strcpy(params.motionName, motion);
            params.x = 100;
            params.y = 300;
            b->initialize(&params);
        }
        return b;
    }
    void hit(BlockObject& b, Vec2 push, XObjectID from)
    {
        XGameMsg msg;
        msg.mType = XGM_CollisionDetected;
        msg.mReceiver = b.getObjID();
        msg.mParams << push.x << push.y << from;
        EXPECT_TRUE(b.dealMessage(msg));
    }

    ReflectionReady reflection;
    scratch::ScratchDir dir{"sbblocks"};
    worldtest::LevelFolders folders{std::string(SB_TEST_DIR) + "/Data", tracksFolder(dir)};
    XBaseGameWorld world;
    XObject* hero = nullptr;
};

TEST_F(Blocks, AStandingBlockIsPushedAndAnimatesButDoesNotPause)
{
    BlockObject* b = block(nullptr);
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(1, b->CollideAnimateNum);
    EXPECT_EQ("Slow", b->PlayerResponse);
    const Box before = b->getCollisionBox();
    hit(*b, Vec2(-3, 0), hero->getObjID());
    EXPECT_FLOAT_EQ(before.min.x + 3, b->getCollisionBox().min.x);
    EXPECT_EQ(1u, b->getModel().getCurrentAnimationID());
    EXPECT_EQ(0.0f, b->mPauseTimer);
    // A collider that is gone: handled, nothing moves.
    const XObjectID gone = hero->getObjID();
    hero->setValid(false);
    hit(*b, Vec2(-3, 0), gone);
    EXPECT_FLOAT_EQ(before.min.x + 3, b->getCollisionBox().min.x);
    // The climb's block plays its collide animation once (0.5 s); its end
    // takes the block out of the level. The world's step gives the entity
    // its frame length (the view leaves the block off the update list).
    world.update(1.0f / 60);
    for (int step = 0; step < 24; ++step)
        b->update(1.0f / 60);
    EXPECT_TRUE(b->isValid());
    for (int step = 0; step < 12 && b->isValid(); ++step)
        b->update(1.0f / 60);
    EXPECT_FALSE(b->isValid());
    EXPECT_FALSE(gDefaultBlockObjectFilterFunction(b->getObjID()));
}

TEST_F(Blocks, TracksLoopOrWaitForTheirStart)
{
    BlockObject* loop = block("Loop");
    BlockObject* once = block("Once");
    ASSERT_NE(nullptr, loop);
    ASSERT_NE(nullptr, once);
    ASSERT_NE(nullptr, loop->getMotion());
    ASSERT_NE(nullptr, once->getMotion());
    EXPECT_TRUE(loop->getMotion()->mRunning);
    EXPECT_FALSE(once->getMotion()->mRunning);
    for (int i = 0; i < 80; ++i)
        loop->update(0.02f);
    EXPECT_TRUE(loop->getMotion()->mRunning);
    EXPECT_LT(loop->getMotion()->mTime, 1.0f);

    XGameMsg start;
    start.mType = XGM_StartMotion;
    EXPECT_FALSE(loop->dealMessage(start));
    EXPECT_TRUE(once->dealMessage(start));
    EXPECT_TRUE(once->getMotion()->mRunning);
    EXPECT_EQ(-1.0f, once->mPauseTimer);
    for (int i = 0; i < 80; ++i)
        once->update(0.02f);
    EXPECT_FALSE(once->getMotion()->mRunning);
    EXPECT_FALSE(once->getMotion()->paused);
}

TEST_F(Blocks, ASecondHitWhilePausedDoesNotRearmTheTimer)
{
    BlockObject* b = block("Loop");
    ASSERT_NE(nullptr, b);
    b->update(0.02f);
    hit(*b, Vec2(-2, 0), hero->getObjID());
    EXPECT_TRUE(b->getMotion()->paused);
    EXPECT_FLOAT_EQ(2.0f, b->mPauseTimer);
    b->mFrameTime = 0.5f;
    b->updateLogic();
    EXPECT_FLOAT_EQ(1.5f, b->mPauseTimer);
    hit(*b, Vec2(-2, 0), hero->getObjID());
    EXPECT_FLOAT_EQ(1.5f, b->mPauseTimer);
    // The wait runs out with no player near: the block moves on.
    b->mFrameTime = 2.0f;
    b->updateLogic();
    EXPECT_FALSE(b->getMotion()->paused);
}

TEST_F(Blocks, APausedBlockWaitsWhileThePlayerStaysNear)
{
    BlockObject* b = block("Loop");
    ASSERT_NE(nullptr, b);
    XEntity* player = hero->getObjID().getTypedObj2<XEntity>();
    ASSERT_TRUE(world.setPlayerID(hero->getObjID(), true));
    // Beside the block, on its layer.
    player->mCollisionBox = Box(b->getCollisionBox().min - Vec2(35, 0), b->getCollisionBox().min + Vec2(-5, 30));
    EXPECT_TRUE(gDefaultPlayerFilterFunction(hero->getObjID()));
    EXPECT_FALSE(gDefaultPlayerFilterFunction(b->getObjID()));
    hit(*b, Vec2(-2, 0), hero->getObjID());
    b->mFrameTime = 2.5f;
    b->updateLogic();
    EXPECT_TRUE(b->getMotion()->paused);
    EXPECT_FLOAT_EQ(2.0f, b->mPauseTimer);
}

// The screen cells a block is filed in: those of its update area, a screen
// apart, each once. Stepped a screen at a time, an area far out (where a
// screen added to a coordinate changes nothing) or billions of pixels wide
// never ended.
TEST_F(Blocks, AnUpdateAreaOfAnySizeOrPlaceIsFiledInTheGridsCellsOnce)
{
    BlockObject* b = block(nullptr);
    ASSERT_NE(nullptr, b);
    b->mCollisionBox = Box(Vec2(100, 300), Vec2(140, 340));  // centred on (120, 320)
    b->mModel.m_fZ = 0;                                     // no shift by the depth
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    const float kInfinity = std::numeric_limits<float>::infinity();
    std::vector<int> everyKey, rowZero;
    for (int key = kFirstFilableKey; key <= kLastFilableKey; ++key) {
        everyKey.push_back(key);
        if (key >= 0)
            rowZero.push_back(key);
    }
    const int c = kScreenCellColumns;
    struct Case {
        const char* what;
        Box area;  // from the block's centre
        std::vector<int> keys;
        bool ownCell = false;  // only the cell of the block's own place
    };
    const Case cases[] = {
        // x 20, 500 and 980; y 120, 392 and 664.
        {"three screens each way", Box(Vec2(-100, -200), Vec2(900, 400)), {0, 1, 2, c, c + 1, c + 2, 2 * c, 2 * c + 1, 2 * c + 2}},
        {"far out", Box(Vec2(1e10f, 0), Vec2(1e10f, 100)), {}},
        {"billions of pixels wide", Box(Vec2(-5e20f, -5e20f), Vec2(5e20f, 5e20f)), everyKey},
        // Row 0 from column 0 on: keys 0 up to the last the grid files.
        {"to infinity", Box(Vec2(-100, -200), Vec2(kInfinity, -200)), rowZero},
        {"empty", Box(Vec2(10, 10), Vec2(0, 0)), {}, true},
        {"not a number", Box(Vec2(kNaN, 0), Vec2(0, 0)), {}, true},
    };
    for (const Case& k : cases) {
        b->UpdateAABB = k.area;
        std::vector<int> keys;
        b->getLocatedScreen(keys);
        EXPECT_EQ(k.ownCell ? std::vector<int>{b->getScreenID()} : k.keys, keys) << k.what;
    }
}

} // namespace
