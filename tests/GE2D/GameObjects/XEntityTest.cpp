// Entities of the climb level in a world: state rules, messages, drawing
// and update parameters, and the command front end with action scripts.
#include "GE2D/GameObjects/XEntity.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "../GameObjectTestClasses.h"
#include "../WorldTestSupport.h"
#include "GE2D/Map/DynamicTerrain.h"
#include "GE2D/Map/XRenderController.h"
#include "ScratchDir.h"
#include "ScriptManager/ScriptApi.h"
#include "ScriptManager/lua_tinker.h"

namespace {

// Reflection before the world, which is a reflected object.
struct EntityReflectionReady {
    EntityReflectionReady() { initReflection(); }
};

// Every test starts from a freshly loaded climb level with two of its entities at hand. A failed
// ASSERT in SetUp keeps the test body from running, so the tests use swing and still without
// checking them for null.
class Entity : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(world.loadTerrainFromXML("Climb.xml"));
        ASSERT_TRUE(world.loadEntityFromXML("Climb.xml"));
        // The lookup goes from the level's entity id to an object id and then to a typed pointer,
        // so it can only follow both loads.
        swing = world.getObjectIDFromEntityID(2).getTypedObj2<XEntity>();
        still = world.getObjectIDFromEntityID(1).getTypedObj2<XEntity>();
        ASSERT_NE(nullptr, swing);
        ASSERT_NE(nullptr, still);
    }
    // Calls dealMessage directly, so the effect can be checked on the next line. It also expects
    // the message to be handled, so a message that should be refused has to be built by hand, as
    // the dynamic terrain test does.
    void send(XEntity& entity, XGameMsgType type, std::initializer_list<int32_t> params)
    {
        XGameMsg msg;
        msg.mType = type;
        msg.mReceiver = entity.getObjID();
        for (int32_t p : params)
            msg.mParams << p;
        EXPECT_TRUE(entity.dealMessage(msg));
    }

    // Members are built in declaration order: reflection first, then the level folders, then the
    // world that needs both. They are destroyed in reverse, so the world goes while its folders
    // still exist. Keep this order.
    EntityReflectionReady reflection;
    worldtest::LevelFolders folders{worldtest::kClimb};
    XBaseGameWorld world;
    XEntity* swing = nullptr;
    XEntity* still = nullptr;
};

TEST_F(Entity, StatesAreRefusedAndTimedStatesHoldTheFacing)
{
    StateMachine* states = swing->getEntityState();
    ASSERT_NE(nullptr, states);
    // A refused request must leave no trace: both the state and the animation are still 0
    // afterwards.
    EXPECT_FALSE(states->setState(2, 0, 0, 0, 0, 0));
    EXPECT_EQ(0u, states->getCurrentState());
    EXPECT_EQ(0u, swing->getModel().getCurrentAnimationID());

    // The facing is set to a known side before the timed state starts, so the refused turn to the
    // left below can be told from one that went through.
    ASSERT_TRUE(swing->changeDirection(eDIR_Right));
    // A forced timed state: its entry starts animation 1.
    ASSERT_TRUE(states->setStateForce(1, 0, 0.5f, 0, 0, 0));
    EXPECT_EQ(1u, swing->getModel().getCurrentAnimationID());
    EXPECT_FALSE(swing->changeDirection(eDIR_Left));
    EXPECT_EQ(eDIR_Right, swing->getDirection());
    // 0.6 s takes the machine past the state's 0.5 s, and the same turn that was refused above is
    // now accepted.
    states->updateMachine(0.6f);
    EXPECT_TRUE(swing->changeDirection(eDIR_Left));
    EXPECT_EQ(eDIR_Left, swing->getDirection());

    // A key frame's turn-about.
    swing->HandleMotionEvent(eMotionEvent_ChangeDirection, nullptr);
    EXPECT_EQ(eDIR_Right, swing->getDirection());
}

