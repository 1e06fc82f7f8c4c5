// The sample book's mini-game page on a running stage: Page2 branches to the
// page "Game" (mini-game 0) or to Page3, and the game leads on to Page3,
// which shares the game page's spread. A test section "MiniGame1" makes the
// game one that the stage hosts in its own scene.
#include "Tomora/QzEngine.h"

#include "BaseFramework/AppGameManager.h"
#include "GEBase/Rflx.h"
#include "IStage/ISAutoNavigateScene.h"
#include "IStage/ISMessageIds.h"
#include "IStage/ISMiniGame.h"
#include "IStage/ISMiniGameScene.h"
#include "IStage/ISObjectCast.h"
#include "IStage/ISStageContext.h"
#include "IStage/ISVisualTransActionScene.h"
#include "UserProfile/ArchiveMess.h"
#include "UserProfile/PlayerProfile.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XuiMessage.h"
#include "xui/Core/XuiObject.h"

#include "../IStage/RunningStageTestSupport.h"
#include "../IStage/StageScreenSupport.h"
#include "../MiniGames/RecordingGame.h"
#include "TomoraTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using Tomora::QzEngine;
using tomoratest::engine;
using tomoratest::tracesOf;

class SampleMiniGameTest : public stagetest::ISCoreStage {
protected:
    const char* Group() const override { return "TomoraSampleMiniGame"; }

    void PrepareFolder() override
    {
        ASSERT_EQ(0, system((std::string("cp -r '") + SB_SOURCE_DIR + "/sample/Data/Sample' '" + SB_SOURCE_DIR +
                            "/sample/Data/UI' Data/").c_str()));
    }

    std::string BookSection() const override
    {
        std::string section = "<g nodeType=\"nodeProperty\">" +
                              stagetest::Prop("BookStructPath", "Data/Sample/Book.xml") +
                              (mWithTransition ? stagetest::Prop("HUDSkin_2", "Data/UI/BookHUDSkin.xui") : "") +
                              "</g><node name=\"LoadingScene\" nodeType=\"childNode\"><g nodeType=\"nodeProperty\">" +
                              stagetest::Prop("XuiBasePath", "Data/UI/") + stagetest::Prop("XuiFile", "Loading.xui") +
                              stagetest::Prop("XuiSkin", "Skin.xui") + "</g></node>";
        if (mWithGame)
            section += "<node name=\"MiniGame1\" nodeType=\"childNode\"><g nodeType=\"nodeProperty\">" +
                       stagetest::Prop("Name", mGameName) + stagetest::Prop("Type", mGameType) + "</g></node>";
        if (mWithSecondGame)
            section += "<node name=\"MiniGame2\" nodeType=\"childNode\"><g nodeType=\"nodeProperty\">" +
                       stagetest::Prop("Name", mGameName) + stagetest::Prop("Type", mGameType) + "</g></node>";
        return section;
    }

    void SetUp() override
    {
        ASSERT_EQ(rflx::ec_ok, rflx::initialize());
        stagetest::ISCoreStage::SetUp();
        if (HasFatalFailure())
            return;
        tracesOf([] { QzEngine::startUp(); });
        mStarted = true;
        // The reading path's four spreads, the twelve that stand apart from
        // it, the step-by-step game's spread after its ends, the spreads
        // of one page each after that and the sea-catch spread.
        ASSERT_EQ(engine().spreadNum(), 22);
    }

    void TearDown() override
    {
        if (mStarted) {
            engine().switchTo(Tomora::ESS_Dummy);
            engine().step(0);
            ISCore_NavigateNewPage(IStage::NavID_MiniGame, nullptr);
        }
        stagetest::ISCoreStage::TearDown();
        if (mStarted)
            tracesOf([] { QzEngine::shutDown(); });
    }

    void UseGameSection(bool withGame)
    {
        mWithGame = withGame;
        WriteConfig(ISCore_GetBookName());
    }

    // One frame of the title: the step, then the drawing, which moves the
    // loading pages on.
    static void Frame()
    {
        tracesOf([] {
            ISCore_RunFrame(50);
            ISCore_Render();
        });
    }

    // Runs stage frames until done() holds; false when 600 frames did not do.
    static bool RunUntil(const std::function<bool()>& done)
    {
        for (int frame = 0; frame < 600; ++frame) {
            if (done())
                return true;
            Frame();
        }
        return done();
    }

    static bool OnPage(int spread, int page)
    {
        const Tomora::ESpreadState state = engine().getCurrentStateId();
        return engine().getCurSpreadIndex() == spread && engine().getCurPageIndex() == page &&
               state != Tomora::ESS_Loading && state != Tomora::ESS_Dummy &&
               !ISCore_InTransition(IStage::NavID_Book) && ISCore_CurrentScene(IStage::NavID_Book) != nullptr;
    }

