// The ready-made mini-game states on a running stage, installed by a test
// game whose HUD scene has every page on its timeline: when the tutorial
// and the count-down open the HUD, which states leave without a world, the
// count-down's end frame, the game's world steps, and the exit.
#include "MiniGames/MiniGameStates.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "../IStage/RunningStageTestSupport.h"
#include "../IStage/SequencerTestSupport.h"
#include "MiniGames/GE2DGameBase/GE2DGameBaseWorld.h"
#include "GEBase/Rflx.h"
#include "MiniGames/IMiniGameBase.h"
#include "xui/Core/XuiTimeline.h"

namespace {

// Every page of the states on one timeline. End321Page sits on frame 25,
// whose time (416 ms) times 0.06 truncates to 24.
const char kHud[] = R"(<?xml version="1.0" encoding="utf-8"?>
<XuiCanvas><XuiScene><Properties><Id>GameHud</Id><Width>480</Width><Height>272</Height></Properties>
  <XuiImage><Properties><Id>Mark</Id><Width>10</Width><Height>10</Height></Properties></XuiImage>
  <Timelines><NamedFrames>
    <NamedFrame><Name>TutorialPage</Name><Time>0</Time></NamedFrame>
    <NamedFrame><Name>EndTutorialPage</Name><Time>10</Time><Command>stop</Command></NamedFrame>
    <NamedFrame><Name>321Page</Name><Time>15</Time></NamedFrame>
    <NamedFrame><Name>End321Page</Name><Time>25</Time><Command>stop</Command></NamedFrame>
    <NamedFrame><Name>HudPage</Name><Time>30</Time></NamedFrame>
    <NamedFrame><Name>EndHudPage</Name><Time>35</Time><Command>stop</Command></NamedFrame>
    <NamedFrame><Name>LosePage</Name><Time>40</Time></NamedFrame>
    <NamedFrame><Name>EndLosePage</Name><Time>45</Time><Command>stop</Command></NamedFrame>
    <NamedFrame><Name>Page0</Name><Time>50</Time></NamedFrame>
    <NamedFrame><Name>EndPage0</Name><Time>55</Time><Command>stop</Command></NamedFrame>
  </NamedFrames>
  <Timeline><Id>Mark</Id><TimelineProp>Position</TimelineProp>
    <KeyFrame><Time>0</Time><Prop>0,0,0</Prop></KeyFrame>
    <KeyFrame><Time>60</Time><Prop>60,0,0</Prop></KeyFrame>
  </Timeline></Timelines>
</XuiScene></XuiCanvas>
)";

const int kFrameMs = 16;

class CountingWorld : public GE2DGameBaseWorld {
public:
    void update(float dt) override
    {
        ++updates;
        GE2DGameBaseWorld::update(dt);
    }
    int updates = 0;
};

// A game that installs the states: tutorial, count-down, game, outro (6)
// with a plain state 5 after it, restart, exit (8) and cut scene, with or
// without a world.
class StatesGame : public IMiniGameBase {
public:
    StatesGame(GE2DGameBaseWorld* world)
        : IMiniGameBase({{"Hud", "Data/UI/GameHud.xui"}}), mWorld(world)
    {
        mStateMachine = new FSMMachine(0);
        FSMState* tutorial = new MiniGameTutorialState(this);
        mStateMachine->addState(tutorial);
        mStateMachine->setDefaultState(tutorial);
        mStateMachine->addState(new MiniGame321State(this));
        mStateMachine->addState(new MiniGameState(this));
        mStateMachine->addState(new MiniGameOutroState(6, this));
        mStateMachine->addState(new FSMState(5));
        mStateMachine->addState(new MiniGameRestartState(this));
        mStateMachine->addState(new MiniGameExitState(8, this));
        mStateMachine->addState(new MiniGameCutSceneState(this));
    }
    ~StatesGame() override { delete mStateMachine; }