TEST_F(Entity, PositionAnimationAndHidingMessages)
{
    // The message carries only x and y; the entity ends up at depth 0.
    send(*swing, XGM_SetPosition, {100, 50});
    const XEntity::Vec3 p = swing->getPosition();
    EXPECT_FLOAT_EQ(100, p.x);
    EXPECT_FLOAT_EQ(50, p.y);
    EXPECT_FLOAT_EQ(0, p.z);
    EXPECT_EQ(1, swing->getLayerIndex()); // depth 0 is the front layer
    const XCamera& camera = *world.getCameraPtr();
    // The camera's current, previous and destination points all take the new place within the same
    // message.
    for (const XCamera::Vec& v : {camera.mPosition, camera.mPrevPosition, camera.mDestination}) {
        EXPECT_FLOAT_EQ(100, v.x);
        EXPECT_FLOAT_EQ(50, v.y);
    }

    // Transmission to entity 1 takes its place and depth.
    send(*swing, XGM_Transmission, {1});
    EXPECT_FLOAT_EQ(still->getPosition().x, swing->getPosition().x);
    EXPECT_FLOAT_EQ(10, swing->getPosition().z);
    // Layer indices count from the back: depth 10 is index 0, while depth 0 was index 1 above.
    EXPECT_EQ(0, swing->getLayerIndex());

    send(*swing, XGM_ChangeAnimation, {1});
    EXPECT_EQ(1u, swing->getModel().getCurrentAnimationID());
    // Animation 1 is already the current one, so asking for it again returns false, while changing
    // to 0 returns true. The request for -1 also returns false but hides the entity, so false does
    // not mean that nothing happened.
    EXPECT_FALSE(swing->HandleMotionAnimation(1));
    EXPECT_TRUE(swing->HandleMotionAnimation(0));
    EXPECT_FALSE(swing->isHide());
    EXPECT_FALSE(swing->HandleMotionAnimation(-1));
    EXPECT_TRUE(swing->isHide());

    send(*swing, XGM_SetRenderMode, {7});
    auto* effect = static_cast<XGeneralRenderController*>(swing->getRenderController());
    EXPECT_EQ(7, effect->getMode());
    // The message names only a mode and the effect gets 1 s. The direct call below gives its time
    // in milliseconds: 250 becomes 0.25 s.
    EXPECT_FLOAT_EQ(1.0f, effect->remaining);
    EXPECT_TRUE(swing->setRenderMode(3, 250));
    EXPECT_FLOAT_EQ(0.25f, effect->remaining);
}

TEST_F(Entity, DrawDepthFollowsTheLayerOnlyWhenTheLevelSorts)
{
    still->mDepthOffset = 2;
    for (bool sort : {true, false}) {
        world.ZSortOn = sort;
        still->forceSetPosition(XEntity::Vec3(150, 880, 10));
        // Moves from depth 10 to 0 in 0.1 s. The updates of 0.05 and 0.06 s add up to 0.11 s, so
        // the move is over before the depth is read.
        ASSERT_TRUE(still->getLayerSwitcher().switchLayerByTime(10, 0, 0.1f));
        still->update(0.05f);
        still->update(0.06f);
        still->update(0.01f);
        EXPECT_FLOAT_EQ(0, still->getModel().m_fZ);
        RenderParams params = still->getRenderParams();
        EXPECT_TRUE(params.enabled);
        // With sorting the draw depth is the new depth plus the offset, 0 + 2. Without it the
        // result is 12, the starting 10 plus 2, although the model itself is at 0.
        EXPECT_FLOAT_EQ(sort ? 2.0f : 12.0f, params.depth) << sort;
        // Hidden: not drawn, the last depth and rectangle kept.
        const float minX = params.minX;
        still->setShow(false);
        // The entity is moved while hidden, so an unchanged minX shows that the rectangle was not
        // worked out again.
        still->forceSetPosition(XEntity::Vec3(400, 100, 10));
        params = still->getRenderParams();
        EXPECT_FALSE(params.enabled);
        EXPECT_FLOAT_EQ(sort ? 2.0f : 12.0f, params.depth);
        EXPECT_FLOAT_EQ(minX, params.minX);
        // The second pass expects an enabled entity at its start, so the hiding must be undone
        // here.
        still->setShow(true);
    }
}

TEST_F(Entity, UpdaterBoxIsAroundTheCollisionBoxCentre)
{
    // The update box holds offsets, not level coordinates. The collision box below has its centre
    // at (200, 100), which gives 200 - 32 = 168 for minX and 100 + 32 = 132 for maxY.
    swing->UpdateAABB = XEntity::Box(XEntity::Vec2(-32, -32), XEntity::Vec2(32, 32));
    swing->mCollisionBox = XEntity::Box(XEntity::Vec2(190, 90), XEntity::Vec2(210, 110));
    swing->getModel().m_fZ = 0;
    const UpdaterParams params = swing->getUpdaterParams();
    EXPECT_TRUE(params.enabled);
    EXPECT_FLOAT_EQ(168, params.minX);
    EXPECT_FLOAT_EQ(68, params.minY);
    EXPECT_FLOAT_EQ(232, params.maxX);
    EXPECT_FLOAT_EQ(132, params.maxY);
    // The level's update rectangle is stored around the start position.
    EXPECT_FLOAT_EQ(-64, still->UpdateAABB.min.x);
    EXPECT_FLOAT_EQ(64, still->UpdateAABB.max.y);
}