    // Where the book is, for failure messages.
    static std::string Where()
    {
        return "state " + std::to_string(engine().getCurrentStateId()) + ", spread " +
               std::to_string(engine().getCurSpreadIndex()) + ", page " + std::to_string(engine().getCurPageIndex()) +
               (ISCore_InTransition(IStage::NavID_Book) ? ", in transition" : "") +
               (ISCore_CurrentScene(IStage::NavID_Book) ? ", with a scene" : ", no scene") +
               (ISCore_IsLoading() ? ", loading" : "");
    }

    // Opens Page2 and takes its first branch, the game page.
    static void TakeTheGameBranch()
    {
        engine().launchSpread(0, 1, Tomora::ERM_ReadOnMyOwn);
        ASSERT_TRUE(RunUntil([] { return OnPage(0, 1); })) << Where();
        tracesOf([] { engine().internal_GotoNextPage(); });
        ASSERT_NE(engine().getBranchParams(), nullptr);
        ASSERT_EQ(engine().getBranchParams()->branchCount, 2);
        engine().launchBranchByReservedParams(0);
    }

    bool mWithGame = true;
    bool mWithSecondGame = false;
    std::string mGameName = "Apples";
    std::string mGameType = "XUI";
    // The second skin with the sample's curtain turns the game transition on.
    bool mWithTransition = false;
    bool mStarted = false;
};

// The game is one the stage hosts: the recording game, bound as the "GE2D"
// game, draws a red rectangle.
class SampleHostedGameTest : public SampleMiniGameTest {
protected:
    SampleHostedGameTest()
    {
        mGameName = "TestGame";
        mGameType = "GE2D";
        gametest::record().draws = true;
    }

    void SetUp() override
    {
        // The screen is read back: the stage draws into the test's GL context.
        gltest::makeCurrent();
        gltest::initDynamicRender();
        SampleMiniGameTest::SetUp();
    }

    static IStage::ISMiniGameScene* HostScene()
    {
        return IStage::ISObjectCast<IStage::ISMiniGameScene>(ISCore_CurrentScene(IStage::NavID_MiniGame));
    }

    gametest::BoundRecordingGame mBound;
};

// The page after the game is not in the book: the reading path names a page
// that its spread does not have.
class SampleGameToNowhereTest : public SampleHostedGameTest {
protected:
    void PrepareFolder() override
    {
        SampleHostedGameTest::PrepareFolder();
        ASSERT_EQ(0, system("sed -i '/ID=\"4\"/,/<\\/Properties>/s|Value=\"Page3\"|Value=\"Nowhere\"|' "
                            "Data/Sample/FlowChart.xml"));
    }
};

// Page3, which follows the game, is the page of a second game.
class SampleGameAfterGameTest : public SampleHostedGameTest {
protected:
    SampleGameAfterGameTest() { mWithSecondGame = true; }

    void PrepareFolder() override
    {
        SampleHostedGameTest::PrepareFolder();
        ASSERT_EQ(0, system("sed -i 's|\\(<Page Index=\"1\" Name=\"Page3\"[^>]*>\\)|\\1<MiniGame ID=\"1\"/>|' "
                            "Data/Sample/Spread2/Spread2.xml && grep -q '<MiniGame ID=\"1\"/>' Data/Sample/Spread2/Spread2.xml"));
        // The sea-catch page is the sample's page of that game: it is not here.
        ASSERT_EQ(0, system("sed -i '/<MiniGame ID=\"1\"\\/>/d' Data/Sample/SeaCatch/SeaCatch.xml"));
    }
};

class SampleMiniGameTransitionTest : public SampleMiniGameTest {
protected:
    SampleMiniGameTransitionTest() { mWithTransition = true; }
};

// The hosted game behind the sample's curtain.
class SampleHostedGameTransitionTest : public SampleHostedGameTest {
protected:
    SampleHostedGameTransitionTest() { mWithTransition = true; }
};

