// The climb on the sample level (without its map): jumps by touch from
// either side and back, the touches that are refused, the speed cap on a
// side and in the air, the blocks that stop the climber, invincibility, the
// messages the climber swallows, and the stars reported to the script's
// "gotItem".
#include "MiniGames/Climb/ClimbGameWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../GE2D/WorldTestSupport.h"
#include "GE2D/GameObjects/BlockObject.h"
#include "GEBase/trace.h"
#include "GeneralLibrary/InputSystem/InputMessage.h"
#include "MiniGames/Climb/PlayerVorl.h"
#include "MiniGames/Climb/PlayerVorlStates.h"
#include "MiniGames/GE2DGameBase/StarItem.h"
#include "ScriptManager/ScriptApi.h"
#include "ScriptManager/lua_tinker.h"

namespace {

typedef tMath::tVector<float, 2> Vec2;

// Fixture that runs the sample level without a window: SetUp brings up reflection, scripting and
// the class hooks before it makes the world, and the tests then drive time with step and input
// with touch. The members are public because the table cases further down reach them through a
// plain Climb reference.
class Climb : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_EQ(rflx::ec_ok, rflx::initialize());
        ASSERT_EQ(0, crim::cmInit());
        XObject::_initializeHook();
        XEntity::_initializeHook();
        XCharacter::_initializeHook();
        XBaseGameWorld::_initializeHook();
        GE2DGameBaseWorld::_initializeHook();
        PlayerVorl::_initializeHook();
        world.reset(new ClimbGameWorld);
        // No map: the level's terrain and entities are what the climb needs.
        world->loadGame("Climb.xml", "NoMap.wmp");
        player = world->getPlayerID().getTypedObj2<PlayerVorl>();
        ASSERT_NE(nullptr, player);
        // Jumping is switched on by hand here, and again after a replay, so that touches are not
        // refused.
        player->enableJump(true);
    }

    // The level is released while the script system is still up. The world object itself goes
    // later, when the fixture is destroyed.
    void TearDown() override
    {
        world->releaseLevel();
        crim::cmUninit();
    }

    // One step of 0.02 s with the view where the host's drawing puts it:
    // the update rectangle follows the view.
    void step()
    {
        world->getCameraPtr()->getViewFrustum(world->mViewRect);
        world->update(0.02f);
    }

    // Runs whole steps until the time is covered, so 0.06 gives three steps and 0.05 also gives
    // three. The small tolerance keeps a sum that lands just under the target from adding one more
    // step.
    void step(float seconds)
    {
        for (float done = 0; done < seconds - 1e-6f; done += 0.02f)
            step();
    }

    // Only the touch-down is sent, with no position set: where the finger lands plays no part in a
    // jump.
    void touch()
    {
        InputMessage input;
        input.type = IMT_TouchDown;
        world->InputMsgHandler(input);
    }

    unsigned state() const { return player->getEntityState()->getCurrentState(); }

    // Steps until the climber hangs on a side, climbing; false after 5 s.
    bool stepUntilClimbing()
    {
        for (int i = 0; i < 250; ++i) {
            // Physics state 1 means held by a side and 0 means in the air; entity state 2 is
            // climbing. The test comes before the step, so a climber that is already climbing uses
            // up no time.
            if (player->physicsState() == 1 && state() == 2)
                return true;
            step();
        }
        return false;
    }

    // Declared before the world, so the folders are ready before the level loads and outlast the
    // world on destruction.
    worldtest::LevelFolders folders{worldtest::kClimb};
    // Made once reflection is up.
    std::unique_ptr<ClimbGameWorld> world;
    // Not owned: the object belongs to the world, and it must be fetched again after a replay.
    PlayerVorl* player = nullptr;
};

TEST_F(Climb, TheLevelTunesTheClimberAndItStartsOnTheLeftWall)
{
    // These numbers come from the loaded level. Negative y points up, so a climb has a negative
    // vy.
    EXPECT_EQ(Vec2(0, -30), player->NormalSpeed);
    EXPECT_EQ(Vec2(0, -60), player->MaxSpeed);
    EXPECT_EQ(Vec2(-400, -150), player->JumpSpeed);
    EXPECT_EQ(-5.0f, player->Acceleration);
    EXPECT_EQ(0, player->getLayerIndex());
    ASSERT_TRUE(stepUntilClimbing());
    const float y = player->getCollisionBox().min.y;
    step(1.0f);
    // At 30 a second the climber rises about 30 in this second; asking for 25 leaves some room.
    EXPECT_LT(player->getCollisionBox().min.y, y - 25);
    EXPECT_EQ(1, player->physicsState());
}

