// The stage's mini-game scene on a running stage: the frame tick, the HUD's
// state codes, the forwards to the game, its skins and its destruction. The
// recording game is bound as the "GE2D" game.
#include "IStage/ISMiniGameScene.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "../IStage/RunningStageTestSupport.h"
#include "IStage/ISMessageIds.h"
#include "IStage/ISMiniGame.h"
#include "IStage/ISObjectCast.h"
#include "RecordingGame.h"
#include "Tomora/MiniGamingState.h"
#include "Tomora/QzEngine.h"
#include "UserProfile/ArchiveMess.h"
#include "UserProfile/PlayerProfile.h"
#include "xui/Class/XuiSceneClass.h"
#include "xui/Class/XuiVisualClass.h"
#include "xui/Core/XuiMessage.h"
#include "xui/Core/XuiObject.h"

namespace {

using gametest::record;

class MiniGameScene : public stagetest::ISCoreStage {
protected:
    const char* Group() const override { return "MiniGameScene"; }

    void TearDown() override
    {
        if (mScene)
            XuiDestroyObject(mScene);
        Engine().switchTo(Tomora::ESS_Dummy);
        Engine().step(0);
        stagetest::ISCoreStage::TearDown();
    }

    static Tomora::QzEngine& Engine() { return Tomora::QzEngine::instance(); }

    static void EngineTo(Tomora::ESpreadState state)
    {
        Engine().switchTo(state);
        Engine().step(0);
    }

    static Tomora::MiniGamingState* GameState()
    {
        return dynamic_cast<Tomora::MiniGamingState*>(Engine().getState(Tomora::ESS_MiniGame));
    }

    // A bare scene, as a "GE2D" launch makes it, handed the game's name.
    IStage::ISMiniGameScene* MakeScene(const char* name = "TestGame", const char* type = "GE2D")
    {
        EXPECT_EQ(XUI_S_OK, XuiCreateObject(IStage::ISMiniGameScene::kClassName, &mScene));
        mScene = XuiGetOuter(mScene);
        SendParams(name, type);
        return IStage::ISObjectCast<IStage::ISMiniGameScene>(mScene);
    }

    void SendParams(const char* name, const char* type)
    {
        ISMiniGameParams data = {name, {{"GameName", name}, {"GameType", type}}};
        XUIMessage message;
        XuiMessage(&message, XM_IS_SET_MINI_GAME_PARAMS);
        message.pvData = &data;
        XuiBroadcastMessage(mScene, &message);
    }

    // The HUD's message; handled as the scene left it.
    int SendState(int code)
    {
        XUIMessage message;
        XuiMessage(&message, XM_IS_MINI_GAME_STATE);
        message.cbData = sizeof(code);
        message.pvData = &code;
        XuiSendMessage(mScene, &message);
        return message.bHandled;
    }

    void Send(uint32_t id)
    {
        XUIMessage message;
        XuiMessage(&message, id);
        XuiSendMessage(mScene, &message);
    }

