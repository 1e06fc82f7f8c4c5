// Characters on the fixture level: their state table, collision switches,
// camera look-ahead, script translations, collision order, and the three
// movement states (falling, landing, running, walls, depth changes).
#include "GE2D/GameObjects/XCharacter.h"

#include <gtest/gtest.h>

#include <cfloat>

#include "../GameObjectTestClasses.h"
#include "../WorldTestSupport.h"
#include "GE2D/Camera/XCamera.h"
#include "GE2D/Controller/XController.h"
#include "GE2D/GameObjects/BlockObject.h"
#include "GE2D/GameObjects/PhysicsStates.h"
#include "GE2D/Map/TerrainManager.h"
#include "GEBase/FSMMachine.h"
#include "ScriptManager/ScriptApi.h"
#include "ScriptManager/lua_tinker.h"

namespace {

typedef XEntity::Box Box;
typedef XEntity::Vec2 Vec2;

struct CharacterReflectionReady {
    CharacterReflectionReady() { initReflection(); }
};

const float kStep = 0.02f;

class Character : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(world.loadTerrainFromXML("terrain.xml"));
        ASSERT_TRUE(world.loadEntityFromXML("terrain.xml"));
        hero = make("XCharacter", 100, 200);
        ASSERT_NE(nullptr, hero);
        // The back layer (z 10, index 0): floor at y 400, wall block 600-640.
        hero->forceSetPosition(XEntity::Vec3(100, 200, 10));
        ASSERT_EQ(0, hero->getLayerIndex());
    }
    XCharacter* make(const char* type, float x, float y)
    {
        XObject* made = world.createDynamicObject(Box(Vec2(x, y), Vec2(x + 32, y + 32)), type, "Ball", eDIR_Right);
        return made ? made->getObjID().getTypedObj2<XCharacter>() : nullptr;
    }
    // Places the box (keeping its size) with its left at x and bottom at y.
    void placeBox(float x, float bottom)
    {
        const Vec2 size = hero->mCollisionBox.max - hero->mCollisionBox.min;
        hero->mCollisionBox = Box(Vec2(x, bottom - size.y), Vec2(x + size.x, bottom));
    }
    // One physics step with the given commands, as the controller would
    // hand them over.
    void physicsStep(int32_t move, int32_t moveParam = 0, int32_t action = 0)
    {
        XController& controller = *hero->getController();
        controller.mMoveCmd.clear();
        controller.mMoveCmd.mCode = move;
        controller.mMoveCmd.mParams << moveParam;
        controller.mActionCmd.clear();
        controller.mActionCmd.mCode = action;
        controller.mActionCmd.mParams << 3.0f << 4.0f;
        hero->mFrameTime = kStep;
        hero->mPhysicsMachine->update(kStep);
    }
    // Steps until the character stands on the ground (at most n steps).
    void land(int n = 200)
    {
        for (int i = 0; i < n && hero->physicsState() != 1; ++i)
            physicsStep(0);
        ASSERT_EQ(1, hero->physicsState());
    }

    CharacterReflectionReady reflection;
    worldtest::LevelFolders folders{std::string(SB_TEST_DIR) + "/Data", worldtest::kClimb};
    XBaseGameWorld world;
    XCharacter* hero = nullptr;
};

