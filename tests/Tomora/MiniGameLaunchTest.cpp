// Mini-games of the book engine on a running stage over the fixture book:
// Spread2's page "Game" (index 0) is mini-game 1 (MGID_TWO), reached from
// Page2's two-way branch and followed by Page3. The book's "MiniGame2"
// section makes it an "XUI" game that the stage hosts in its own scene.
#include "Tomora/QzEngine.h"

#include "BaseFramework/AppGameManager.h"
#include "GEBase/Rflx.h"
#include "GeneralLibrary/InputSystem/InputManager.h"
#include "GEBase/RflxMessage.h"
#include "IStage/ISAutoNavigateScene.h"
#include "IStage/ISMiniGame.h"
#include "IStage/ISObjectCast.h"
#include "IStage/ISVisualTransAction.h"
#include "IStage/ISVisualTransActionScene.h"
#include "ScriptManager/ScriptApi.h"
#include "Tomora/MiniGamingState.h"
#include "Tomora/PageResource.h"
#include "UserProfile/ArchiveMess.h"
#include "UserProfile/PlayerProfile.h"

#include "../IStage/RunningStageTestSupport.h"
#include "TomoraTestSupport.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

namespace {

using Tomora::QzEngine;
using tomoratest::engine;
using tomoratest::tracesOf;

const std::string kLoadingSection = "<node name=\"LoadingScene\" nodeType=\"childNode\"><g nodeType=\"nodeProperty\">" +
                                    stagetest::Prop("XuiBasePath", "Data/UI/") +
                                    stagetest::Prop("XuiFile", "Loading.xui") +
                                    stagetest::Prop("XuiSkin", "Skin.xui") + "</g></node>";

std::string GameSection(const char* type)
{
    return std::string("<node name=\"MiniGame2\" nodeType=\"childNode\"><g nodeType=\"nodeProperty\">") +
           stagetest::Prop("Name", "Catch") + stagetest::Prop("Type", type) + "</g></node>";
}

class MiniGameLaunchTest : public stagetest::ISCoreStage {
protected:
    const char* Group() const override { return "TomoraMiniGame"; }

    void PrepareFolder() override
    {
        ASSERT_EQ(0, system((std::string("cp -r '") + SB_TEST_DIR + "/Data/Book' . && cp '" + SB_SOURCE_DIR +
                            "/tests/IStage/Data/MiniGames/Data/UI/Loading.xui' Data/UI/").c_str()));
    }

    std::string BookSection() const override
    {
        return "<g nodeType=\"nodeProperty\">" + stagetest::Prop("BookStructPath", "Book/Book.xml") + "</g>" +
               kLoadingSection + mGameSection;
    }

    void SetUp() override
    {
        ASSERT_EQ(rflx::ec_ok, rflx::initialize());
        // The stage registers its script functions in the script state.
        ASSERT_EQ(0, crim::cmInit());
        stagetest::ISCoreStage::SetUp();
        if (HasFatalFailure())
            return;
        tracesOf([] { QzEngine::startUp(); });
        mStarted = true;
        ASSERT_EQ(engine().spreadNum(), 2);
        ASSERT_TRUE(engine().internal_LoadSpreadData(0, 1));
        engine().mInBookGameTransition = false;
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
        crim::cmUninit();
    }

    // The game's section as the stage reads it at the next launch.
    void SetGameSection(const std::string& section)
    {
        mGameSection = section;
        WriteConfig(ISCore_GetBookName());
    }

    static Tomora::ESpreadState pendingId()
    {
        const QzEngine::State* pending = engine().getPendingState();
        return pending ? pending->getId() : static_cast<Tomora::ESpreadState>(0);
    }

    static IStage::ISVisualTransActionScene* transition()
    {
        return IStage::ISObjectCast<IStage::ISVisualTransActionScene>(ISCore_CurrentScene(IStage::NavID_TransAction));
    }