TEST_F(Entity, CommandsNeedAControllerAndRunTheCommonScript)
{
    // Without a controller every command operation refuses.
    EXPECT_FALSE(still->beginPushCommand());
    EXPECT_FALSE(still->executeSCommonCommand(0, 1));
    EXPECT_FALSE(still->stopCommand());
    EXPECT_EQ(0, still->getCmdNum());

    scratch::ScratchDir scratch{"sbcommon"};
    // mkdir creates one level at a time, so the parent has to come first.
    mkdir(scratch.path("Data").c_str(), 0700);
    mkdir(scratch.path("Data/XActionScript").c_str(), 0700);
    std::string groups;
    // Fifteen groups give the indices 0 to 14, enough for the group index 12 expected below.
    for (int i = 0; i < 15; ++i)
        groups += "<CommandGroup><Command Name=\"Wait\" Period=\"-1\" OverTime=\"-1\"/></CommandGroup>";
    worldtest::writeText(scratch.path("Data/XActionScript/XAS001.xml"), "<S>" + groups + "</S>");
    worldtest::WorkingFolder folder(scratch.path());

    // Becoming the player is what gives swing its script controller; still never becomes one and
    // so refuses every command above.
    ASSERT_TRUE(world.setPlayerID(swing->getObjID(), true));
    ASSERT_NE(nullptr, swing->getScriptController());
    // This number queues nothing, yet the message counts as handled. 1203 queues three groups,
    // with index 12 at the back of the stack.
    send(*swing, XGM_RunActionScript, {10203});
    EXPECT_EQ(0, swing->getCmdNum());
    send(*swing, XGM_RunActionScript, {1203});
    EXPECT_EQ(3, swing->getCmdNum());
    EXPECT_TRUE(swing->isCmdExecuting());
    EXPECT_EQ(12, swing->getScriptController()->mScriptManager.getStack().back().mGroupIndex);
    // The wait asks for the player's interaction.
    swing->update(1.0f / 60);
    EXPECT_EQ(eCCMD_WaitInteraction, swing->getController()->mActionCmd.mCode);
    EXPECT_TRUE(swing->stopCommand());
    EXPECT_FALSE(swing->isCmdExecuting());

    // The entity's own groups: loaded without a start, then started.
    swing->setCommandContainer(new ScriptCtrDataContainer);
    SCmdGroup blink;
    blink.mAction.mCmdID = eSCAC_Blink;
    // The first and third values come back below as the entity's x and depth.
    blink.mAction.mParams << 30.0f << 40.0f << 10.0f;
    ASSERT_TRUE(swing->clearCommand());
    // With false the group is only stored, so the command count stays 0 until endPushCommand
    // raises it to 1.
    ASSERT_TRUE(swing->postSCommand(blink, false));
    EXPECT_EQ(0, swing->getCmdNum());
    ASSERT_TRUE(swing->endPushCommand());
    EXPECT_EQ(1, swing->getCmdNum());
    swing->update(1.0f / 60);
    // The blink is done within a single update: the queue is empty again, the entity has moved and
    // render mode 5 is set.
    EXPECT_EQ(0, swing->getCmdNum());
    EXPECT_FLOAT_EQ(30, swing->getPosition().x);
    EXPECT_FLOAT_EQ(10, swing->getPosition().z);
    EXPECT_EQ(5, static_cast<XGeneralRenderController*>(swing->getRenderController())->getMode());
}

} // namespace