    int enter() override { return 0; }
    int exit() override { return 0; }
    int render() override { return 0; }
    int update(float seconds) override
    {
        mStateMachine->update(seconds);
        return 0;
    }
    bool isMiniGameOver() override { return false; }
    FSMMachine* getStateMachine() override { return mStateMachine; }
    GE2DGameBaseWorld* getWorld() override { return mWorld; }

    int current() const { return mStateMachine->getCurrentState()->getId(); }

private:
    GE2DGameBaseWorld* mWorld;
};

class MiniGameStates : public stagetest::ISCoreStage {
protected:
    const char* Group() const override { return "MiniGameStates"; }
    void PrepareFolder() override { std::ofstream("Data/UI/GameHud.xui") << kHud; }

    void TearDown() override
    {
        mGame.reset();
        stagetest::ISCoreStage::TearDown();
    }

    // The game after its first step, which enters the tutorial.
    StatesGame* Make(bool withWorld)
    {
        mBlank = ISCore_CurrentScene(IStage::NavID_MiniGame_HUD);
        if (withWorld) {
            EXPECT_EQ(rflx::ec_ok, rflx::initialize());
            mWorld = std::make_unique<CountingWorld>();
        }
        mGame = std::make_unique<StatesGame>(mWorld.get());
        Frame();
        return mGame.get();
    }

    // One stage frame (the HUD's timeline runs) and one game step.
    void Frame()
    {
        seqtest::stageFrame(kFrameMs);
        mGame->update(kFrameMs / 1000.0f);
    }

    // The HUD scene; null while the layer shows its own blank first scene.
    _XUIOBJ* Hud() const
    {
        _XUIOBJ* scene = ISCore_CurrentScene(IStage::NavID_MiniGame_HUD);
        return scene == mBlank ? nullptr : scene;
    }
    int HudFrame() const
    {
        XUITimeline* timeline = nullptr;
        XuiElementGetTimeline(Hud(), &timeline);
        return timeline ? XuiTimeToFrame(timeline->nTime) : -1;
    }

    std::unique_ptr<CountingWorld> mWorld;
    std::unique_ptr<StatesGame> mGame;
    _XUIOBJ* mBlank = nullptr;
};

TEST_F(MiniGameStates, TutorialOpensTheHudOnlyOnTheFirstRunAndLeadsIntoTheGame)
{
    StatesGame* game = Make(true);
    EXPECT_EQ(MiniGameTutorialState::kId, game->current());
    // Three seconds of tutorial before the HUD opens.
    for (int f = 1; f < 180; ++f)
        Frame();
    EXPECT_EQ(nullptr, Hud());
    EXPECT_EQ(MiniGameTutorialState::kId, game->current());
    for (int f = 0; f < 10 && !Hud(); ++f)
        Frame();
    _XUIOBJ* hud = Hud();
    ASSERT_NE(nullptr, hud);
    // The tutorial page plays to its end, then the count-down page to its end
    // frame (which truncating the time would never match), then the game.
    for (int f = 0; f < 60 && game->current() == MiniGameTutorialState::kId; ++f)
        Frame();
    ASSERT_EQ(MiniGame321State::kId, game->current());
    EXPECT_EQ(15, HudFrame());
    for (int f = 0; f < 60 && game->current() == MiniGame321State::kId; ++f)
        Frame();
    ASSERT_EQ(MiniGameState::kId, game->current());
    EXPECT_EQ(hud, Hud()) << "the count-down reuses the open HUD";
    const int before = mWorld->updates;
    Frame();
    EXPECT_EQ(before + 1, mWorld->updates);

    // A later visit replays the tutorial page at once on the same HUD and
    // opens no second one, however long it runs.
    ASSERT_TRUE(game->swichState(MiniGameTutorialState::kId));
    EXPECT_EQ(0, HudFrame());
    for (int f = 0; f < 240; ++f)
        Frame();
    EXPECT_EQ(hud, Hud());
    ASSERT_EQ(0, ISCore_NavigateBack(IStage::NavID_MiniGame_HUD));
    EXPECT_EQ(nullptr, Hud()) << "only one HUD was stacked on the layer";
}