TEST_F(Character, StateTableAndCollisionSwitches)
{
    for (unsigned to = 0; to < 34; ++to) {
        EXPECT_TRUE(hero->getStateTransitionInfo(0, to));
        EXPECT_FALSE(hero->getStateTransitionInfo(5, to));
    }
    EXPECT_TRUE(hero->getStateTransitionInfo(1, 2));
    EXPECT_FALSE(hero->getStateTransitionInfo(1, 4));
    EXPECT_TRUE(hero->getStateTransitionInfo(21, 1));
    EXPECT_FALSE(hero->getStateTransitionInfo(0, 34));
    EXPECT_FALSE(hero->getStateTransitionInfo(34, 1));

    // The character gets its physics states and a player controller.
    ASSERT_NE(nullptr, hero->mPhysicsMachine);
    ASSERT_NE(nullptr, hero->getScriptController());
    EXPECT_EQ(hero->mCommandContainer, hero->getScriptController()->mScriptManager.getSCDataContainer());

    XCharacter* other = make("XCharacter", 200, 200);
    ASSERT_NE(nullptr, other);
    other->forceSetPosition(XEntity::Vec3(200, 200, 10));
    EXPECT_TRUE(hero->isTerrainCollisionNeedDetect(0));
    EXPECT_TRUE(hero->isEntityCollisionNeedDetect(other, nullptr));
    // Physics state 5 takes the character out of every collision.
    hero->mPhysicsMachine->addState(new FSMState(5));
    ASSERT_TRUE(hero->mPhysicsMachine->switchState(5));
    EXPECT_FALSE(hero->isTerrainCollisionNeedDetect(0));
    EXPECT_FALSE(hero->isEntityCollisionNeedDetect(other, nullptr));
    XCollisionData data;
    EXPECT_FALSE(hero->detectTerrainCollision(Box(Vec2(0, 390), Vec2(20, 420)), &data));
}

TEST_F(Character, CameraLookAheadFollowsTheSpeed)
{
    XCamera camera;
    camera.mTargetOffset = Vec2(7, 7);
    hero->Direction = eDIR_Right;
    hero->mPrevCollisionBox = hero->mCollisionBox;
    hero->mPrevModelOffset = hero->mModelOffset;
    hero->setCameraForcus(camera);
    EXPECT_EQ(Vec2(40, 0), camera.mTargetOffset);
    hero->Direction = eDIR_Left;
    hero->setCameraForcus(camera);
    EXPECT_EQ(Vec2(-40, 0), camera.mTargetOffset);
    // 3 px a frame: no look-ahead; 6 px a frame: left as it is.
    hero->mCollisionBox = Box(hero->mPrevCollisionBox.min + Vec2(3, 0), hero->mPrevCollisionBox.max + Vec2(3, 0));
    hero->setCameraForcus(camera);
    EXPECT_EQ(Vec2(0, 0), camera.mTargetOffset);
    camera.mTargetOffset = Vec2(7, 7);
    hero->mCollisionBox = Box(hero->mPrevCollisionBox.min + Vec2(6, 0), hero->mPrevCollisionBox.max + Vec2(6, 0));
    hero->setCameraForcus(camera);
    EXPECT_EQ(Vec2(7, 7), camera.mTargetOffset);
}

TEST_F(Character, WalkToSnapsAndChangeLayerToKeepsAsking)
{
    // Moving 5 px a frame past a target 2 px ahead of the previous position.
    hero->mPrevCollisionBox = hero->mCollisionBox;
    hero->mPrevModelOffset = hero->mModelOffset;
    const float before = hero->mCollisionBox.min.x + hero->mModelOffset.x;
    hero->mCollisionBox = Box(hero->mCollisionBox.min + Vec2(5, 0), hero->mCollisionBox.max + Vec2(5, 0));
    ScriptCtrData walkTo;
    walkTo.mCmdID = eSCMC_WalkTo;
    walkTo.mParams << before + 2;
    XCtrCmd out;
    EXPECT_TRUE(hero->SCMoveCmd_translating(walkTo, out));
    EXPECT_FLOAT_EQ(before + 2, hero->mCollisionBox.min.x + hero->mModelOffset.x);
    // Further ahead: walk right.
    ScriptCtrData far;
    far.mCmdID = eSCMC_RunTo;
    far.mParams << before + 100;
    out.clear();
    EXPECT_FALSE(hero->SCMoveCmd_translating(far, out));
    EXPECT_EQ(eCCMD_GoRight, out.mCode);

    ASSERT_TRUE(hero->getEntityState()->setStateForce(eChState_ChangeLayer, 0, 0, 0, 0, 0));
    ASSERT_EQ(unsigned(eChState_ChangeLayer), hero->getEntityState()->getCurrentState());
    ScriptCtrData to;
    to.mCmdID = eSCMC_ChangeLayerTo;
    to.mParams << int32_t(0) << int32_t(0);
    out.clear();
    EXPECT_FALSE(hero->SCMoveCmd_translating(to, out));
    EXPECT_EQ(eCCMD_ChangeLayer, out.mCode);
    int32_t word = -1;
    memcpy(&word, out.mParams.getBuffer(), sizeof word);
    EXPECT_EQ(0, word);
}