TEST_F(SampleMiniGameTest, TheGameRunsAndPage3ComesBackThroughTheLoadingState)
{
    TakeTheGameBranch();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(RunUntil([] { return engine().getCurrentStateId() == Tomora::ESS_MiniGame; }));
    EXPECT_EQ(engine().getCurSpreadIndex(), 1);
    EXPECT_EQ(engine().getCurPageIndex(), 0);
    // The game comes up behind the loading page of the mini-game layer.
    EXPECT_NE(IStage::ISObjectCast<IStage::ISAutoNavigateScene>(ISCore_CurrentScene(IStage::NavID_MiniGame)),
              nullptr);
    ASSERT_TRUE(RunUntil([] {
        return IStage::ISObjectCast<IStage::ISMiniGameScene>(ISCore_CurrentScene(IStage::NavID_MiniGame)) &&
               !ISCore_InTransition(IStage::NavID_MiniGame);
    }));

    ASSERT_EQ(ISCore_ExitMiniGame(), 0);
    // Page3 shares the game page's spread, whose scene the game took away:
    // it comes back through the loading state all the same.
    Frame();
    Frame();
    EXPECT_EQ(engine().getCurrentStateId(), Tomora::ESS_Loading);
    ASSERT_TRUE(RunUntil([] { return OnPage(1, 1); })) << Where();
    EXPECT_EQ(IStage::ISObjectCast<IStage::ISMiniGameScene>(ISCore_CurrentScene(IStage::NavID_MiniGame)), nullptr);
}

TEST_F(SampleHostedGameTest, TheHostedGamePlaysAndTheBookGoesOnToPage3)
{
    TakeTheGameBranch();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(RunUntil([] { return HostScene() && !ISCore_InTransition(IStage::NavID_MiniGame); })) << Where();
    IStage::ISMiniGameScene* scene = HostScene();
    ASSERT_NE(scene->m_pGame, nullptr);
    EXPECT_EQ(gametest::record().params.at("GameName"), "TestGame");
    EXPECT_EQ(gametest::record().count("enter"), 1);

    // One update a frame, of the frame's length.
    gametest::record().updates.clear();
    for (int frame = 0; frame < 5; ++frame)
        Frame();
    ASSERT_EQ(gametest::record().updates.size(), 5u);
    EXPECT_FLOAT_EQ(gametest::record().updates.back(), 0.05f);
    EXPECT_EQ(gametest::record().count("enter"), 1);
    EXPECT_GT(gametest::record().renders, 0);
    const std::vector<gltest::Rgba> playing = stagetest::ReadScreen();
    EXPECT_TRUE(stagetest::WriteScreenPng(mDir + "/Playing.png", playing));
    const stagetest::RedBox box = stagetest::RedPixels(playing);
    EXPECT_EQ(box.minX, 140);
    EXPECT_EQ(box.minY, 86);
    EXPECT_EQ(box.Width(), 200);
    EXPECT_EQ(box.Height(), 100);

    // The retry code as the mini-game HUD sends it.
    int retry = 7;
    XuiSendMessageData(XuiGetOuter(ISCore_CurrentScene(IStage::NavID_MiniGame)), XM_IS_MINI_GAME_STATE, &retry,
                       sizeof(retry));
    EXPECT_EQ(gametest::record().switches, std::vector<int>{7});

    gametest::record().over = true;
    ASSERT_TRUE(RunUntil([] { return engine().getCurrentStateId() == Tomora::ESS_Loading; })) << Where();
    ASSERT_TRUE(RunUntil([] { return OnPage(1, 1); })) << Where();
    EXPECT_EQ(HostScene(), nullptr);
    EXPECT_EQ(gametest::record().count("exit"), 1);
    EXPECT_EQ(gametest::record().count("destroyed"), 1);
    for (int frame = 0; frame < 5; ++frame)
        Frame();
    const std::vector<gltest::Rgba> page3 = stagetest::ReadScreen();
    EXPECT_TRUE(stagetest::WriteScreenPng(mDir + "/Page3.png", page3));
    EXPECT_LT(stagetest::RedPixels(page3).Width(), 1);
}

// The page launches its game as the current one, so the game's played mark
// carries from one run to the next: a touch in the first run's tutorial
// keeps it, the run marks the game played (as its count-down does), and in
// the second run the same touch skips to the count-down.
TEST_F(SampleHostedGameTest, ATouchSkipsTheTutorialOnlyOnceTheGameWasPlayed)
{
    gametest::record().withMachine = true;
    ArchiveMess* mess = GetTitleArchiver()->data_of<ArchiveMess>();
    mess->mCurrentMiniGame = -1;
    mess->mMiniGamePlayed[0] = false;
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        TakeTheGameBranch();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(RunUntil([] { return HostScene() && HostScene()->m_pGame && !ISCore_InTransition(IStage::NavID_MiniGame); }))
            << Where();
        auto* game = static_cast<gametest::RecordingGame*>(HostScene()->m_pGame);
        ASSERT_EQ(game->currentState(), 2);
        XUIMessageMouse mouse = {};
        XUIMessage down;
        XuiMessage(&down, XM_MOUSE_DOWN);
        down.pvData = &mouse;
        down.cbData = sizeof(mouse);
        XuiSendMessage(XuiGetOuter(ISCore_CurrentScene(IStage::NavID_MiniGame)), &down);
        EXPECT_EQ(game->currentState(), run == 1 ? 2 : 3);
        EXPECT_EQ(ISCore_MarkCurrentMiniGameHasPlayed(), 1);

        gametest::record().over = true;
        ASSERT_TRUE(RunUntil([] { return OnPage(1, 1); })) << Where();
        gametest::record().over = false;
    }
    EXPECT_TRUE(mess->mMiniGamePlayed[0]);
    EXPECT_EQ(ISCore_GetCurrentMiniGameId(), 0);
}

