// The sea-catch rules on a running stage: the end of the time, grading, the
// score report, the catch of time items and placed items, the low-time
// warning, the lane bonus, the retry and a scene that lacks its net.
#include "SeaCatchTestSupport.h"

#include "IStage/ISAchievement.h"
#include "MiniGames/CatchObject/Item/CatchObjectClickableItem.h"
#include "UserProfile/ArchiveAchievement.h"
#include "UserProfile/PlayerProfile.h"

namespace {

using seatest::SeaStage;

class SeaGame : public SeaStage {
protected:
    // The game started and running, the factory halted.
    void Run()
    {
        Start();
        ASSERT_TRUE(RunUntil(SeaCatchScene::State_Intro, 5));
        Send(mObj, XM_MOUSE_DOWN, 10.0f, 10.0f);
        ASSERT_TRUE(RunUntil(SeaCatchScene::State_Running, 30));
        mScene->mSeaFactory->mHalt = 1;
    }

    // Puts the item's judge box on the net's hot point.
    void UnderTheNet(CatchObjectItemBase* item)
    {
        item->mHotPoint = mVehicle->GetHotPoint();
        item->mStopped = 0;
    }

    // The time runs out with this score; the HUD range then playing.
    std::string EndWith(int score)
    {
        mScene->mScore = score;
        mScene->mGameTimer.Set(0.001f);
        mScene->Tick(0.01f);
        for (const std::string& name : seatest::HudRanges()) {
            const int from = seatest::NamedFrame(mScene->mHudTimeline, name.c_str());
            if (HudFrame() >= from && HudFrame() <= from + 6)
                return name;
        }
        return "";
    }
};

TEST_F(SeaGame, TheScoreIsGradedAtTheThresholdsAndTheGoalWins)
{
    // Goal 30, thresholds 40 and 80.
    const struct {
        int score;
        const char* range;
    } cases[] = {{30, "Win1"}, {40, "Win1"}, {41, "Win2"}, {80, "Win2"}, {81, "Win3"}, {29, "Win1"}};
    for (const auto& c : cases) {
        Run();
        EXPECT_EQ(c.range, EndWith(c.score)) << c.score;
        // No grade sound plays here: the outro follows in the same tick.
        EXPECT_EQ(SeaCatchScene::State_Outro, mScene->GetGameState());
        ISCore_NavigateNewPage(IStage::NavID_MiniGame_HUD, nullptr);
    }
}

TEST_F(SeaGame, AGoalScoreWinsAndOneBelowLoses)
{
    // Without grade ranges the win or lose range stays.
    Start("Sea.xui", "Data/UI/PlainHud.xui");
    ASSERT_TRUE(RunUntil(SeaCatchScene::State_Intro, 5));
    Send(mObj, XM_MOUSE_DOWN, 10.0f, 10.0f);
    ASSERT_TRUE(RunUntil(SeaCatchScene::State_Running, 30));
    EXPECT_EQ("WinPage", EndWith(30));
    mScene->ChangeGameState(SeaCatchScene::State_Running);
    EXPECT_EQ("LosePage", EndWith(29));
}

// The book ranks the scores of mini-game 2 at 10, 40 and 80; another
// achievement waits for a score of mini-game 0.
class SeaScoreReport : public SeaGame {
protected:
    std::string BookSection() const override
    {
        auto achievement = [](int n, const char* game) {
            return "<node name=\"" + std::to_string(n) +
                   "\" nodeType=\"childNode\"><g nodeType=\"nodeProperty\">"
                   "<p name=\"type\" type=\"int\" value=\"10\"/><p name=\"goal\" type=\"int\" value=\"1\"/>" +
                   stagetest::Prop("minigame", game) + stagetest::Prop("rank1", "10") + stagetest::Prop("rank2", "40") +
                   stagetest::Prop("rank3", "80") + "</g></node>";
        };
        return "<node name=\"Achievements\" nodeType=\"childNode\"><g nodeType=\"nodeProperty\">"
               "<p name=\"AchievementCount\" type=\"int\" value=\"2\"/></g>" +
               achievement(1, "2") + achievement(2, "0") + "</node>";
    }