TEST_F(Character, WaitMessagePostsAWaitOfItsSecondsAndIsNotHandled)
{
    XGameMsg msg;
    msg.mType = XGM_Wait;
    msg.mParams << int32_t(3);
    EXPECT_FALSE(hero->dealMessage(msg));
    EXPECT_TRUE(hero->isCmdExecuting());
    // The wait lasts its 3 s: still running at 2.9 s, over by 3.1 s (the
    // command ends on the step after its time is reached).
    for (int step = 0; step < 145; ++step)
        hero->update(kStep);
    EXPECT_TRUE(hero->isCmdExecuting());
    for (int step = 0; step < 10; ++step)
        hero->update(kStep);
    EXPECT_FALSE(hero->isCmdExecuting());
}

TEST_F(Character, ABlockHitInAStepLeavesTheTerrainOut)
{
    // A block on the character's layer, overlapping both the character's
    // box and the floor under it.
    XObject* made = world.createDynamicObject(Box(Vec2(100, 360), Vec2(140, 400)), "BlockObject", "Ball", eDIR_Left);
    ASSERT_NE(nullptr, made);
    XEntity* block = made->getObjID().getTypedObj2<XEntity>();
    block->forceSetPosition(XEntity::Vec3(100, 360, 10));
    block->mCollisionBox = Box(Vec2(100, 360), Vec2(140, 400));
    block->mPrevCollisionBox = block->mCollisionBox;
    block->mPrevModelOffset = block->mModelOffset;
    ASSERT_EQ(0, block->getLayerIndex());

    hero->forceSetPosition(XEntity::Vec3(80, 370, 10));
    hero->mFrameTime = kStep;
    // Moved 10 px right into the block and 5 px down into the floor.
    const Box now(Vec2(80, 375), Vec2(105, 405));
    hero->mCollisionBox = now;
    hero->mPrevCollisionBox = Box(Vec2(70, 370), Vec2(95, 400));
    hero->mPrevModelOffset = hero->mModelOffset;
    XCollisionData terrainOnly;
    ASSERT_TRUE(hero->detectTerrainCollision(now, &terrainOnly));
    ASSERT_NE(0.0f, terrainOnly.dy);
    XCollisionData both;
    EXPECT_TRUE(hero->detectCollision(now, &both));
    XCollisionData blockOnly;
    EXPECT_TRUE(hero->detectEntityCollision(now, &blockOnly));
    EXPECT_FLOAT_EQ(blockOnly.dx, both.dx);
    EXPECT_FLOAT_EQ(blockOnly.dy, both.dy);
    EXPECT_LT(both.dx, 0.0f);
    EXPECT_EQ(block->getObjID().toUInt(), both.lastHit.toUInt());
}

TEST_F(Character, FallsLandsAndSlidesToAStop)
{
    placeBox(100, 300);
    physicsStep(0);
    EXPECT_EQ(0, hero->physicsState());
    EXPECT_FLOAT_EQ(800 * kStep, hero->mVelocity.y);
    physicsStep(0);
    EXPECT_FLOAT_EQ(2 * 800 * kStep, hero->mVelocity.y);
    land();
    // Landing takes the fall speed away; standing still asks for idle.
    EXPECT_EQ(0.0f, hero->mVelocity.y);
    EXPECT_EQ(unsigned(eChState_Idle), hero->getEntityState()->getCurrentState());
    EXPECT_NEAR(400, hero->mCollisionBox.max.y, 16);

    // Running right, then released: the steps shrink by half.
    placeBox(100, 400);
    physicsStep(eCCMD_GoRight);
    EXPECT_EQ(eDIR_Right, hero->getDirection());
    float x = hero->mCollisionBox.min.x;
    physicsStep(0);
    EXPECT_FLOAT_EQ(1.0f, hero->mCollisionBox.min.x - x); // vx 50
    x = hero->mCollisionBox.min.x;
    physicsStep(0);
    EXPECT_FLOAT_EQ(0.5f, hero->mCollisionBox.min.x - x); // vx 25
    EXPECT_EQ(1, hero->physicsState());

    // Both directions at once run left.
    x = hero->mCollisionBox.min.x;
    physicsStep(eCCMD_GoLeft | eCCMD_GoRight);
    EXPECT_EQ(eDIR_Left, hero->getDirection());
    EXPECT_FLOAT_EQ(-2.0f, hero->mCollisionBox.min.x - x);
}

