// The catch scene's framework on a running stage: the countdown timer, the
// states that follow the HUD ranges, the HUD's state codes, the relay the
// HUD hooks up and the cleaning of items that left the play area.
#include "SeaCatchTestSupport.h"

#include "IStage/ISCore.h"
#include "MiniGames/CatchObject/FrameWork/CatchObjectHUD.h"
#include "MiniGames/CatchObject/FrameWork/MGCatchObject.h"
#include "MiniGames/CatchObject/FrameWork/SimpleTimer.h"
#include "MiniGames/MiniGameFactory.h"
#include "UserProfile/ArchiveMess.h"
#include "UserProfile/PlayerProfile.h"

namespace {

using seatest::SeaStage;

TEST(SimpleTimer, ReportsTheRunOutOnceAndKeepsFalling)
{
    struct Case {
        float set;
        std::vector<float> steps;
        std::vector<bool> expiries;
        float left;
    };
    const Case cases[] = {
        {1.0f, {0.5f, 0.5f, 0.5f}, {false, true, false}, -0.5f},
        {0.0f, {0.5f, 0.5f}, {false, false}, -1.0f},
        {1.0f, {2.0f}, {true}, 0.0f},
    };
    for (const Case& c : cases) {
        SimpleTimer timer;
        EXPECT_EQ(0.0f, timer.Get());
        timer.Set(c.set);
        for (size_t i = 0; i < c.steps.size(); ++i)
            EXPECT_EQ(c.expiries[i], timer.Update(c.steps[i])) << c.set << " step " << i;
        EXPECT_FLOAT_EQ(c.left, timer.Get()) << c.set;
        EXPECT_FALSE(timer.IsRunning());
    }
}

TEST(MGCatchObject, TheFactoryMakesAnInertGameThatIsNeverOver)
{
    IMiniGameBase* game = MiniGameFactory::instance().createMiniGame("CatchObject", {{"GameType", "XUI2"}}, nullptr);
    ASSERT_NE(nullptr, dynamic_cast<MGCatchObject*>(game));
    EXPECT_EQ(0, game->enter());
    EXPECT_EQ(0, game->update(1.0f));
    EXPECT_FALSE(game->isMiniGameOver());
    MiniGameFactory::instance().destroyMiniGame(game);
}

TEST_F(SeaStage, StatesFollowTheHudRangesTouchesSkipTheTutorialUnmarked)
{
    ArchiveMess* mess = GetTitleArchiver()->data_of<ArchiveMess>();
    mess->mCurrentMiniGame = 1;
    mess->mMiniGamePlayed[1] = false;
    Start();
    EXPECT_EQ(SeaCatchScene::State_Paused, mScene->GetGameState());
    ASSERT_NE(nullptr, mScene->mHudTimeline);

    // The first tick enters the game: the wait, then the intro range.
    ASSERT_TRUE(RunUntil(SeaCatchScene::State_Intro, 5));
    const int intro = seatest::NamedFrame(mScene->mHudTimeline, "Intro");
    EXPECT_GE(HudFrame(), intro);
    EXPECT_LE(HudFrame(), intro + 6);

    // A touch during the intro goes through the tutorial to the count-down.
    Send(mObj, XM_MOUSE_DOWN, 10.0f, 10.0f);
    EXPECT_EQ(SeaCatchScene::State_CountDown, mScene->GetGameState());
    EXPECT_EQ(0, ISCore_HasCurrentMiniGamePlayed());
    // The count-down range ends: the game runs.
    ASSERT_TRUE(RunUntil(SeaCatchScene::State_Running, 30));

    // The HUD's start code changes nothing; retry goes back to the tutorial.
    ISMessageMiniGameState code = {4};
    XuiSendMessageData(mObj, XM_IS_MINI_GAME_STATE, &code, sizeof(code));
    EXPECT_EQ(SeaCatchScene::State_Running, mScene->GetGameState());
    code.state = 7;
    XuiSendMessageData(mObj, XM_IS_MINI_GAME_STATE, &code, sizeof(code));
    EXPECT_EQ(SeaCatchScene::State_Tutorial, mScene->GetGameState());

    // A tutorial whose range ends on its own marks the game as played.
    ASSERT_TRUE(RunUntil(SeaCatchScene::State_CountDown, 30));
    EXPECT_EQ(1, ISCore_HasCurrentMiniGamePlayed());
    mess->mCurrentMiniGame = -1;
}

TEST_F(SeaStage, TheHudRelaysItsTouchesAndItsRangeEndsToTheGame)
{
    Start();
    IStage::CatchObjectHUD* hud =
        IStage::ISObjectCast<IStage::CatchObjectHUD>(ISCore_CurrentScene(IStage::NavID_MiniGame_HUD));
    ASSERT_NE(nullptr, hud);
    ASSERT_TRUE(RunUntil(SeaCatchScene::State_Intro, 5));
    // The HUD finds its relay when its first range starts.
    EXPECT_EQ(nullptr, hud->mRelay);
    Frame();
    ASSERT_NE(nullptr, hud->mRelay);
    ASSERT_EQ(1u, hud->mRelay->mTargets.size());
    EXPECT_EQ(mObj, hud->mRelay->mTargets[0]);
    // A touch on the HUD's relay reaches the game as its own touch.
    Send(Xui::XuiFindChildAll(XuiGetOuter(hud->m_hObj), "HUDBlocker", nullptr), XM_MOUSE_DOWN, 20.0f, 20.0f);
    EXPECT_EQ(SeaCatchScene::State_CountDown, mScene->GetGameState());
}

TEST_F(SeaStage, AHudWithoutItsRelayOrGradeRangesIsTracedAndPlaysNothingMissing)
{
    testing::internal::CaptureStdout();
    Start("Sea.xui", "Data/UI/PlainHud.xui");
    ASSERT_TRUE(RunUntil(SeaCatchScene::State_Intro, 5));
    Frame();
    IStage::CatchObjectHUD* hud =
        IStage::ISObjectCast<IStage::CatchObjectHUD>(ISCore_CurrentScene(IStage::NavID_MiniGame_HUD));
    ASSERT_NE(nullptr, hud);
    EXPECT_EQ(nullptr, hud->mRelay);
    // A lost game: the lose range plays, the missing grade range leaves it.
    mScene->mScore = 0;
    mScene->ChangeGameState(SeaCatchScene::State_Lost);
    const int lose = seatest::NamedFrame(mScene->mHudTimeline, "LosePage");
    EXPECT_GE(HudFrame(), lose);
    EXPECT_LE(HudFrame(), lose + 6);
    EXPECT_EQ(SeaCatchScene::State_Waiting, mScene->GetGameState());
    EXPECT_EQ(SeaCatchScene::State_Outro, mScene->mNextState);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, out.find("no \"HUDBlocker\""));
    EXPECT_NE(std::string::npos, out.find("no HUD range \"Win1\""));
}

TEST_F(SeaStage, CleaningKeepsItemsOnTheBoundsAndRemovesThoseAPixelBeyond)
{
    Start();
    Frames(2);
    ASSERT_EQ(3u, mScene->mItemList.size());
    // Bounds: 0 - 60 and 480 + 60.
    const struct {
        const char* name;
        float x;
        bool stays;
    } cases[] = {{"Fish1", -60.0f, true}, {"Debris1", 540.0f, true}, {"Treasure1", 541.0f, false}};
    for (const auto& c : cases)
        Item(c.name)->mHotPoint.x = c.x;
    mScene->BaseCleanItem();
    for (const auto& c : cases)
        EXPECT_EQ(c.stays, Xui::XuiFindChildAll(mObj, c.name, nullptr) != nullptr) << c.name;
    EXPECT_EQ(2u, mScene->mItemList.size());
    Item("Fish1")->mHotPoint.x = -61.0f;
    mScene->BaseCleanItem();
    EXPECT_EQ(1u, mScene->mItemList.size());
    EXPECT_EQ(nullptr, Xui::XuiFindChildAll(mObj, "Fish1", nullptr));
}

}  // namespace