TEST_F(MiniGameStates, CountDownOpensTheHudOnlyWhenTheLayerIsEmpty)
{
    StatesGame* game = Make(true);
    ASSERT_TRUE(game->swichState(MiniGame321State::kId));
    _XUIOBJ* hud = Hud();
    ASSERT_NE(nullptr, hud);
    EXPECT_EQ(15, HudFrame());
    ASSERT_TRUE(game->swichState(MiniGameState::kId));
    ASSERT_TRUE(game->swichState(MiniGame321State::kId));
    EXPECT_EQ(hud, Hud());
    EXPECT_EQ(15, HudFrame());
    ASSERT_EQ(0, ISCore_NavigateBack(IStage::NavID_MiniGame_HUD));
    EXPECT_EQ(nullptr, Hud());
}

TEST_F(MiniGameStates, WithoutAWorldTheWaitingStatesNeverLeave)
{
    StatesGame* game = Make(false);
    // The tutorial first, so that the HUD is open and its pages end.
    for (int state : {int(MiniGameTutorialState::kId), int(MiniGame321State::kId), int(MiniGameCutSceneState::kId),
                      int(MiniGameRestartState::kId)}) {
        ASSERT_TRUE(game->swichState(state));
        for (int f = 0; f < 300; ++f)
            Frame();
        EXPECT_EQ(state, game->current()) << state;
    }
    // The game state steps no world and stays.
    ASSERT_TRUE(game->swichState(MiniGameState::kId));
    Frame();
    EXPECT_EQ(MiniGameState::kId, game->current());
}

TEST_F(MiniGameStates, RestartAndCutSceneLeadBackIntoTheGameWithAWorld)
{
    StatesGame* game = Make(true);
    ASSERT_TRUE(game->swichState(MiniGameRestartState::kId));
    EXPECT_EQ(-80.0f, mWorld->getCameraPtr()->CameraOffset[1]);
    Frame();
    EXPECT_EQ(MiniGame321State::kId, game->current());

    ASSERT_TRUE(game->swichState(MiniGameCutSceneState::kId));
    EXPECT_EQ(50, HudFrame());
    const int before = mWorld->updates;
    for (int f = 0; f < 60 && game->current() == MiniGameCutSceneState::kId; ++f)
        Frame();
    EXPECT_EQ(MiniGameState::kId, game->current());
    EXPECT_EQ(30, HudFrame()) << "the game state starts its page";
    EXPECT_GT(mWorld->updates, before) << "the world runs under the cut scene";

    // The outro plays the lose page and hands over to 5.
    ASSERT_TRUE(game->swichState(6));
    EXPECT_EQ(40, HudFrame());
    Frame();
    EXPECT_EQ(5, game->current());
}

TEST_F(MiniGameStates, ExitClosesTheHudAndAsksTheEngineToLeaveTheGame)
{
    StatesGame* game = Make(true);
    ASSERT_TRUE(game->swichState(MiniGame321State::kId));
    ASSERT_NE(nullptr, Hud());
    testing::internal::CaptureStdout();
    ASSERT_TRUE(game->swichState(8));
    const std::string out = testing::internal::GetCapturedStdout();
    for (int f = 0; f < 60 && ISCore_InTransition(IStage::NavID_MiniGame_HUD); ++f)
        seqtest::stageFrame(kFrameMs);
    EXPECT_EQ(nullptr, Hud());
    // No game runs in the engine here: its refusal shows that it was asked.
    EXPECT_NE(std::string::npos, out.find("MiniGame exit Failed! Invalid game state.")) << out;
    Frame();
    EXPECT_EQ(8, game->current());
}

}  // namespace
