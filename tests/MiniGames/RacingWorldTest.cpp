// The race in a world of the fixture terrain: the racer class that the world's
// creation registers, the landing speed, the animation speed, what the
// controller makes of touches and buttons, the racer's messages, and its
// answers to "Slow" and "Stop" blocks.
#include "MiniGames/Race/RacingWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GE2D/Controller/XController.h"
#include "GERender/SFXFeatures.h"
#include "GeneralLibrary/InputSystem/InputManager.h"
#include "MiniGames/Climb/PlayerVorl.h"
#include "MiniGames/Race/PhxStatusForRacing.h"
#include "MiniGames/Race/RacingPlayer.h"
#include "RunnerTestSupport.h"

namespace {

using RacingGame::RacingPlayer;
using RacingGame::RacingWorld;
using runnertest::stateOf;

// The sound hooks' calls, in order: "play 7", "stop 107".
std::vector<std::string> gSounds;
bool gSoundFinished = false;

class Racing : public ::testing::Test {
protected:
    void SetUp() override
    {
        initReflection();
        gltest::makeCurrent();
        // The racer's class comes with the first world made through the
        // registry; a second one leaves it as it is.
        for (int i = 0; i < 2; ++i) {
            rflx::RflxObject* world = nullptr;
            ASSERT_EQ(rflx::ec_ok, RacingWorld::_createInstance(&world));
            RacingWorld::_destroyInstance(world);
        }
        ASSERT_NE(nullptr, rflx::findClass("RacingPlayer"));
    }

    void TearDown() override { Press(0); }

    // The buttons held and the touch, as the input manager reads them in a
    // frame.
    static void Press(uint32_t buttons, bool touch = false)
    {
        InputManager& input = InputManager::instance();
        input.getGamePad().setKeyValue(buttons);
        input.getGamePad().update();
        TPData data;
        data.x = 100;
        data.y = 100;
        data.down = touch;
        input.getTouchScreen().setTpData(data);
        input.getTouchScreen().update();
    }