    std::string mGameSection = GameSection("XUI");
    bool mStarted = false;
};

TEST_F(MiniGameLaunchTest, LaunchTable)
{
    const int gameNode = engine().getPageResource(1, 0)->bridgeIdOfPathing;
    ASSERT_EQ(engine().getMiniGamePath(Tomora::MGID_TWO), gameNode);
    struct Case {
        const char* label;
        Tomora::EMiniGameID game;
        int node;            // recorded for the game first; -2 leaves the slot
        const char* type;    // the section's game type
        bool launched;
        const char* trace;
    };
    const Case cases[] = {
        {"invalid id", Tomora::MGID_INVALID, -2, "XUI", false, "no reading-path node"},
        {"never registered", Tomora::MGID_ONE, -2, "XUI", false, "no reading-path node"},
        // Ids from data beyond the three slots never index past them.
        {"id 7", static_cast<Tomora::EMiniGameID>(7), -2, "XUI", false, "no reading-path node"},
        {"node outside the path", Tomora::MGID_THREE, 999, "XUI", false, "has no node 999"},
        // Node 1 is Page1: a page of the book, so the stage is asked.
        {"stage refuses", Tomora::MGID_TWO, -2, "Puzzle", false, "the stage refused"},
        {"direct", Tomora::MGID_TWO, -2, "XUI", true, ""},
    };
    for (const Case& c : cases) {
        SetGameSection(GameSection(c.type));
        if (c.node != -2)
            engine().markMiniGameToPathPair(c.game, c.node);
        bool launched = false;
        const std::string traces = tracesOf([&] { launched = engine().launchMiniGame(c.game, true, true); });
        EXPECT_EQ(launched, c.launched) << c.label;
        EXPECT_NE(traces.find(c.trace), std::string::npos) << c.label << ": " << traces;
        EXPECT_EQ(pendingId(), c.launched ? Tomora::ESS_MiniGame : static_cast<Tomora::ESpreadState>(0)) << c.label;
    }
    // The direct start hands the game's page to the mini-game state.
    engine().step(0);
    EXPECT_EQ(engine().getCurrentStateId(), Tomora::ESS_MiniGame);
    EXPECT_EQ(engine().getCurSpreadIndex(), 1);
    EXPECT_EQ(engine().getCurPageIndex(), 0);
    EXPECT_TRUE(engine().isPageLaunchFromHUD());
    EXPECT_NE(IStage::ISObjectCast<IStage::ISAutoNavigateScene>(ISCore_CurrentScene(IStage::NavID_MiniGame)),
              nullptr);
}

TEST_F(MiniGameLaunchTest, AnIdOutsideTheSlotsIsNotRecorded)
{
    const std::string traces =
        tracesOf([] { engine().markMiniGameToPathPair(static_cast<Tomora::EMiniGameID>(7), 1); });
    EXPECT_NE(traces.find("mini-game 7 has no path slot"), std::string::npos) << traces;
    EXPECT_EQ(engine().getMiniGamePath(static_cast<Tomora::EMiniGameID>(7)), -1);
    EXPECT_EQ(engine().getMiniGamePath(Tomora::MGID_ONE), -1);
    EXPECT_EQ(engine().getMiniGamePath(Tomora::MGID_THREE), -1);
}

TEST_F(MiniGameLaunchTest, ThroughTheTransitionTheActionsStartTheGame)
{
    engine().mInBookGameTransition = true;
    IStage::ISVisualTransActionScene* scene = transition();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->IsIdle());

    // Invalid games are refused before anything is queued.
    EXPECT_FALSE(tracesOf([] { EXPECT_FALSE(engine().launchMiniGame(Tomora::MGID_ONE, false, true)); }).empty());
    EXPECT_TRUE(scene->IsIdle());