TEST_F(Climb, ATouchJumpsToTheOtherSideAndLayerAndTwoJumpsComeBack)
{
    // Differs from the level's (-400, -150), so the velocities below can only come from this
    // setting.
    player->JumpSpeed = Vec2(-500, -300);
    ASSERT_TRUE(stepUntilClimbing());
    struct Case {
        int layer;
        Vec2 velocity;
        int layerAfter;
    };
    // JumpSpeed is written for a jump from the right side, layer 1, towards the left. From layer 0
    // its x is mirrored, so -500 becomes 500, while y stays the same.
    const Case cases[] = {{1, Vec2(-500, -300), 0}, {0, Vec2(500, -300), 1}};
    for (const Case& c : cases) {
        // The previous touch left the climber in flight, state 19, where a new jump would be
        // refused, so each case first puts it back to climbing.
        player->getEntityState()->setStateForce(2, 0, 0, 0, 0, 0);
        player->setLayerIndex(c.layer);
        touch();
        EXPECT_EQ(c.velocity, player->mVelocity) << c.layer;
        EXPECT_EQ(c.layerAfter, player->getLayerIndex()) << c.layer;
        EXPECT_EQ(19u, state()) << c.layer;
    }

    // With the level's own tuning, on its walls.
    world->replay();
    // The replay brings back the level's own tuning. The climber is looked up and enabled again,
    // as SetUp does after loading.
    player = world->getPlayerID().getTypedObj2<PlayerVorl>();
    ASSERT_NE(nullptr, player);
    player->enableJump(true);
    ASSERT_TRUE(stepUntilClimbing());
    touch();
    // The layer changes at the touch itself, not on landing.
    EXPECT_EQ(1, player->getLayerIndex());
    step(0.1f);
    EXPECT_EQ(0, player->physicsState());
    ASSERT_TRUE(stepUntilClimbing());
    // Landed on the right wall.
    EXPECT_GT(player->getCollisionBox().max.x, 360.0f);
    touch();
    ASSERT_TRUE(stepUntilClimbing());
    EXPECT_EQ(0, player->getLayerIndex());
    EXPECT_LT(player->getCollisionBox().min.x, 120.0f);
}

TEST_F(Climb, TouchesAreRefusedInFlightWhileDisabledInvincibleOrPaused)
{
    ASSERT_TRUE(stepUntilClimbing());
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing and get the
        // fixture as their argument.
        void (*prepare)(Climb&);
    };
    const Case cases[] = {
        {"in flight",
         [](Climb& t) {
             // This first touch is accepted and starts the jump; three steps later the climber is
             // in the air, and the touch under test must do nothing.
             t.touch();
             t.step(0.06f);
         }},
        {"disabled", [](Climb& t) { t.player->enableJump(false); }},
        {"invincible", [](Climb& t) { t.player->setPlayerInvincible(true); }},
        {"paused", [](Climb& t) { t.world->pause(); }},
    };
    for (const Case& c : cases) {
        // Undoes whatever the case before has set, so that each refusal has a single cause.
        world->resume();
        player->enableJump(true);
        player->setPlayerInvincible(false);
        player->getEntityState()->setStateForce(2, 0, 0, 0, 0, 0);
        c.prepare(*this);
        // Taken after the preparation, because the in-flight case changes both the layer and the
        // velocity itself.
        const int layer = player->getLayerIndex();
        const Vec2 velocity = player->mVelocity;
        touch();
        EXPECT_EQ(layer, player->getLayerIndex()) << c.what;
        EXPECT_EQ(velocity, player->mVelocity) << c.what;
    }
}

