// Mini-game launch from the book configuration on a running stage: the
// sections of Data/MiniGames/Sections.xml, a loading page, and a test scene
// class that records the parameters it is handed.
#include "IStage/ISMiniGame.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "ConfigSystem/ConfigFile.h"
#include "IStage/ISAutoNavigateScene.h"
#include "IStage/ISMessageIds.h"
#include "IStage/ISMiniGameScene.h"
#include "IStage/ISObjectCast.h"
#include "IStage/ISSceneInitData.h"
#include "IStage/IStageModule.h"
#include "RunningStageTestSupport.h"
#include "Tomora/MiniGamingState.h"
#include "Tomora/QzEngine.h"
#include "UserProfile/ArchiveMess.h"
#include "UserProfile/PlayerProfile.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Class/XuiSceneClass.h"
#include "xui/Core/XuiObject.h"

namespace {

const int kMiniGameFail = static_cast<int>(XUI_E_FAIL);

// What the last set-parameters message carried, and to whom.
struct Delivery {
    int count = 0;
    std::string name;
    std::map<std::string, std::string> params;
    std::string configPath;
    _XUIOBJ* receiver = nullptr;
};
Delivery g_filtered;
Delivery g_scene;

void RecordDelivery(Delivery& into, _XUIOBJ* hObj, const XUIMessage* message)
{
    const ISMiniGameParams* data = static_cast<const ISMiniGameParams*>(message->pvData);
    ++into.count;
    into.name = data ? data->name : "<none>";
    into.params = data ? data->params : std::map<std::string, std::string>();
    into.configPath = gConfigFile.getCurrentPath();
    into.receiver = XuiGetOuter(hObj);
}

// Sees the message on its way to every object of the game's scene; only the
// first delivery of a broadcast is kept.
XUIRESULT FilterParams(_XUIOBJ* hObj, XUIMessage* message)
{
    if (message->dwMessage == XM_IS_SET_MINI_GAME_PARAMS && g_filtered.count == 0)
        RecordDelivery(g_filtered, hObj, message);
    return XUI_S_OK;
}

// "TestGameScene": a scene class of a game that keeps its parameters.
int g_sceneInstance;
XUIRESULT GameSceneProc(_XUIOBJ* hObj, XUIMessage* message, void*)
{
    if (message->dwMessage == XM_IS_SET_MINI_GAME_PARAMS)
        RecordDelivery(g_scene, hObj, message);
    return XUI_S_OK;
}
XUIRESULT GameSceneCreate(_XUIOBJ*, void** instance)
{
    *instance = &g_sceneInstance;
    return XUI_S_OK;
}
XUIRESULT GameSceneDestroy(void*) { return XUI_S_OK; }

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The text with the first occurrence of what replaced.
std::string Replace(std::string text, const std::string& what, const std::string& with)
{
    const size_t at = text.find(what);
    EXPECT_NE(std::string::npos, at) << what;
    if (at != std::string::npos)
        text.replace(at, what.size(), with);
    return text;
}

const char kXui2Type[] = "<p name=\"Type\" type=\"string\" value=\"XUI2\"/>";
const char kGe2dType[] = "<p name=\"Type\" type=\"string\" value=\"GE2D\"/>";

class ISMiniGame : public stagetest::ISCoreStage {
protected:
    const char* Group() const override { return "ISMiniGame"; }
    void PrepareFolder() override { stagetest::CopyFixture("MiniGames"); }
    std::string BookSection() const override { return mSections; }

    void SetUp() override
    {
        mSections = ReadFile((std::string(SB_TEST_DIR) + "/Data/MiniGames/Sections.xml").c_str());
        stagetest::ISCoreStage::SetUp();
        if (HasFatalFailure())
            return;
        mBook = ISCore_GetBookName();
        // The games' files live in the book's folder.
        ASSERT_EQ(0, rename("Data/Book", ("Data/" + mBook).c_str()));
        RereadBook();
        XUIClass game = {};
        game.szClassName = "TestGameScene";
        game.szBaseClassName = "XuiScene";
        game.pfnObjectProc = &GameSceneProc;
        game.pfnCreateInstance = &GameSceneCreate;
        game.pfnDestroyInstance = &GameSceneDestroy;
        ASSERT_EQ(XUI_S_OK, XuiRegisterClass(&game, nullptr));
        g_filtered = Delivery();
        g_scene = Delivery();
        XuiSetMessageFilter(&FilterParams);
    }

    void TearDown() override
    {
        Engine().switchTo(Tomora::ESS_Dummy);
        Engine().step(0);
        // The games' scenes go before their class.
        ISCore_NavigateNewPage(IStage::NavID_MiniGame, nullptr);
        Xui::XuiDestroyObjectInQueue();
        XuiUnregisterClass("TestGameScene");
        stagetest::ISCoreStage::TearDown();
    }