    ASSERT_TRUE(engine().launchMiniGame(Tomora::MGID_TWO, true, true));
    // The engine stays where it is until the first action runs.
    EXPECT_EQ(pendingId(), static_cast<Tomora::ESpreadState>(0));
    ASSERT_EQ(scene->Actions().size(), 2u);
    const auto& load = scene->Actions()[0];
    const auto& intro = scene->Actions()[1];
    EXPECT_EQ(load.visual, "GameTime");
    EXPECT_EQ(load.animation, "Intro");
    EXPECT_EQ(intro.visual, "GameTime");
    EXPECT_EQ(intro.animation, "Outro");
    auto* loadAction = dynamic_cast<IStage::ISLoadMiniGameAction*>(load.action);
    ASSERT_NE(loadAction, nullptr);
    EXPECT_EQ(loadAction->MiniGameId, Tomora::MGID_TWO);
    EXPECT_TRUE(loadAction->IsFromHud);
    auto* introAction = dynamic_cast<IStage::ISMiniGameIntroAction*>(intro.action);
    ASSERT_NE(introAction, nullptr);
    EXPECT_EQ(introAction->AnimationPlayer.get(), scene->GetAnimationPlayer());

    // The load action starts the game directly.
    load.action->DoAction();
    EXPECT_EQ(pendingId(), Tomora::ESS_MiniGame);
    engine().step(0);
    EXPECT_EQ(engine().getCurrentStateId(), Tomora::ESS_MiniGame);

    // Leaving goes through the transition too: while the way in still
    // plays, the way out is queued behind it, once; asked again while it is
    // under way, the answer is yes without a second way out.
    for (int ask = 0; ask < 2; ++ask) {
        std::string traces = tracesOf([] { EXPECT_TRUE(engine().exitMiniGame(true)); });
        EXPECT_EQ(traces.find("exit Failed"), std::string::npos) << traces;
        ASSERT_EQ(scene->Actions().size(), 4u);
    }
    EXPECT_NE(dynamic_cast<IStage::ISLoadBookFromGameAction*>(scene->Actions()[2].action), nullptr);
    EXPECT_NE(dynamic_cast<IStage::ISMiniGameOutroAction*>(scene->Actions()[3].action), nullptr);
}

TEST_F(MiniGameLaunchTest, ExitThroughTheTransitionOnlyFromAGame)
{
    engine().mInBookGameTransition = true;
    IStage::ISVisualTransActionScene* scene = transition();
    ASSERT_NE(scene, nullptr);
    // Outside the mini-game state: refused and traced.
    std::string traces = tracesOf([] { EXPECT_FALSE(engine().exitMiniGame(true)); });
    EXPECT_NE(traces.find("MiniGame exit Failed! Invalid game state."), std::string::npos) << traces;
    EXPECT_TRUE(scene->IsIdle());

    ASSERT_TRUE(engine().launchMiniGame(Tomora::MGID_TWO, false, false));
    engine().step(0);
    ASSERT_EQ(engine().getCurrentStateId(), Tomora::ESS_MiniGame);
    EXPECT_TRUE(engine().exitMiniGame(true));
    // The cover, then its way out once the book is back.
    ASSERT_EQ(scene->Actions().size(), 2u);
    EXPECT_EQ(scene->Actions()[0].visual, "GameEndTime");
    EXPECT_EQ(scene->Actions()[0].animation, "Intro");
    EXPECT_EQ(scene->Actions()[1].visual, "GameEndTime");
    EXPECT_EQ(scene->Actions()[1].animation, "Outro");
    EXPECT_NE(dynamic_cast<IStage::ISMiniGameOutroAction*>(scene->Actions()[1].action), nullptr);
    // The action leaves the game directly when its animation has covered it.
    scene->Actions()[0].action->DoAction();
    auto* state = dynamic_cast<Tomora::MiniGamingState*>(engine().getState(Tomora::ESS_MiniGame));
    ASSERT_NE(state, nullptr);
    EXPECT_TRUE(state->mGameExited);

    // Without the transition the stage's own exit answers.
    engine().mInBookGameTransition = false;
    engine().switchTo(Tomora::ESS_Dummy);
    engine().step(0);
    tracesOf([] { EXPECT_FALSE(engine().exitMiniGame(true)); });
}