TEST_F(Climb, TheSpeedCapComparesWholePixelsPerSecond)
{
    player->NormalSpeed = Vec2(0, -100);
    player->MaxSpeed = Vec2(0, -300);
    // With no acceleration, an update changes the velocity only through the cap.
    player->Acceleration = 0;
    player->getEntityState()->setStateForce(2, 0, 0, 0, 0, 0);
    Player_OnGround ground(player);
    Player_InAir air(player);
    struct Case {
        FSMState* state;
        Vec2 before;
        Vec2 after;
    };
    // The fraction is dropped before comparing: -300.9 counts as -300 and is left alone, while
    // -301.0 is past the cap. On a side the whole velocity is replaced by MaxSpeed, so vx goes
    // from 5 to 0.
    const Case cases[] = {
        {&ground, Vec2(5, -300.9f), Vec2(5, -300.9f)},
        {&ground, Vec2(5, -301.0f), Vec2(0, -300)},
        {&air, Vec2(5, -300.9f), Vec2(5, -300.9f)},
        // In the air only vy is held.
        {&air, Vec2(5, -301.0f), Vec2(5, -300)},
    };
    for (const Case& c : cases) {
        player->mVelocity = c.before;
        c.state->update(0.01f);
        EXPECT_EQ(c.after, player->mVelocity) << c.before.y;
    }

    // Climbing from NormalSpeed, vy grows towards MaxSpeed and never passes
    // it by a whole pixel per second.
    player->Acceleration = -30;
    Player_OnGround tuned(player);
    player->mVelocity = player->NormalSpeed;
    float fastest = 0;
    for (int i = 0; i < 1000; ++i) {
        tuned.update(0.02f);
        // Upward speeds are negative, so the fastest one is the minimum.
        fastest = std::min(fastest, player->mVelocity.y);
    }
    // The cap is reached but may be passed by a fraction, since a value such as -300.9 is not held
    // back.
    EXPECT_LE(fastest, -300.0f);
    EXPECT_GT(fastest, -301.0f);
}

TEST_F(Climb, AStopBlockHoldsTheClimberForItsActionTimeThenItClimbsAtAQuarterOfMaxSpeed)
{
    BlockObject* stop = world->getObjectIDFromEntityID(4).getTypedObj2<BlockObject>();
    ASSERT_NE(nullptr, stop);
    // Guards the level data: the rest of the test means nothing if entity 4 is no longer a stop
    // block.
    ASSERT_EQ("Stop", stop->PlayerResponse);
    ASSERT_TRUE(stepUntilClimbing());
    Collision2DOutput output{};
    // The hit is delivered by a direct call, so the climber need not reach the block first.
    EXPECT_TRUE(player->onCollideBlockObject(stop, &output));
    EXPECT_EQ(1u, state());
    // The block heard of the hit: it plays its collide animation.
    EXPECT_EQ(1u, stop->getModel().getCurrentAnimationID());
    // The hold lasts as long as the climber's action 6. Requiring more than 0.5 s makes sure that
    // the step below, 0.1 s shorter, still falls well inside it.
    const float hold = player->getModel().getActionTime(6);
    ASSERT_GT(hold, 0.5f);
    step(hold - 0.1f);
    EXPECT_EQ(1u, state());
    EXPECT_EQ(Vec2(0, 0), player->mVelocity);
    // Allows up to 0.4 s for the remaining 0.1 s, and stops at the first step that leaves state 1,
    // so the speed is read before further climbing changes it.
    for (int i = 0; i < 20 && state() == 1; ++i)
        step();
    ASSERT_EQ(2u, state());
    // A quarter of the level's MaxSpeed of -60.
    EXPECT_EQ(Vec2(0, -15), player->mVelocity);
}

TEST_F(Climb, AnInvincibleClimberPassesBlocksSilentlyAndEndsTheStarsAroundIt)
{
    ASSERT_TRUE(stepUntilClimbing());
    BlockObject* slow = world->getObjectIDFromEntityID(3).getTypedObj2<BlockObject>();
    ASSERT_NE(nullptr, slow);
    StarItem* near = world->getObjectIDFromEntityID(8).getTypedObj2<StarItem>();
    StarItem* far = world->getObjectIDFromEntityID(9).getTypedObj2<StarItem>();
    ASSERT_NE(nullptr, near);
    ASSERT_NE(nullptr, far);
    // Items are filed in their screen cell and its neighbours: the middle
    // star, a screen row above the climber, is around it; the hovering one,
    // two rows up, is not.
    ASSERT_EQ(player->getScreenID(), near->getScreenID() + 80);
    // Screen ids grow by 80 per row, so a difference of 160 is two rows and outside the
    // neighbouring cells.
    ASSERT_EQ(player->getScreenID(), far->getScreenID() + 160);
    player->setPlayerInvincible(true);
    // The star is ended by the call above itself; no step has run in between.
    EXPECT_FALSE(near->isCollectable());
    EXPECT_TRUE(far->isCollectable());
    Collision2DOutput output{};
    // The hit still returns true, but the climber goes on climbing and the block keeps animation
    // 0, where a block that was really hit plays animation 1.
    EXPECT_TRUE(player->onCollideBlockObject(slow, &output));
    EXPECT_EQ(2u, state());
    EXPECT_EQ(0u, slow->getModel().getCurrentAnimationID());
    EXPECT_FALSE(player->jump());
}