// Without the curtain a game that leaves by itself, as a script's
// ISCore_ExitMiniGame does, leaves at once (inside its own update) and once.
TEST_F(SampleHostedGameTest, AGameThatLeavesByItselfLeavesOnce)
{
    TakeTheGameBranch();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(RunUntil([] { return HostScene() && HostScene()->m_pGame && !ISCore_InTransition(IStage::NavID_MiniGame); }))
        << Where();
    gametest::record().duringUpdate = [] {
        EXPECT_TRUE(engine().exitMiniGame(true));
        gametest::record().over = true;
    };
    std::string traces;
    for (int frame = 0; frame < 600 && !OnPage(1, 1); ++frame)
        traces += tracesOf([] {
            ISCore_RunFrame(50);
            ISCore_Render();
        });
    EXPECT_TRUE(OnPage(1, 1)) << Where();
    EXPECT_EQ(traces.find("exit Failed"), std::string::npos) << traces;
    EXPECT_EQ(gametest::record().count("destroyed"), 1);
}

// Without a page to go back to the book does not stay closed: the game's
// own page opens again, as a page.
TEST_F(SampleGameToNowhereTest, AGameWhoseNextPageIsMissingGoesBackToItsOwnSpread)
{
    TakeTheGameBranch();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(RunUntil([] { return HostScene() && HostScene()->m_pGame; })) << Where();
    gametest::record().over = true;
    ASSERT_TRUE(RunUntil([] { return gametest::record().count("destroyed") == 1; })) << Where();
    ASSERT_TRUE(RunUntil([] { return engine().getCurrentStateId() != Tomora::ESS_MiniGame && OnPage(1, 0); }))
        << Where();
    EXPECT_EQ(HostScene(), nullptr);
    // The spread's own scene is back on the book layer.
    EXPECT_NE(Xui::XuiFindChildAll(ISCore_CurrentScene(IStage::NavID_Book), "Backdrop", nullptr), nullptr);
    EXPECT_EQ(gametest::record().created, 1);
}

// A game page straight after a game's end starts its game: the engine has
// left the first game's state when the stage is asked.
TEST_F(SampleGameAfterGameTest, TheNextGameStarts)
{
    TakeTheGameBranch();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(RunUntil([] { return HostScene() && HostScene()->m_pGame; })) << Where();
    gametest::record().overBefore = 1;
    ASSERT_TRUE(RunUntil([] {
        return gametest::record().created == 2 && HostScene() && HostScene()->m_pGame &&
               engine().getCurrentStateId() == Tomora::ESS_MiniGame && !ISCore_InTransition(IStage::NavID_MiniGame);
    })) << Where();
    EXPECT_EQ(engine().getCurSpreadIndex(), 1);
    EXPECT_EQ(engine().getCurPageIndex(), 1);
    EXPECT_EQ(gametest::record().count("enter"), 2);
    EXPECT_EQ(gametest::record().params.at("GameNum"), "MiniGame2");
    // It runs: one update a frame.
    gametest::record().updates.clear();
    Frame();
    EXPECT_EQ(gametest::record().updates.size(), 1u);
}

TEST_F(SampleMiniGameTest, WithoutTheGameSectionTheGamePageOpensAsAPage)
{
    UseGameSection(false);
    TakeTheGameBranch();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(RunUntil([] { return OnPage(1, 0); })) << Where();
    EXPECT_NE(engine().getCurrentStateId(), Tomora::ESS_MiniGame);
    EXPECT_EQ(IStage::ISObjectCast<IStage::ISMiniGameScene>(ISCore_CurrentScene(IStage::NavID_MiniGame)), nullptr);
}