TEST_F(MiniGameLaunchTest, ReturnPageAfterAGame)
{
    QzEngine& e = engine();
    // Opened from the HUD on Page2: back to Page2.
    e.markStepNode(0, 1);
    e.markStepNode(1, 0);
    e.markPageLoadFromHUD(true);
    ASSERT_TRUE(e.internal_LoadSpreadData(1, 0));
    int spread = -1;
    int page = -1;
    e.backFromMiniGameDestination(spread, page);
    EXPECT_EQ(spread, 0);
    EXPECT_EQ(page, 1);

    // Otherwise the page after the game.
    ASSERT_TRUE(e.internal_LoadSpreadData(1, 0));
    e.backFromMiniGameDestination(spread, page);
    EXPECT_EQ(spread, 1);
    EXPECT_EQ(page, 1);

    // A branch after the game takes its first choice.
    ASSERT_TRUE(e.internal_LoadSpreadData(0, 1));
    const std::string traces = tracesOf([&] { e.backFromMiniGameDestination(spread, page); });
    EXPECT_NE(traces.find("Don't support branch in MiniGame Scene!"), std::string::npos) << traces;
    EXPECT_EQ(spread, 1);
    EXPECT_EQ(page, 0);
}

GameAccelerometer& Accelerometer() { return InputManager::instance().getAccelerometer(); }

// Runs a chunk in the stage's script state; its error text, empty when none.
std::string RunLua(const std::string& chunk)
{
    lua_State* L = crim::_internal::_current_lua_context();
    if (!L)
        return "no script state";
    if (luaL_dostring(L, chunk.c_str()) == 0)
        return "";
    std::string error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
    lua_pop(L, 1);
    return error;
}

// A global of the script state as text ("nil" for nil).
std::string Global(const char* name)
{
    lua_State* L = crim::_internal::_current_lua_context();
    lua_getglobal(L, name);
    std::string text = lua_isnil(L, -1) ? "nil" : lua_isboolean(L, -1) ? (lua_toboolean(L, -1) ? "true" : "false")
                                                                        : lua_tostring(L, -1);
    lua_pop(L, 1);
    return text;
}