    static Tomora::QzEngine& Engine() { return Tomora::QzEngine::instance(); }

    static IStage::ISAutoNavigateScene* LoadingPage(unsigned layer)
    {
        return IStage::ISObjectCast<IStage::ISAutoNavigateScene>(ISCore_CurrentScene(layer));
    }

    void Reconfigure(const std::string& sections)
    {
        mSections = sections;
        WriteConfig(mBook);
        RereadBook();
    }

    // The engine reads the book's loading scene when its name changes.
    void RereadBook()
    {
        Engine().setBookName("");
        Engine().setBookName(mBook);
    }

    static Tomora::MiniGamingState* GameState()
    {
        return dynamic_cast<Tomora::MiniGamingState*>(Engine().getState(Tomora::ESS_MiniGame));
    }

    std::string mSections;
    std::string mBook;
};

TEST_F(ISMiniGame, AnXui2GameGetsItsSceneBehindTheLoadingPage)
{
    EXPECT_EQ(0, ISCore_LaunchMiniGame(0));
    // Game 0 reads MiniGame1; its scene hears of its name and parameters.
    ASSERT_EQ(1, g_scene.count);
    EXPECT_EQ("Catch", g_scene.name);
    const std::string base = "Data/" + mBook + "/MiniGames/";
    const std::map<std::string, std::string> expected = {
        {"GameNum", "MiniGame1"},
        {"GameName", "Catch"},
        {"GameType", "XUI2"},
        {"Hud", base + "Hud.xui"},
        {"HudSkin", base + "HudSkin.xui"},
        {"HudSkin2", base},
        {"Path", "CatchSection"},
        {"ConfigPathPrefix", "Book." + mBook + ".MiniGame1."},
        {"ConfigFilePath", base},
        {"Script", base + "Catch.lua"},
    };
    EXPECT_EQ(expected, g_scene.params);
    EXPECT_STREQ("CatchGame", Xui::XuiObjectId(g_scene.receiver));

    // The mini-game layer shows the loading page that moves on to the game.
    IStage::ISAutoNavigateScene* loading = LoadingPage(IStage::NavID_MiniGame);
    ASSERT_NE(nullptr, loading);
    EXPECT_EQ(g_scene.receiver, loading->m_hNextScene);
    // Its next scene is pending, or its loading steps have begun once it arrived.
    EXPECT_TRUE(loading->m_bPending || loading->m_nStatus != IStage::ISAutoNavigateScene::Status_Idle);
}

TEST_F(ISMiniGame, Xui2BasePaths)
{
    struct Case {
        const char* basePath;  // null: no key
        const char* folder;    // under "Data/<book>/"
    };
    const Case cases[] = {{nullptr, "MiniGames/"}, {"Games", "Games/"}, {"Games/", "Games/"}, {"", ""}};
    const std::string sections = mSections;
    for (const Case& c : cases) {
        std::string text = sections;
        if (c.basePath)
            text = Replace(text, kXui2Type,
                           std::string(kXui2Type) + "<p name=\"BasePath\" type=\"string\" value=\"" + c.basePath +
                               "\"/>");
        Reconfigure(text);
        g_filtered = Delivery();
        ISCore_LaunchMiniGame(0);
        const std::string base = "Data/" + mBook + "/" + c.folder;
        EXPECT_EQ(base + "Hud.xui", g_filtered.params["Hud"]) << (c.basePath ? c.basePath : "(none)");
        EXPECT_EQ(base, g_filtered.params["ConfigFilePath"]);
    }

    // A final backslash is a separator: nothing is added.
    Reconfigure(Replace(sections, kXui2Type,
                        std::string(kXui2Type) + "<p name=\"BasePath\" type=\"string\" value=\"Games\\\"/>"));
    testing::internal::CaptureStdout();
    ISCore_LaunchMiniGame(0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, out.find("Data/" + mBook + "/Games\\Catch.xui")) << out;
    EXPECT_EQ(std::string::npos, out.find("Games\\/")) << out;
}

TEST_F(ISMiniGame, Ge2dGamesRunInTheStagesGameSceneWithTheirSectionSet)
{
    gConfigFile.setCurrentPath("Root");
    EXPECT_EQ(0, ISCore_LaunchMiniGame(1));
    ASSERT_EQ(1, g_filtered.count);
    EXPECT_EQ("Climb", g_filtered.name);
    EXPECT_NE(nullptr, IStage::ISObjectCast<IStage::ISMiniGameScene>(g_filtered.receiver));
    // While the game took its parameters its section was the current one.
    EXPECT_EQ("ClimbSection", g_filtered.configPath);
    EXPECT_EQ("Root", gConfigFile.getCurrentPath());
    const std::string folder = "Data/" + mBook + "/Games/";
    const std::map<std::string, std::string> expected = {
        {"GameNum", "MiniGame2"},
        {"GameName", "Climb"},
        {"GameType", "GE2D"},
        {"MiniGameConfigPath", "ClimbSection"},
        {"GefFile", "Climb"},
        {"GefPath", folder + "Climb"},
        {"HudPath", "ClimbHud"},
        {"Script", folder + "Climb/Climb.lua"},
        {"Hud", folder + "Hud.xui"},
        {"HudSkin", folder + "HudSkin.xui"},
        {"HudSkin2", folder + "HudSkin2.xui"},
        {"SaveRecord", "false"},
    };
    EXPECT_EQ(expected, g_filtered.params);
    IStage::ISAutoNavigateScene* loading = LoadingPage(IStage::NavID_MiniGame);
    ASSERT_NE(nullptr, loading);
    EXPECT_EQ(g_filtered.receiver, loading->m_hNextScene);

    // SaveRecord as configured; and without a loading page the load fails,
    // the section path still comes back.
    std::string sections =
        Replace(mSections, kGe2dType, std::string(kGe2dType) + "<p name=\"SaveRecord\" type=\"string\" value=\"true\"/>");
    sections = Replace(sections, "value=\"Loading.xui\"", "value=\"Missing.xui\"");
    Reconfigure(sections);
    g_filtered = Delivery();
    EXPECT_GT(0, ISCore_LaunchMiniGame(1));
    EXPECT_EQ("true", g_filtered.params["SaveRecord"]);
    EXPECT_EQ("Root", gConfigFile.getCurrentPath());
}

TEST_F(ISMiniGame, UnknownTypesLoadNothingAndKeepTheSpread)
{
    _XUIOBJ* spread = ISCore_GetSpread();
    ASSERT_NE(nullptr, spread);
    _XUIOBJ* games = ISCore_CurrentScene(IStage::NavID_MiniGame);
    EXPECT_EQ(kMiniGameFail, ISCore_LaunchMiniGame(2));
    // No such section at all: an empty type.
    EXPECT_EQ(kMiniGameFail, ISCore_LaunchMiniGame(5));
    EXPECT_EQ(kMiniGameFail, ISCore_EnterMiniGame(2, 0));
    EXPECT_EQ(0, g_filtered.count);
    EXPECT_EQ(spread, ISCore_GetSpread());
    EXPECT_EQ(games, ISCore_CurrentScene(IStage::NavID_MiniGame));
}

// The played mark of the game's intro and tutorial belongs to the launched
// game: without a current game it could never be set.
TEST_F(ISMiniGame, ALaunchMakesItsGameTheCurrentOneForThePlayedMark)
{
    ArchiveMess* mess = GetTitleArchiver()->data_of<ArchiveMess>();
    const ArchiveMess saved = *mess;
    mess->mCurrentMiniGame = -1;
    for (bool& played : mess->mMiniGamePlayed)
        played = false;

    // A game of an unknown type is not launched and does not become current.
    EXPECT_EQ(kMiniGameFail, ISCore_LaunchMiniGame(2));
    EXPECT_EQ(-1, ISCore_GetCurrentMiniGameId());

    ASSERT_EQ(0, ISCore_EnterMiniGame(0, 0));
    EXPECT_EQ(0, ISCore_GetCurrentMiniGameId());
    EXPECT_EQ(0, ISCore_HasCurrentMiniGamePlayed());
    EXPECT_EQ(1, ISCore_MarkCurrentMiniGameHasPlayed());
    EXPECT_EQ(1, ISCore_HasCurrentMiniGamePlayed());
    EXPECT_TRUE(mess->mMiniGamePlayed[0]);
    EXPECT_FALSE(mess->mMiniGamePlayed[1]);
    // A refused launch leaves the current game as it was.
    EXPECT_EQ(kMiniGameFail, ISCore_LaunchMiniGame(2));
    EXPECT_EQ(0, ISCore_GetCurrentMiniGameId());
    // Past the three marks there is no current game: nothing can be marked.
    ISCore_SetCurrentMiniGameId(3);
    EXPECT_EQ(-1, ISCore_GetCurrentMiniGameId());
    EXPECT_EQ(0, ISCore_MarkCurrentMiniGameHasPlayed());
    *mess = saved;
}

TEST_F(ISMiniGame, AFailedGameSceneBringsTheSpreadBack)
{
    _XUIOBJ* games = ISCore_CurrentScene(IStage::NavID_MiniGame);
    Reconfigure(Replace(mSections, "value=\"Catch.xui\"", "value=\"Missing.xui\""));
    EXPECT_GT(0, ISCore_LaunchMiniGame(0));
    EXPECT_EQ(0, g_filtered.count);
    EXPECT_EQ(games, ISCore_CurrentScene(IStage::NavID_MiniGame));
    // The book layer is not left empty: it loads the engine's spread again
    // through the loading page.
    IStage::ISAutoNavigateScene* loading = LoadingPage(IStage::NavID_Book);
    ASSERT_NE(nullptr, loading);
    // Its next scene is pending, or its loading steps have begun once it arrived.
    EXPECT_TRUE(loading->m_bPending || loading->m_nStatus != IStage::ISAutoNavigateScene::Status_Idle);

    // A record that names no scene file never makes a scene.
    ISSceneInitData none;
    ISSceneInitDataInit(&none, nullptr, nullptr, nullptr, nullptr, 0, -1, -1);
    EXPECT_EQ(kMiniGameFail, ISCore_LoadMiniGame("Catch", nullptr, &none));
    EXPECT_EQ(0, g_filtered.count);
}

TEST_F(ISMiniGame, EnteringAndLeaving)
{
    // Not while a game runs.
    Engine().switchTo(Tomora::ESS_MiniGame);
    Engine().step(0);
    _XUIOBJ* spread = ISCore_GetSpread();
    EXPECT_EQ(kMiniGameFail, ISCore_EnterMiniGame(0, 0));
    EXPECT_EQ(0, g_scene.count);
    EXPECT_EQ(spread, ISCore_GetSpread());
    Engine().switchTo(Tomora::ESS_Dummy);
    Engine().step(0);

    // Not while the book layer changes scene.
    Xui::XuiScene* book = Xui::XuiSceneFromHandle(ISCore_GetSpread());
    ASSERT_NE(nullptr, book);
    book->m_bInTransition = 1;
    EXPECT_EQ(kMiniGameFail, ISCore_EnterMiniGame(0, 0));
    book->m_bInTransition = 0;
    EXPECT_EQ(0, g_scene.count);

    // Entering reads to the child no more and hides the HUD.
    // The reader chose read to me.
    Engine().internal_ChangeReadMode(Tomora::ERM_ReadToMe);
    Engine().setReadToMeWish(true);
    EXPECT_EQ(0, ISCore_EnterMiniGame(0, 0));
    EXPECT_EQ(1, g_scene.count);
    EXPECT_EQ(Tomora::ERM_ReadOnMyOwn, Engine().getReadMode());
    EXPECT_TRUE(Engine().getReadToMeWish());
    EXPECT_EQ(0, XuiElementIsShown(ISCore_CurrentScene(IStage::NavID_Menu)));
    Engine().setReadToMeWish(false);
    Engine().setReadMode(Tomora::ERM_ReadWithMe, false);

    // Leaving outside the mini-game state is refused and leaves the layer.
    _XUIOBJ* loading = ISCore_CurrentScene(IStage::NavID_MiniGame);
    EXPECT_EQ(kMiniGameFail, ISCore_ExitMiniGame());
    EXPECT_EQ(loading, ISCore_CurrentScene(IStage::NavID_MiniGame));

    // In the state the layer empties even for a scene of another class, and
    // the engine is told to go back to the book.
    Engine().switchTo(Tomora::ESS_MiniGame);
    Engine().step(0);
    ASSERT_NE(nullptr, GameState());
    EXPECT_FALSE(GameState()->mGameExited);
    testing::internal::CaptureStdout();
    EXPECT_EQ(0, ISCore_ExitMiniGame());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, out.find("Current scene(Loading) isn't derived from ISMiniGameScene!")) << out;
    EXPECT_NE(loading, ISCore_CurrentScene(IStage::NavID_MiniGame));
    EXPECT_TRUE(GameState()->mGameExited);
}

// A game that ends through its world's exit leaves its HUD on layer 7:
// leaving the game takes it along.
TEST_F(ISMiniGame, LeavingTakesTheGamesHudAlong)
{
    _XUIOBJ* hud = Show(IStage::NavID_MiniGame_HUD, "HUD.xui");
    ASSERT_NE(nullptr, hud);
    Engine().switchTo(Tomora::ESS_MiniGame);
    Engine().step(0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(0, ISCore_ExitMiniGame());
    testing::internal::GetCapturedStdout();
    for (int frame = 0; frame < 60 && ISCore_InTransition(IStage::NavID_MiniGame_HUD); ++frame)
        ISCore_RunFrame(50);
    // The layer keeps only its empty scene.
    EXPECT_NE(hud, ISCore_CurrentScene(IStage::NavID_MiniGame_HUD));
    EXPECT_EQ(nullptr, Xui::XuiFindChildAll(ISCore_CurrentScene(IStage::NavID_MiniGame_HUD), "Next", nullptr));
}

}  // namespace