// The stage refuses the game behind the curtain: the page opens as a page,
// as it does without the transition, and the input and loading counts the
// transition held are given back.
TEST_F(SampleMiniGameTransitionTest, ARefusedGameBehindTheCurtainOpensItsPageAsAPage)
{
    ASSERT_TRUE(engine().mInBookGameTransition);
    UseGameSection(false);
    AppGameManager& manager = Singleton<AppGameManager, Tag_Singleton_Manual>::instance();
    const int32_t input = manager.GetAnyInputCounter();
    const int loading = ISCore_GetAsyncLoadingCount();
    TakeTheGameBranch();
    if (HasFatalFailure())
        return;
    auto* curtain =
        IStage::ISObjectCast<IStage::ISVisualTransActionScene>(ISCore_CurrentScene(IStage::NavID_TransAction));
    ASSERT_NE(curtain, nullptr);
    ASSERT_TRUE(RunUntil([&] { return !curtain->IsIdle(); })) << Where();
    ASSERT_TRUE(RunUntil([&] { return curtain->IsIdle() && OnPage(1, 0); })) << Where();
    EXPECT_NE(engine().getCurrentStateId(), Tomora::ESS_MiniGame);
    EXPECT_EQ(manager.GetAnyInputCounter(), input);
    EXPECT_EQ(ISCore_GetAsyncLoadingCount(), loading);
    EXPECT_TRUE(ISCore_IsLoadingScreenShown());
}

// The game ends behind the curtain: the curtain covers the game, the book
// comes back behind it, and then the curtain leaves the page.
TEST_F(SampleHostedGameTransitionTest, TheCurtainLeavesOnceTheBookIsBack)
{
    auto* curtain =
        IStage::ISObjectCast<IStage::ISVisualTransActionScene>(ISCore_CurrentScene(IStage::NavID_TransAction));
    ASSERT_NE(curtain, nullptr);
    TakeTheGameBranch();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(RunUntil([&] {
        return curtain->IsIdle() && HostScene() && HostScene()->m_pGame && !ISCore_InTransition(IStage::NavID_MiniGame);
    })) << Where();
    gametest::record().over = true;
    ASSERT_TRUE(RunUntil([&] { return !curtain->IsIdle(); })) << Where();
    ASSERT_TRUE(RunUntil([&] { return curtain->IsIdle() && OnPage(1, 1); })) << Where();
    for (int frame = 0; frame < 5; ++frame)
        Frame();
    // The curtain's stripes are red: none is left over Page3.
    const std::vector<gltest::Rgba> page3 = stagetest::ReadScreen();
    EXPECT_TRUE(stagetest::WriteScreenPng(mDir + "/Page3.png", page3));
    EXPECT_LT(stagetest::RedPixels(page3).Width(), 1);
    EXPECT_EQ(gametest::record().count("destroyed"), 1);
}

// A game that leaves by itself, as a script's ISCore_ExitMiniGame does, and
// then reports over leaves once, without a refusal: asked a second time, the
// engine knows the way out is under way. A game that leaves or is over while
// the curtain still plays the way in leaves behind it.
TEST_F(SampleHostedGameTransitionTest, AGameThatLeavesByItselfOrEarlyLeavesOnce)
{
    auto* curtain =
        IStage::ISObjectCast<IStage::ISVisualTransActionScene>(ISCore_CurrentScene(IStage::NavID_TransAction));
    ASSERT_NE(curtain, nullptr);
    struct Case {
        const char* what;
        bool waitForTheCurtain;
        bool leavesItself;
    };
    const Case cases[] = {
        {"the game's own exit", true, true},
        {"over behind the curtain", false, false},
        {"the game's own exit behind the curtain", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gametest::record() = gametest::GameRecord();
        TakeTheGameBranch();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(RunUntil([&] {
            return HostScene() && HostScene()->m_pGame && (!c.waitForTheCurtain || curtain->IsIdle());
        })) << Where();
        if (!c.waitForTheCurtain) {
            ASSERT_FALSE(curtain->IsIdle());
        }
        if (c.leavesItself) {
            gametest::record().duringUpdate = [] {
                engine().exitMiniGame(true);
                gametest::record().over = true;
            };
        } else {
            gametest::record().over = true;
        }
        std::string traces;
        for (int frame = 0; frame < 600 && !(curtain->IsIdle() && OnPage(1, 1)); ++frame)
            traces += tracesOf([] {
                ISCore_RunFrame(50);
                ISCore_Render();
            });
        EXPECT_TRUE(curtain->IsIdle() && OnPage(1, 1)) << Where();
        EXPECT_EQ(traces.find("exit Failed"), std::string::npos) << traces;
        EXPECT_EQ(gametest::record().count("destroyed"), 1);
    }
}

} // namespace