TEST_F(MiniGameLaunchTest, ScriptFunctions)
{
    QzEngine& e = engine();
    e.clearScriptDelegateTag();
    // Tags: only 1 and 2, and bad arguments are ignored.
    ASSERT_EQ(RunLua("Tomora_AddScriptDelegateTag(3) Tomora_AddScriptDelegateTag('x') Tomora_AddScriptDelegateTag()"),
              "");
    EXPECT_FALSE(e.hasScriptDelegateTag(3));
    ASSERT_EQ(RunLua("Tomora_AddScriptDelegateTag(ESTN_Delegate_Next_Page) Tomora_AddScriptDelegateTag(2) "
                     "has = Tomora_HasScriptDelegateTag(1) bad = Tomora_HasScriptDelegateTag({})"),
              "");
    EXPECT_TRUE(e.hasScriptDelegateTag(1));
    EXPECT_TRUE(e.hasScriptDelegateTag(2));
    EXPECT_EQ(Global("has"), "true");
    EXPECT_EQ(Global("bad"), "false");
    ASSERT_EQ(RunLua("Tomora_RemoveScriptDelegateTag(1)"), "");
    EXPECT_FALSE(e.hasScriptDelegateTag(1));
    ASSERT_EQ(RunLua("Tomora_ClearScriptDelegateTag()"), "");
    EXPECT_FALSE(e.hasScriptDelegateTag(2));

    // Destination pages: spread from 0, page from 1, inside the book.
    e.markDestinationPage(-1, -1, static_cast<Tomora::EReadMode>(-1));
    ASSERT_EQ(RunLua("a = Tomora_MarkDestinationPage(0, 0) b = Tomora_MarkDestinationPage(2, 1) "
                     "c = Tomora_MarkDestinationPage(0, 1.5) d = Tomora_MarkDestinationPage(0, 1e300) "
                     "f = Tomora_MarkDestinationPage('0', nil)"),
              "");
    for (const char* name : {"a", "b", "c", "d", "f"})
        EXPECT_EQ(Global(name), "false") << name;
    EXPECT_EQ(e.getDestSpread(), -1);
    ASSERT_EQ(RunLua("g = Tomora_MarkDestinationPage(0, 1)"), "");
    EXPECT_EQ(Global("g"), "true");
    EXPECT_EQ(e.getDestSpread(), 0);
    EXPECT_EQ(e.getDestPage(), 0);
    ASSERT_EQ(RunLua("g = Tomora_MarkDestinationPage(1, 3)"), "");
    EXPECT_EQ(Global("g"), "true");
    EXPECT_EQ(e.getDestSpread(), 1);
    EXPECT_EQ(e.getDestPage(), 2);

    // Excluded buttons.
    AppGameManager& manager = Singleton<AppGameManager, Tag_Singleton_Manual>::instance();
    ASSERT_EQ(RunLua("Tomora_ExcludeButtonInput({EButton_BUTTON_A, EButton_BUTTON_B, 'x', {}})"), "");
    EXPECT_EQ(manager.GetExcludedKeys(), 48u);
    ASSERT_EQ(RunLua("Tomora_ExcludeButtonInput(EButton_BUTTON_UP)"), "");
    EXPECT_EQ(manager.GetExcludedKeys(), 48u);
    ASSERT_EQ(RunLua("Tomora_ExcludeButtonInput({})"), "");
    EXPECT_EQ(manager.GetExcludedKeys(), 0u);

    // Accelerometer, outro state and touch position.
    ASSERT_EQ(RunLua("Tomora_OpenAccelerometer()"), "");
    EXPECT_EQ(Accelerometer().getMode(), 1);
    ASSERT_EQ(RunLua("Tomora_CloseAccelerometer() outro = Tomora_IsInOutroState() x, y = Tomora_GetMousePosition()"),
              "");
    EXPECT_EQ(Accelerometer().getMode(), 0);
    EXPECT_EQ(Global("outro"), "false");
    EXPECT_NE(Global("x"), "nil");
    EXPECT_NE(Global("y"), "nil");

    // The dictionary.
    ASSERT_EQ(RunLua("ScriptDictionary_AddPair('visits', '1') ScriptDictionary_AddPair('visits', '2') "
                     "v = ScriptDictionary_FindValue('visits') m = ScriptDictionary_FindValue('missing') "
                     "n = ScriptDictionary_FindValue() ScriptDictionary_AddPair(nil, 'x')"),
              "");
    EXPECT_EQ(Global("v"), "2");
    EXPECT_EQ(Global("m"), "nil");
    EXPECT_EQ(Global("n"), "nil");
    ASSERT_EQ(RunLua("ScriptDictionary_Clear() v = ScriptDictionary_FindValue('visits')"), "");
    EXPECT_EQ(Global("v"), "nil");

    // A value survives a save and a fresh load of the progress file.
    ASSERT_EQ(RunLua("ScriptDictionary_AddPair('visits', '3')"), "");
    const std::string path = GetTitleArchiver()->getFilePath();
    ASSERT_EQ(0, system(("mkdir -p '" + path.substr(0, path.rfind('/')) + "'").c_str()));
    ASSERT_TRUE(GetTitleArchiver()->save());
    PlayerProfile reloaded(GetTitleArchiver()->getFilePath());
    reloaded.registerTitleArchives();
    tracesOf([&] { reloaded.load(); });
    EXPECT_EQ(reloaded.data_of<ArchiveMess>()->mDictionary["visits"], "3");
}

} // namespace