    gametest::BoundRecordingGame mBound;
    _XUIOBJ* mScene = nullptr;
};

TEST_F(MiniGameScene, TheTickUpdatesOncePerFrameInTheGameStateOnly)
{
    IStage::ISMiniGameScene* scene = MakeScene();
    ASSERT_NE(nullptr, scene);
    ASSERT_NE(nullptr, scene->m_pGame);
    EngineTo(Tomora::ESS_MiniGame);

    struct Case {
        const char* what;
        Tomora::ESpreadState state;
        bool loading;
        int ms;
        std::vector<float> updates;
    };
    const Case cases[] = {
        {"a stalled frame", Tomora::ESS_MiniGame, false, 250, {0.0f}},
        {"the longest frame", Tomora::ESS_MiniGame, false, 200, {0.2f}},
        {"a short frame", Tomora::ESS_MiniGame, false, 16, {0.016f}},
        {"an activity", Tomora::ESS_Activity, false, 50, {}},
        {"a loading", Tomora::ESS_MiniGame, true, 50, {}},
    };
    for (const Case& c : cases) {
        if (Engine().getCurrentStateId() != c.state)
            EngineTo(c.state);
        if (c.loading)
            ISCore_AsyncLoadingAddCount();
        record().updates.clear();
        ISCore_RunFrame(c.ms);
        if (c.loading)
            ISCore_AsyncLoadingReleaseCount();
        ASSERT_EQ(c.updates.size(), record().updates.size()) << c.what;
        for (size_t i = 0; i < c.updates.size(); ++i)
            EXPECT_FLOAT_EQ(c.updates[i], record().updates[i]) << c.what;
    }
    EngineTo(Tomora::ESS_MiniGame);
    // Rendering follows the game state too.
    record().renders = 0;
    int32_t handled = 1;
    scene->OnRender(nullptr, handled);
    EXPECT_EQ(0, handled);
    EXPECT_EQ(1, record().renders);

    // The over tick asks the engine to leave once and skips the update.
    record().over = true;
    record().updates.clear();
    testing::internal::CaptureStdout();
    ISCore_RunFrame(50);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(record().updates.empty());
    ASSERT_NE(nullptr, GameState());
    EXPECT_TRUE(GameState()->mGameExited);
    EXPECT_EQ(1, scene->m_bOverReported);

    // The engine took the exit (without a book it goes to the game's own
    // page through loading). Back in the game state, later frames update
    // again without asking to leave twice.
    testing::internal::CaptureStdout();
    EngineTo(Tomora::ESS_MiniGame);
    ISCore_RunFrame(50);
    ISCore_RunFrame(50);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(Tomora::ESS_MiniGame, Engine().getCurrentStateId());
    EXPECT_FALSE(GameState()->mGameExited);
    EXPECT_EQ(2u, record().updates.size());
}

TEST_F(MiniGameScene, StateCodesReachTheGame)
{
    IStage::ISMiniGameScene* scene = MakeScene();
    ASSERT_NE(nullptr, scene);
    for (int code = 0; code <= 9; ++code)
        EXPECT_EQ(1, SendState(code)) << code;
    EXPECT_EQ((std::vector<int>{2, 3, 4, 5, 8, 7, 8}), record().switches);
    // Code 1 toggles.
    EXPECT_TRUE(record().paused);
    EXPECT_EQ(1, SendState(1));
    EXPECT_FALSE(record().paused);
    EXPECT_EQ((std::vector<std::string>{"pause", "resume"}), record().calls);

    // Without data, or with too little, nothing changes; still handled.
    record().switches.clear();
    XUIMessage bare;
    XuiMessage(&bare, XM_IS_MINI_GAME_STATE);
    XuiSendMessage(mScene, &bare);
    EXPECT_EQ(1, bare.bHandled);
    int16_t small = 2;
    XuiMessage(&bare, XM_IS_MINI_GAME_STATE);
    bare.pvData = &small;
    bare.cbData = sizeof(small);
    XuiSendMessage(mScene, &bare);
    EXPECT_TRUE(record().switches.empty());

    // Without a machine (all games here) switches do nothing and a touch
    // reports failure.
    XUIMessageMouse mouse = {};
    MouseEventArgs args(&mouse);
    EXPECT_FALSE(scene->m_pGame->swichState(3));
    EXPECT_EQ(static_cast<int>(XUI_E_FAIL), scene->m_pGame->mouseDown(args));
}

TEST_F(MiniGameScene, ATouchInTheTutorialOfAPlayedGameSkipsToTheCountDown)
{
    record().withMachine = true;
    IStage::ISMiniGameScene* scene = MakeScene();
    ASSERT_NE(nullptr, scene);
    auto* game = static_cast<gametest::RecordingGame*>(scene->m_pGame);
    ArchiveMess* mess = GetTitleArchiver()->data_of<ArchiveMess>();
    const ArchiveMess saved = *mess;
    mess->mCurrentMiniGame = 0;

    XUIMessageMouse mouse = {};
    mouse.x = 120.5f;
    mouse.y = 33.0f;
    MouseEventArgs args(&mouse);
    EXPECT_FLOAT_EQ(120.5f, args.x);
    EXPECT_FLOAT_EQ(33.0f, args.y);
    mess->mMiniGamePlayed[0] = false;
    EXPECT_EQ(0, game->mouseDown(args));
    EXPECT_EQ(2, game->currentState());
    mess->mMiniGamePlayed[0] = true;
    EXPECT_EQ(0, game->mouseDown(args));
    EXPECT_EQ(3, game->currentState());
    // Only from the tutorial.
    EXPECT_EQ(1, SendState(8));
    EXPECT_EQ(0, game->mouseDown(args));
    EXPECT_EQ(8, game->currentState());
    // The HUD's codes move the machine.
    EXPECT_EQ(1, SendState(2));
    EXPECT_EQ(2, game->currentState());
    // Through the scene's pointer message as well.
    XUIMessage down;
    XuiMessage(&down, XM_MOUSE_DOWN);
    down.pvData = &mouse;
    down.cbData = sizeof(mouse);
    XuiSendMessage(mScene, &down);
    EXPECT_EQ(3, game->currentState());
    *mess = saved;
}

TEST_F(MiniGameScene, LifecycleFromParametersToDestroy)
{
    IStage::ISMiniGameScene* scene = MakeScene();
    ASSERT_NE(nullptr, scene);
    IMiniGameBase* first = scene->m_pGame;
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(mScene, record().outer);
    EXPECT_EQ("TestGame", record().params["GameName"]);

    // A second parameters message would leak the first game: it is ignored.
    testing::internal::CaptureStdout();
    SendParams("Other", "GE2D");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(first, scene->m_pGame);
    EXPECT_NE(std::string::npos, out.find("already hosts a game")) << out;
    EXPECT_EQ(0, record().count("destroyed"));

    Send(XM_INIT_RESOURCES);
    EXPECT_EQ((std::vector<std::string>{"enter"}), record().calls);

    // Only a transition to this scene silences the book and tells the game.
    XUIMessageTransition from = {XUI_TRANSITION_FROM, 6, mScene, 1, 0, 0};
    XuiSendMessageData(mScene, XM_TRANSITION_START, &from, sizeof(from));
    EXPECT_EQ(0, record().count("transition"));
    XUIMessageTransition to = {XUI_TRANSITION_TO, 6, mScene, 1, 0, 0};
    XuiSendMessageData(mScene, XM_TRANSITION_START, &to, sizeof(to));
    EXPECT_EQ(1, record().count("transition"));
    record().calls.pop_back();

    XuiDestroyObject(mScene);
    mScene = nullptr;
    EXPECT_EQ((std::vector<std::string>{"enter", "exit", "destroyed"}), record().calls);
    // The timer went with it: frames run on without the scene.
    EngineTo(Tomora::ESS_MiniGame);
    record().updates.clear();
    ISCore_RunFrame(50);
    EXPECT_TRUE(record().updates.empty());
}

TEST_F(MiniGameScene, WithoutAGameNothingIsForwarded)
{
    testing::internal::CaptureStdout();
    IStage::ISMiniGameScene* scene = MakeScene("Climb", "GE2D");
    testing::internal::GetCapturedStdout();
    ASSERT_NE(nullptr, scene);
    EXPECT_EQ(nullptr, scene->m_pGame);
    EngineTo(Tomora::ESS_MiniGame);
    ISCore_RunFrame(50);
    EXPECT_EQ(1, SendState(1));
    Send(XM_INIT_RESOURCES);
    // Presses end here.
    XUIMessage press;
    XuiMessage(&press, XM_PRESS);
    XuiSendMessage(mScene, &press);
    EXPECT_EQ(1, press.bHandled);
    EXPECT_TRUE(record().calls.empty());
    EXPECT_TRUE(record().updates.empty());
    // A parameters message without its record makes nothing later either.
    XUIMessage bare;
    XuiMessage(&bare, XM_IS_SET_MINI_GAME_PARAMS);
    testing::internal::CaptureStdout();
    XuiSendMessage(mScene, &bare);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(nullptr, scene->m_pGame);
}

// Init with a record: the skin under a fresh prefix that the scene is told,
// the second skin under that prefix and "skin2"; a failing load is traced.
TEST_F(MiniGameScene, SkinsLoadUnderAFreshPrefix)
{
    std::ofstream("Skin2.xui") << stagetest::kSkin;
    struct Case {
        const char* skin;
        const char* skin2;
        bool prefixSet;
        bool fails;
    };
    const Case cases[] = {
        {nullptr, "Skin2.xui", false, false},
        {"Skin2.xui", nullptr, true, false},
        {nullptr, "Missing.xui", false, true},
    };
    for (const Case& c : cases) {
        _XUIOBJ* object = nullptr;
        ASSERT_EQ(XUI_S_OK, XuiCreateObject(IStage::ISMiniGameScene::kClassName, &object));
        object = XuiGetOuter(object);
        IStage::ISMiniGameScene* scene = IStage::ISObjectCast<IStage::ISMiniGameScene>(object);
        ASSERT_NE(nullptr, scene);
        XUIMessageGetSetVisualPrefix before = {nullptr};
        XuiSendMessageData(object, XM_GET_VISUAL_PREFIX, &before, sizeof(before));
        const std::string old = before.szPrefix ? before.szPrefix : "";

        ISSceneInitData data;
        ISSceneInitDataInit(&data, nullptr, nullptr, c.skin, c.skin2, 0, -1, -1);
        XUIMessageInit init = {&data};
        XUIMessage message;
        XuiMessage(&message, XM_INIT);
        message.pvData = &init;
        message.cbData = sizeof(init);
        testing::internal::CaptureStdout();
        const XUIRESULT result = XuiSendMessage(object, &message);
        const std::string out = testing::internal::GetCapturedStdout();

        EXPECT_EQ(c.skin ? c.skin : "", scene->m_SkinFile);
        EXPECT_EQ(c.skin2 ? c.skin2 : "", scene->m_SkinFile2);
        XUIMessageGetSetVisualPrefix after = {nullptr};
        XuiSendMessageData(object, XM_GET_VISUAL_PREFIX, &after, sizeof(after));
        const std::string now = after.szPrefix ? after.szPrefix : "";
        EXPECT_EQ(c.prefixSet, now != old) << now;
        EXPECT_EQ(c.fails, XUI_FAILED(result));
        EXPECT_EQ(c.fails, out.find("XuiLoadVisualFromText failed : Missing.xui") != std::string::npos) << out;
        EXPECT_EQ(c.fails, out.find("IStage/ISMiniGameScene") != std::string::npos) << out;
        XuiDestroyObject(object);
    }
}

}  // namespace