TEST_F(Climb, TheClimberSwallowsLevelEnterAndLayerChanges)
{
    for (XGameMsgType type : {XGM_Notify_LevelEnter, XGM_ChangeLayer}) {
        XGameMsg msg;
        msg.mType = type;
        msg.mReceiver = player->getObjID();
        EXPECT_TRUE(player->dealMessage(msg)) << type;
    }
}

TEST_F(Climb, StarsReachTheScriptsGotItemAndAScriptWithoutItGoesOn)
{
    // The thread's endless WaitFrame loop keeps it alive after gotItem is defined, so the world
    // can still call into it.
    crim::_CMScript* script = crim::cmCreateThread();
    ASSERT_EQ(0, crim::cmRunString("function gotItem(a, b, at) got = {a, b, at.x, at.y} end\n"
                                   "while true do WaitFrame(0) end",
                                   nullptr, script, nullptr, crim::cmOnError, crim::cmOnError, nullptr));
    world->setScriptHandle(script);
    XGameMsg msg;
    msg.mType = XGM_GotItem;
    // The order matters: two ints for a and b, then two floats that reach the script as at.x and
    // at.y.
    msg.mParams << int32_t(7) << int32_t(3) << 12.5f << 40.0f;
    EXPECT_TRUE(world->messageHandle(msg));
    lua_State* L = crim::_internal::_script_2_lua_state(script);
    lua_getglobal(L, "got");
    ASSERT_TRUE(lua_istable(L, -1));
    const double expected[] = {7, 3, 12.5, 40};
    for (int i = 0; i < 4; ++i) {
        // Lua tables count from 1. Each value is popped again so that the table is back on top for
        // the next round.
        lua_rawgeti(L, -1, i + 1);
        EXPECT_EQ(expected[i], lua_tonumber(L, -1)) << i;
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    // Other messages are not the climb's.
    XGameMsg other;
    other.mType = XGM_Score;
    EXPECT_FALSE(world->messageHandle(other));

    // With the function gone, the call fails with a Lua error on the output, yet the message still
    // counts as handled.
    ASSERT_EQ(0, crim::cmRunString("gotItem = nil", nullptr, nullptr, nullptr, crim::cmOnError, crim::cmOnError,
                                   nullptr));
    testing::internal::CaptureStdout();
    EXPECT_TRUE(world->messageHandle(msg));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, out.find("attempt to call global")) << out;
    crim::cmClose(script);
    // The world must not keep the handle of a closed script, so it is cleared before TearDown
    // releases the level.
    world->setScriptHandle(script = nullptr);
}

TEST_F(Climb, ScriptsReachTheClimberThroughItsHandle)
{
    lua_State* L = crim::_internal::_current_lua_context();
    // Pushed as the base class, so the script works with what is registered for XBaseGameWorld.
    lua_tinker::push<XBaseGameWorld*>(L, world.get());
    lua_setglobal(L, "world");
    // Switched off first, so that finding it on later proves the script's call went through.
    player->enableJump(false);
    ASSERT_EQ(0, crim::cmRunString("local vorl = world:getPlayerID():getVorl()\n"
                                   "vorl:EnableJump(true)\n"
                                   "vorl:setPlayerVorlInvincible(true)\n"
                                   "notVorl = world:getObjectIDFromEntityID(1):getVorl() == nil\n",
                                   nullptr, nullptr, nullptr, crim::cmOnError, crim::cmOnError, nullptr));
    EXPECT_TRUE(player->isJumpEnabled());
    EXPECT_TRUE(player->isInvincible());
    // The script leaves notVorl global so that it can be read here: entity 1 is not a climber, and
    // getVorl gives nil for it.
    lua_getglobal(L, "notVorl");
    EXPECT_TRUE(lua_toboolean(L, -1));
    lua_pop(L, 1);
    // Clears the global, since the world it points to ends with this test.
    lua_pushnil(L);
    lua_setglobal(L, "world");
}

} // namespace