    void SetUp() override
    {
        SeaGame::SetUp();
        // The title's archive is built once per process: rebuild it from this
        // configuration.
        *GetTitleArchiver()->data_of<ArchiveAchievement>() = ArchiveAchievement();
    }

    // Plays a game to its end with this score.
    void Play(int score)
    {
        Run();
        EndWith(score);
        ISCore_NavigateNewPage(IStage::NavID_MiniGame_HUD, nullptr);
    }
};

TEST_F(SeaScoreReport, LostAndWonGamesReportTheirScoreAsMiniGame2)
{
    // Lost (below the goal 30) and below the first rank: nothing earned.
    Play(9);
    EXPECT_FALSE(ISCore_GetAchievementState(1));
    // Lost, yet the score earns the first rank.
    Play(12);
    EXPECT_TRUE(ISCore_GetAchievementState(1));
    EXPECT_EQ(0, ISCore_GetAchievementRank(1));
    // Won: the second rank.
    Play(45);
    EXPECT_EQ(1, ISCore_GetAchievementRank(1));
    EXPECT_EQ(std::vector<std::string>({"low", "middle"}),
              GetTitleArchiver()->data_of<ArchiveAchievement>()->mStates[1].ids);
    EXPECT_FALSE(ISCore_GetAchievementState(2));
}

TEST_F(SeaGame, ACaughtTimeItemAddsItsBonusAndAPlacedItemItsScore)
{
    Run();
    // 3 s left, a clock under the net: its flying effect brings 5 s.
    _XUIOBJ* clock = mScene->mSeaFactory->CreateItem(CatchObjectItemFactory::Item_Normal,
                                                     "CatchObject.ItemType.Type1");
    ASSERT_NE(nullptr, clock);
    mScene->mItemList.push_back(clock);
    UnderTheNet(IStage::ISObjectCast<CatchObjectItemFrame>(clock)->GetItem());
    mScene->mGameTimer.Set(3.0f);
    const size_t before = mScene->mItemList.size();
    mScene->CheckCatchObject();
    EXPECT_FLOAT_EQ(8.0f, mScene->mGameTimer.Get());
    EXPECT_EQ(before + 2, mScene->mItemList.size());  // the flying clock and the time sign
    EXPECT_EQ(1, IStage::ISObjectCast<CatchObjectItemFrame>(clock)->GetItem()->mStopped);
    // A caught item is not caught again.
    mScene->CheckCatchObject();
    EXPECT_FLOAT_EQ(8.0f, mScene->mGameTimer.Get());

    // A fish (-3) caught at 2 leaves 0 once the tick has run.
    mScene->mScore = 2;
    UnderTheNet(Item("Fish1"));
    mScene->CheckCatchObject();
    EXPECT_EQ(-1, mScene->mScore);
    mScene->Tick(0.0f);
    EXPECT_EQ(0, mScene->mScore);
    // Debris (5): the score grows.
    UnderTheNet(Item("Debris1"));
    mScene->CheckCatchObject();
    EXPECT_EQ(5, mScene->mScore);
}

TEST_F(SeaGame, ACatchBoxThatTouchesAnItemCatchesItOnePixelApartDoesNot)
{
    Run();
    CatchObjectNormal* fish = Item("Fish1");
    tMath::tVector<float, 3> p, s;
    const float right = mVehicle->GetHotPoint().x + 24.0f;  // judge width 48
    for (const float gap : {1.0f, 0.0f}) {
        fish->mStopped = 0;
        fish->mHotPoint = mVehicle->GetHotPoint();
        fish->GetJudgeAAWH(p, s);
        fish->mHotPoint.x += right + gap - p.x;
        mScene->mScore = 10;
        mScene->CheckCatchObject();
        EXPECT_EQ(gap == 0.0f ? 7 : 10, mScene->mScore) << gap;
    }
}

TEST_F(SeaGame, TheLowTimeWarningShowsAt19PercentAndHidesAt20)
{
    Run();
    _XUIOBJ* warning = Named("TimeLess");
    mScene->mGameTimer.Set(1.9f);  // of 10 s
    mScene->UpdateHud();
    EXPECT_NE(0, Shown(warning));
    mScene->mGameTimer.Set(2.0f);
    mScene->UpdateHud();
    EXPECT_EQ(0, Shown(warning));
}

TEST_F(SeaGame, PlacedItemsGetTheirLaneBonusAndRetryKeepsOnlyThem)
{
    Run();
    // Lanes at 150 (+10) and 100 (+20): y 150, 120, and 50 below every lane.
    EXPECT_FLOAT_EQ(70.0f, Item("Fish1")->mFallSpeed.x);
    EXPECT_FLOAT_EQ(70.0f, Item("Debris1")->mFallSpeed.x);
    EXPECT_FLOAT_EQ(40.0f, Item("Treasure1")->mFallSpeed.x);
    EXPECT_EQ(5, Item("Fish1")->mKind);
    EXPECT_EQ(2, static_cast<CatchObjectClickableItem*>(Item("Treasure1"))->mItemId);

    // A created item and a taken treasure, then the HUD's retry.
    mScene->mSeaFactory->mHalt = 0;
    mScene->mSeaFactory->mSecondHalf = 1;  // time items come in the second half
    mScene->mSeaFactory->SetCreateInstantly();
    Frames(2);
    ASSERT_GT(mScene->mItemList.size(), 3u);
    mScene->mSeaFactory->mCountOnTree[SeaCatchItemFactory::Item_Treasure] = 0;
    mScene->mScore = 12;
    ISMessageMiniGameState code = {7};
    XuiSendMessageData(mObj, XM_IS_MINI_GAME_STATE, &code, sizeof(code));
    EXPECT_EQ(SeaCatchScene::State_Tutorial, mScene->GetGameState());
    EXPECT_EQ(0, mScene->mScore);
    EXPECT_FLOAT_EQ(10.0f, mScene->mGameTimer.Get());
    ASSERT_EQ(3u, mScene->mItemList.size());
    for (const char* name : {"Fish1", "Debris1", "Treasure1"})
        EXPECT_NE(nullptr, Item(name)) << name;
    EXPECT_EQ(1, mScene->mSeaFactory->mCountOnTree[SeaCatchItemFactory::Item_Treasure]);
    EXPECT_EQ(0, Shown(Named("Score1")));
}

TEST_F(SeaStage, ASceneWithoutItsNetIsTracedAndStaysPaused)
{
    testing::internal::CaptureStdout();
    Start("NoVehicle.xui");
    Frames(10);
    EXPECT_EQ(SeaCatchScene::State_Paused, mScene->GetGameState());
    EXPECT_EQ(nullptr, mScene->mVehicle);
    EXPECT_NE(std::string::npos, testing::internal::GetCapturedStdout().find("no \"Vehicle\""));
}

TEST_F(SeaStage, LanesBeyondTheTablesAreCappedWithATrace)
{
    std::vector<catchtest::Param> params = seatest::BaseParams();
    params.push_back({"CatchObject.Lines.Count", "int", "300"});
    params.erase(std::find_if(params.begin(), params.end(),
                              [](const catchtest::Param& p) { return p.key == "CatchObject.Lines.Count"; }));
    catchtest::WriteConfig("Data/Catch.xml", params);
    testing::internal::CaptureStdout();
    Start();
    EXPECT_EQ(SeaCatchScene::kMaxLanes, mScene->mLaneCount);
    EXPECT_NE(std::string::npos, testing::internal::GetCapturedStdout().find("300 lanes"));
    EXPECT_EQ(150, mScene->mLanePositions[0]);
}

}  // namespace