    static RacingPlayer* Racer(runnertest::RunnerWorld<RacingWorld>& w)
    {
        RacingPlayer* racer = w.object<RacingPlayer>(1);
        EXPECT_NE(nullptr, racer);
        if (racer) {
            w.step();
            racer->getEntityState()->setStateForce(2, 0, 0, 0, 0, 0);
        }
        return racer;
    }
};

TEST_F(Racing, LandingAndAnimationSpeed)
{
    runnertest::RunnerWorld<RacingWorld> w(runnertest::entity("RacingPlayer", 1, 100, 380));
    RacingPlayer* racer = Racer(w);
    ASSERT_NE(nullptr, racer);
    struct Landing {
        float top, vx, landed;
    };
    // At least 50 px/s, then at most the top speed: a top speed under
    // 50 px/s is the speed of every landing.
    const Landing landings[] = {{200, 20, 50}, {200, 500, 200}, {200, -30, 50}, {40, 20, 40}, {40, 500, 40}};
    for (const Landing& c : landings) {
        racer->SpeedRange = RacingPlayer::Vec2(0, c.top);
        racer->mVelocity = RacingPlayer::Vec2(c.vx, 10);
        PhxStatusForRacing::OnGround(racer).enter();
        EXPECT_EQ(c.landed, racer->mVelocity.x) << c.top << " " << c.vx;
        EXPECT_EQ(0, racer->mVelocity.y);
    }
    racer->getEntityState()->setStateForce(2, 0, 0, 0, 0, 0);
    racer->SpeedRange = RacingPlayer::Vec2(100, 200);
    racer->mVelocity.x = 150;
    racer->update(0);
    EXPECT_FLOAT_EQ(0.5f, racer->mAnimationSpeed);
    // Below the range's minimum the animation keeps its speed.
    racer->mVelocity.x = 50;
    racer->update(0);
    EXPECT_FLOAT_EQ(0.5f, racer->mAnimationSpeed);
    racer->SpeedRange = RacingPlayer::Vec2(100, 100);
    EXPECT_EQ(1.0f, racer->getAnimSpeedRatio());
}

TEST_F(Racing, ControllerRunsRightAndReadsTheButtonsAndTouch)
{
    runnertest::RunnerWorld<RacingWorld> w(runnertest::entity("RacingPlayer", 1, 100, 380));
    RacingPlayer* racer = Racer(w);
    ASSERT_NE(nullptr, racer);
    XController* controller = racer->getController();
    const struct {
        uint32_t buttons;
        int32_t move;
    } cases[] = {{0, eCCMD_GoRight},
                 {kPadUp, eCCMD_GoUp},
                 {kPadDown, eCCMD_GoDown},
                 {kPadUp | kPadDown, eCCMD_GoRight}};
    for (const auto& c : cases) {
        Press(c.buttons);
        controller->mMoveCmd.clear();
        EXPECT_TRUE(controller->update(1.0f / 60));
        EXPECT_EQ(c.move, controller->mMoveCmd.mCode) << c.buttons;
    }
    // A touch sets the jump action; the racer still never jumps.
    Press(0, true);
    controller->mActionCmd.clear();
    controller->update(1.0f / 60);
    EXPECT_EQ(eCCMD_Jump, controller->mActionCmd.mCode);
    for (int i = 0; i < 30; ++i) {
        w.step();
        EXPECT_NE(19u, stateOf(racer));
        EXPECT_NE(20u, stateOf(racer));
    }
    // Without player input the codes stay as they are.
    Press(kPadUp);
    w.world->enablePlayerInput(false);
    controller->mMoveCmd.clear();
    EXPECT_TRUE(controller->update(1.0f / 60));
    EXPECT_EQ(eCCMD_UnDefine, controller->mMoveCmd.mCode);
}

TEST_F(Racing, MessagesPlaceTheRacerAndSwallowInputWhileNothingPassesAPause)
{
    runnertest::RunnerWorld<RacingWorld> w(runnertest::entity("RacingPlayer", 1, 100, 380));
    RacingPlayer* racer = Racer(w);
    ASSERT_NE(nullptr, racer);
    XGameMsg place = runnertest::message(XGM_SetPosition, racer->getObjID());
    place.mParams << int32_t(100) << int32_t(40);
    EXPECT_TRUE(racer->dealMessage(place));
    EXPECT_EQ(0.0f, racer->getModel().m_fZ);
    EXPECT_EQ(100.0f, racer->getModel().m_fX);
    XGameMsg deeper = runnertest::message(XGM_SetPosition, racer->getObjID());
    deeper.mParams << int32_t(100) << int32_t(40) << std::string("2.5");
    EXPECT_TRUE(racer->dealMessage(deeper));
    EXPECT_EQ(2.5f, racer->getModel().m_fZ);
    for (XGameMsgType type : {XGM_InputMessage, XGM_Notify_LevelEnter, XGM_ChangeLayer})
        EXPECT_TRUE(racer->dealMessage(runnertest::message(type, racer->getObjID()))) << type;
    w.world->pause();
    EXPECT_FALSE(racer->dealMessage(deeper));
    w.world->resume();
}

// Down changes to the front layer and up back again, each in state 10 for
// 0.2 s before the run goes on; the change itself takes as long.
TEST_F(Racing, UpAndDownChangeTheLayerInAFifthOfASecond)
{
    runnertest::RunnerWorld<RacingWorld> w(runnertest::LevelText{runnertest::flatLayersLevel(
        runnertest::entity("RacingPlayer", 1, 100, 380))});
    RacingPlayer* racer = Racer(w);
    ASSERT_NE(nullptr, racer);
    // Slow enough to stay short of the back layer's slope at x 200.
    racer->SpeedRange = RacingPlayer::Vec2(0, 50);
    ASSERT_TRUE(w.stepUntil([&] { return racer->mPhysicsMachine->getCurrentState()->getId() == 1; }));
    ASSERT_EQ(2u, stateOf(racer));
    const int back = racer->getLayerIndex();
    const float backZ = racer->getModel().m_fZ;

    const struct {
        uint32_t button;
        int layer;
        unsigned param;
    } cases[] = {{kPadDown, back + 1, 1}, {kPadUp, back, 2}};
    for (const auto& c : cases) {
        Press(c.button);
        w.step();
        Press(0);
        ASSERT_EQ(10u, stateOf(racer)) << c.button;
        EXPECT_EQ(c.param, racer->getEntityState()->getCurrentStateParam());
        EXPECT_EQ(c.layer, racer->getLayerIndex());
        // 0.2 s is 12 frames; the first of them has passed.
        w.step(10);
        EXPECT_EQ(10u, stateOf(racer)) << c.button;
        w.step(2);
        EXPECT_EQ(2u, stateOf(racer)) << c.button;
        EXPECT_EQ(1, racer->mPhysicsMachine->getCurrentState()->getId()) << "still on the ground";
        EXPECT_FLOAT_EQ(w.world->getTerrainManager().getLegalLayerZValue(unsigned(c.layer)), racer->getModel().m_fZ);
    }
    EXPECT_FLOAT_EQ(backZ, racer->getModel().m_fZ);
    EXPECT_NE(backZ, w.world->getTerrainManager().getLegalLayerZValue(unsigned(back + 1)));
}

// Key-frame sounds reach the racer, which plays a new animation's sound at
// once and the same animation's sound again only once the last one has
// finished; the climber remembers its own last animation.
TEST_F(Racing, KeyFrameSoundsPlayOncePerAnimationUntilFinished)
{
    runnertest::RunnerWorld<RacingWorld> w(runnertest::entity("RacingPlayer", 1, 100, 380));
    RacingPlayer* racer = Racer(w);
    ASSERT_NE(nullptr, racer);
    ASSERT_NE(nullptr, racer->getModel().m_pController);
    EXPECT_EQ(static_cast<anim2d::AnimationSFXHandler*>(racer), racer->getModel().m_pController->m_pSFXHandler);

    anim2d::SFXFeatures hooks = anim2d::SFXFeatures::Get();
    hooks.sndPlay = [](int id) {
        gSounds.push_back("play " + std::to_string(id));
        return id + 100;
    };
    hooks.sndStopSound = [](int id) {
        gSounds.push_back("stop " + std::to_string(id));
        return 0;
    };
    hooks.sndIsCurrentSoundFinished = [](int) { return gSoundFinished; };
    anim2d::SFXFeatures::Set(&hooks);

    PlayerVorl climber;
    const struct {
        anim2d::AnimationSFXHandler* player;
        uint8_t animation;
        int16_t sound;
        bool finished;
        std::vector<std::string> calls;
        int current;
    } cases[] = {
        {racer, 4, 7, false, {"stop 1", "play 7"}, 107},
        {racer, 4, 8, false, {}, 107},
        {racer, 4, 8, true, {"play 8"}, 108},
        {racer, 6, 9, false, {"stop 108", "play 9"}, 109},
        {&climber, 6, 5, false, {"stop 109", "play 5"}, 105},
        {racer, 6, 9, false, {}, 105},
    };
    int current = 1;
    for (const auto& c : cases) {
        gSounds.clear();
        gSoundFinished = c.finished;
        anim2d::AnimationTrack track;
        track.animation = c.animation;
        track.sound = c.sound;
        c.player->HandleSFXCallback(current, c.sound, track);
        EXPECT_EQ(c.calls, gSounds) << int(c.animation) << " " << c.sound;
        EXPECT_EQ(c.current, current) << int(c.animation) << " " << c.sound;
    }
    anim2d::SFXFeatures::Set(nullptr);
}

// The racer is put on the block and its collision step runs, as each world
// step runs it.
TEST_F(Racing, BlocksSlowOrStopTheRacerUnlessItIsInvincible)
{
    const struct {
        const char* response;
        bool invincible;
        unsigned state;
        int messages;
    } cases[] = {
        {"Slow", false, 23, 1},
        {"Stop", false, 1, 1},
        {"Other", false, 2, 1},
        {"Stop", true, 2, 0},
    };
    for (const auto& c : cases) {
        runnertest::CollisionRecorder recorder;
        runnertest::RunnerWorld<RacingWorld> w(
            runnertest::entity("RacingPlayer", 1, 300, 380) +
            runnertest::entity("BlockObject", 2, 300, 380, std::string("PlayerResponse=\"") + c.response + "\""));
        RacingPlayer* racer = Racer(w);
        BlockObject* block = w.object<BlockObject>(2);
        ASSERT_NE(nullptr, racer);
        ASSERT_NE(nullptr, block);
        ASSERT_EQ(c.response, block->PlayerResponse);
        recorder.receiver = block->getObjID();
        ASSERT_TRUE(w.world->registerCallback(&recorder, &runnertest::CollisionRecorder::onMessage));
        racer->setPlayerInvincible(c.invincible);
        racer->postCollision();
        EXPECT_EQ(c.state, stateOf(racer)) << c.response << c.invincible;
        EXPECT_EQ(c.messages, recorder.count) << c.response << c.invincible;
    }
}

}  // namespace