TEST_F(Character, AWallStopsTheAirMoveAndADepthChangeHoldsTheJump)
{
    // In the air right beside the wall block: the fall goes on, the
    // sideways move does not.
    const Vec2 size = hero->mCollisionBox.max - hero->mCollisionBox.min;
    hero->mCollisionBox = Box(Vec2(599.5f - size.x, 250), Vec2(599.5f, 250 + size.y));
    hero->mVelocity = Vec2(100, 0);
    physicsStep(0);
    ASSERT_EQ(0, hero->physicsState());
    EXPECT_FLOAT_EQ(599.5f, hero->mCollisionBox.max.x);
    EXPECT_GT(hero->mCollisionBox.min.y, 250.0f);

    // On the ground a depth change that can be asked for holds back the
    // jump of the same step (the front floor is lower, so no switch).
    hero->mVelocity = Vec2(0, 0);
    placeBox(100, 400);
    land();
    physicsStep(eCCMD_ChangeLayer, eDIR_Down, eCCMD_Jump);
    EXPECT_EQ(Vec2(0, 0), hero->mJumpValues);
    EXPECT_EQ(0, hero->getLayerIndex());
    ASSERT_EQ(1, hero->physicsState());
    physicsStep(0, 0, eCCMD_Jump);
    EXPECT_EQ(Vec2(3, 4), hero->mJumpValues);
}

} // namespace

namespace {

TEST_F(Character, ScriptsReachTheCharacterAndItsStateNames)
{
    ASSERT_EQ(crim::cmInit(), 0);
    lua_State* L = crim::_internal::_current_lua_context();
    XObject::_initializeHook();
    XEntity::_initializeHook();
    XCharacter::_initializeHook();
    XBaseGameWorld::_initializeHook();
    ASSERT_TRUE(world.setPlayerID(hero->getObjID(), false));
    lua_tinker::push<XBaseGameWorld*>(L, &world);
    lua_setglobal(L, "world");
    ASSERT_EQ(0, crim::cmRunString("hero = world:getPlayerID():getCharacter()\n"
                                   "found = hero ~= nil\n"
                                   "layer = hero:getLayerIndex()\n"
                                   "states = { eChState_Idle, eChState_Run, eChState_Walk, eChState_CrouchWalk,\n"
                                   "  eChState_CrouchIdle, eChState_ChangeLayer, eChState_ByVehicle, eChState_Wait,\n"
                                   "  eChState_PickUp, eChState_Say, eChState_TeachingBegin }\n"
                                   "count = #states\n"
                                   "last = states[11]\n",
                                   nullptr, nullptr, nullptr, crim::cmOnError, crim::cmOnError, nullptr));
    lua_getglobal(L, "found");
    EXPECT_TRUE(lua_toboolean(L, -1));
    lua_getglobal(L, "layer");
    EXPECT_EQ(hero->getLayerIndex(), lua_tointeger(L, -1));
    lua_getglobal(L, "count");
    EXPECT_EQ(11, lua_tointeger(L, -1));
    lua_getglobal(L, "last");
    EXPECT_EQ(30, lua_tointeger(L, -1));
    lua_pop(L, 4);
    const int expected[] = {1, 2, 3, 4, 5, 10, 13, 22, 24, 29, 30};
    lua_getglobal(L, "states");
    for (int i = 0; i < 11; ++i) {
        lua_rawgeti(L, -1, i + 1);
        EXPECT_EQ(expected[i], lua_tointeger(L, -1)) << i;
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    lua_pushnil(L);
    lua_setglobal(L, "world");
    EXPECT_EQ(crim::cmUninit(), 0);
}

} // namespace
