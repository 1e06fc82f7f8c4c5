// The jungle rush in a world of the fixture terrain: the runner's landing
// speed, its run and animation speed, when a touch makes it jump, its stumble
// on a block, the item handler call, and the runner class that lives only
// with its world.
#include "MiniGames/RezaveDuve/JungleWorld.h"

#include <gtest/gtest.h>

#include <cmath>

#include "GE2D/Controller/XController.h"
#include "MiniGames/AutoRunner.h"
#include "MiniGames/RezaveDuve/PhxStatusForPim.h"
#include "MiniGames/RezaveDuve/Pim.h"
#include "RunnerTestSupport.h"
#include "ScriptManager/ScriptApi.h"

namespace {

using RezaveDuve::JungleWorld;
using RezaveDuve::Pim;
using runnertest::stateOf;

class JungleRush : public ::testing::Test {
protected:
    void SetUp() override
    {
        initReflection();
        gltest::makeCurrent();
    }

    // The level's runner, stepped once so that it sits in its cell, and put
    // in the run state (the test sprite has no idle animation to time the
    // idle state with).
    static Pim* Running(runnertest::RunnerWorld<JungleWorld>& w)
    {
        Pim* pim = w.object<Pim>(1);
        EXPECT_NE(nullptr, pim);
        if (!pim)
            return nullptr;
        w.step();
        pim->getEntityState()->setStateForce(2, 0, 0, 0, 0, 0);
        return pim;
    }
};

TEST_F(JungleRush, LandingContinuesForwardAtFiftyAtLeast)
{
    runnertest::RunnerWorld<JungleWorld> w(runnertest::entity("Pim", 1, 100, 380));
    Pim* pim = w.object<Pim>(1);
    ASSERT_NE(nullptr, pim);
    const struct {
        float vx, expected;
    } cases[] = {{20, 50}, {-30, 50}, {120, 120}, {500, 200}};
    for (const auto& c : cases) {
        pim->mVelocity = Pim::Vec2(c.vx, 30);
        PhxStatusForPim::OnGround(pim).enter();
        EXPECT_EQ(c.expected, pim->mVelocity.x) << c.vx;
        EXPECT_EQ(0, pim->mVelocity.y);
    }
}

TEST_F(JungleRush, RunsUpToTopSpeedInASecondWithTheAnimationFollowing)
{
    runnertest::RunnerWorld<JungleWorld> w(runnertest::entity("Pim", 1, 100, 380));
    Pim* pim = Running(w);
    ASSERT_NE(nullptr, pim);
    pim->mVelocity = Pim::Vec2(0, 0);
    // The ground state's speed rule with the controller's auto-run code.
    pim->getController()->mMoveCmd.mCode = eCCMD_GoRight;
    for (int i = 0; i < 30; ++i)
        AutoRunner::groundSpeed(*pim, pim->Acceleration, pim->SpeedRange.y, pim->CollideSpeed, 1.0f / 60);
    EXPECT_NEAR(100.0f, pim->mVelocity.x, 0.01f);
    EXPECT_NEAR(0.5f, pim->getAnimSpeedRatio(), 1e-4);
    for (int i = 0; i < 31; ++i)
        AutoRunner::groundSpeed(*pim, pim->Acceleration, pim->SpeedRange.y, pim->CollideSpeed, 1.0f / 60);
    EXPECT_EQ(200.0f, pim->mVelocity.x);
    pim->update(0);
    EXPECT_EQ(1.0f, pim->mAnimationSpeed);
    // Equal ends of the range give the scale rather than a division by zero.
    pim->SpeedRange = Pim::Vec2(200, 200);
    pim->AnimSpeedScale = 0.5f;
    EXPECT_EQ(0.5f, pim->getAnimSpeedRatio());
    // A stumble holds the collide speed.
    pim->getEntityState()->setStateForce(23, 0, 0, 0, 0, 0);
    AutoRunner::groundSpeed(*pim, pim->Acceleration, pim->SpeedRange.y, pim->CollideSpeed, 1.0f / 60);
    EXPECT_EQ(50.0f, pim->mVelocity.x);
}

TEST_F(JungleRush, TouchJumpsOnlyFromRunAndLandingAndNeverWhileInvincibleOrPaused)
{
    runnertest::RunnerWorld<JungleWorld> w(runnertest::entity("Pim", 1, 100, 380));
    Pim* pim = Running(w);
    ASSERT_NE(nullptr, pim);
    const struct {
        unsigned state;
        bool invincible, paused, jumps;
    } cases[] = {
        {2, false, false, true},  {21, false, false, true}, {20, false, false, false},
        {1, false, false, false}, {2, true, false, false},  {2, false, true, false},
    };
    for (const auto& c : cases) {
        pim->getEntityState()->setStateForce(c.state, 0, 0, 0, 0, 0);
        pim->setPlayerInvincible(c.invincible);
        if (c.paused)
            w.world->pause();
        XGameMsg touch = runnertest::message(XGM_InputMessage, pim->getObjID());
        touch.mParams << int32_t(4);
        const bool handled = pim->dealMessage(touch);
        w.world->resume();
        EXPECT_EQ(c.jumps, stateOf(pim) == 19) << c.state << " " << c.invincible << " " << c.paused;
        if (c.jumps) {
            EXPECT_EQ(-300.0f, pim->mJumpValues.y);
        }
        if (c.paused) {
            EXPECT_FALSE(handled);
        }
    }
    // Queries past the table are refused.
    EXPECT_TRUE(pim->getStateTransitionInfo(2, 19));
    EXPECT_FALSE(pim->getStateTransitionInfo(34, 2));
    EXPECT_FALSE(pim->getStateTransitionInfo(2, 200));
}

// The runner is put on the block and its collision step runs, as each world
// step runs it.
TEST_F(JungleRush, ABlockMakesTheRunnerStumbleUnlessInvincibleAndGetsItsMessage)
{
    for (bool invincible : {false, true}) {
        runnertest::CollisionRecorder recorder;
        runnertest::RunnerWorld<JungleWorld> w(runnertest::entity("Pim", 1, 300, 380) +
                                               runnertest::entity("BlockObject", 2, 300, 380));
        Pim* pim = Running(w);
        BlockObject* block = w.object<BlockObject>(2);
        ASSERT_NE(nullptr, pim);
        ASSERT_NE(nullptr, block);
        recorder.receiver = block->getObjID();
        ASSERT_TRUE(w.world->registerCallback(&recorder, &runnertest::CollisionRecorder::onMessage));
        pim->setPlayerInvincible(invincible);
        const XEntity::Box before = pim->getCollisionBox();
        pim->postCollision();
        EXPECT_EQ(invincible ? 2u : 23u, stateOf(pim)) << invincible;
        EXPECT_EQ(invincible ? 0 : 1, recorder.count) << invincible;
        // The block does not hold the runner back.
        EXPECT_EQ(before.min.x, pim->getCollisionBox().min.x);
    }
}

TEST_F(JungleRush, ItemMessagesReachTheScriptHandler)
{
    ASSERT_EQ(0, crim::cmInit());
    {
        runnertest::RunnerWorld<JungleWorld> w(runnertest::entity("Pim", 1, 100, 380));
        XGameMsg item = runnertest::message(XGM_GotItem, XObjectID());
        item.mParams << int32_t(3) << int32_t(10) << 120.0f << 40.0f;
        // Without the handler: the script service's report, and the game goes on.
        testing::internal::CaptureStdout();
        EXPECT_TRUE(w.world->defaultMessageHandle(item));
        const std::string missing = testing::internal::GetCapturedStdout();
        EXPECT_NE(std::string::npos, missing.find("JungleWorld_XGM_GotItem_Handler")) << missing;

        ASSERT_EQ(0, crim::cmRunString("function JungleWorld_XGM_GotItem_Handler(a, b, v) "
                                       "print(string.format('got %d %d %g %g', a, b, v.x, v.y)) end",
                                       nullptr, nullptr, nullptr, crim::cmOnError, crim::cmOnError, nullptr));
        testing::internal::CaptureStdout();
        EXPECT_TRUE(w.world->defaultMessageHandle(item));
        EXPECT_EQ("got 3 10 120 40\n", testing::internal::GetCapturedStdout());
        EXPECT_FALSE(w.world->defaultMessageHandle(runnertest::message(XGM_TimeUp, XObjectID())));
    }
    crim::cmUninit();
}

TEST_F(JungleRush, TheRunnerClassLivesOnlyWithItsWorld)
{
    {
        runnertest::RunnerWorld<JungleWorld> w(runnertest::entity("Pim", 1, 100, 380));
        EXPECT_NE(nullptr, rflx::findClass("Pim"));
        EXPECT_NE(nullptr, w.object<Pim>(1));
    }
    EXPECT_EQ(nullptr, rflx::findClass("Pim"));
    // A level naming the runner in another world gets the creation trace and
    // skips the element.
    testing::internal::CaptureStdout();
    runnertest::RunnerWorld<GE2DGameBaseWorld> other(runnertest::entity("Pim", 1, 100, 380));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(isObjectIDValid(other.world->getObjectIDFromEntityID(1)));
    EXPECT_NE(std::string::npos, out.find("Pim")) << out;
}

}  // namespace