namespace {

TEST_F(Entity, ScriptsReachTheWorldAndItsEntitiesUntilTheyAreGone)
{
    // The script engine has to be running before its context is fetched, and the hooks must run
    // before the script calls methods of these classes.
    ASSERT_EQ(crim::cmInit(), 0);
    lua_State* L = crim::_internal::_current_lua_context();
    XObject::_initializeHook();
    XEntity::_initializeHook();
    XBaseGameWorld::_initializeHook();
    ASSERT_TRUE(world.setPlayer(2, true));
    // Lua gets a pointer to the fixture's world, not a copy, so pausing it from the script shows
    // up in the C++ checks.
    lua_tinker::push<XBaseGameWorld*>(L, &world);
    lua_setglobal(L, "world");
    auto run = [](const char* code) {
        return crim::cmRunString(code, nullptr, nullptr, nullptr, crim::cmOnError, crim::cmOnError, nullptr);
    };
    // The results are stored in globals so that C++ can read them afterwards; player also has to
    // survive for the second run after the level is released.
    ASSERT_EQ(0, run("player = world:getPlayerID():getEntity()\n"
                     "other = world:getObjectIDFromEntityID(1):getEntity()\n"
                     "hidden = player:isHide()\n"
                     "layer = other:getLayerIndex()\n"
                     "cameraX = world:getCamera():getPosX()\n"
                     "interaction = eCCMD_Interaction\n"
                     "right = eDIR_Right\n"
                     "world:enablePlayerInput(false)\n"
                     "world:pause()\n"));
    lua_getglobal(L, "hidden");
    // The type is checked first because lua_toboolean also gives false for nil, which would let a
    // missing result pass.
    EXPECT_TRUE(lua_isboolean(L, -1));
    EXPECT_FALSE(lua_toboolean(L, -1));
    lua_getglobal(L, "layer");
    EXPECT_EQ(0, lua_tointeger(L, -1));
    lua_getglobal(L, "cameraX");
    EXPECT_EQ(world.getCameraPtr()->getPosX(), lua_tointeger(L, -1));
    lua_getglobal(L, "interaction");
    EXPECT_EQ(2147418114.0, lua_tonumber(L, -1));
    lua_getglobal(L, "right");
    EXPECT_EQ(4, lua_tointeger(L, -1));
    // Removes the five values pushed by the five lua_getglobal calls above.
    lua_pop(L, 5);
    EXPECT_FALSE(world.isPlayerInputEnable());
    EXPECT_TRUE(world.isPaused());

    // The level's objects are gone: the kept entity answers nothing.
    world.releaseLevel();
    // Calling a method on the vanished entity must not raise a script error. The 0 shows that the
    // line ran, so the nil below is the call's answer and not just an unset global.
    ASSERT_EQ(0, run("after = player:isHide()\n"));
    lua_getglobal(L, "after");
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_pop(L, 1);
    lua_pushnil(L);
    lua_setglobal(L, "world");
    EXPECT_EQ(crim::cmUninit(), 0);
}

} // namespace

namespace {

TEST_F(Entity, DynamicTerrainTakesPartInNothingAndHandlesNoMessage)
{
    // The same box is used for the terrain and for the queries, so even a complete overlap has to
    // give no ground, wall, floor or collision.
    const XEntity::Box box(XEntity::Vec2(200, 700), XEntity::Vec2(260, 720));
    XObject* made = world.createDynamicObject(box, "DynamicTerrain", "Ball", eDIR_Right);
    ASSERT_NE(nullptr, made);
    DynamicTerrain* ground = made->getObjID().getTypedObj2<DynamicTerrain>();
    ASSERT_NE(nullptr, ground);
    const XEntity::Vec2 move(0, 10);
    XEntity::Vec2 wall(0, 0);
    TerrainInfo floor;
    Collision2DInput input{move, XEntity::Vec2(0, 0), 0.02f};
    Collision2DOutput output;
    EXPECT_FALSE(ground->onSpecialGroudTest(box, move));
    EXPECT_FALSE(ground->getSpecialWallInfo(box, move, wall));
    EXPECT_FALSE(ground->getSpecialFloorInfo(box, move, floor));
    EXPECT_FALSE(ground->dealSpecialCollision(box, input, output));
    XGameMsg msg;
    // The same message moves a plain entity in an earlier test; here it is refused and x stays at
    // 200 instead of becoming 10.
    msg.mType = XGM_SetPosition;
    msg.mParams << int32_t(10) << int32_t(20);
    EXPECT_FALSE(ground->dealMessage(msg));
    EXPECT_FLOAT_EQ(200, ground->getPosition().x);
    // A plain entity is no dynamic terrain.
    EXPECT_EQ(nullptr, swing->getObjID().getTypedObj2<DynamicTerrain>());
}

} // namespace
