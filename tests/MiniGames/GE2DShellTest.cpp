// The world-game host on a running stage: the frame rule (one script resume,
// steps of at most 0.02 s), the end of a game by its script, the choice of
// the world class and of the script file, the view clamped to a narrow map,
// touches reaching the player, pause and replay from scripts, and the script's
// view of a world that is gone.
#include "MiniGames/GE2DGameBase/GE2DShell.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "../GE2D/MapFileWriter.h"
#include "../GERender/ImageFixtures.h"
#include "../IStage/RunningStageTestSupport.h"
#include "GE2D/GameObjects/XCharacter.h"
#include "GEBase/trace.h"
#include "IStage/ISCore.h"
#include "IStage/IStageModule.h"
#include "MiniGames/GE2DGameBase/GE2DGameBaseWorld.h"
#include "MiniGames/MiniGameFactory.h"
#include "ScriptManager/ScriptApi.h"
#include "ScriptManager/lua_tinker.h"
#include "xui/Class/XuiElementClass.h"

namespace {

// The lengths of the steps of every ShellTestWorld.
std::vector<float>& steps()
{
    // One vector serves the whole process and is handed out by reference, so a test can clear and
    // read it without holding a world. It outlives the worlds, so it has to be cleared before
    // steps are counted.
    static std::vector<float> recorded;
    return recorded;
}

class ShellTestWorld : public rflx::RttiBind<ShellTestWorld, GE2DGameBaseWorld> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(ShellTestWorld)
    static const rflx::PropDef* _getPropDefs(unsigned* count)
    {
        // The class adds no properties of its own: a count of zero and no table. The count pointer
        // may be null.
        if (count)
            *count = 0;
        return nullptr;
    }
    void update(float dt) override
    {
        // Recorded before the base class runs, so a step is listed here even if the base update
        // returns early, as it does while paused.
        steps().push_back(dt);
        GE2DGameBaseWorld::update(dt);
    }
};

// Game messages that reached a ShellTestPlayer: type, then the first word.
std::vector<std::pair<int, uint32_t>>& playerMessages()
{
    static std::vector<std::pair<int, uint32_t>> recorded;
    return recorded;
}

class ShellTestPlayer : public rflx::RttiBind<ShellTestPlayer, XCharacter> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(ShellTestPlayer)
    static const rflx::PropDef* _getPropDefs(unsigned* count)
    {
        if (count)
            *count = 0;
        return nullptr;
    }
    bool dealMessage(const XGameMsg& msg) override
    {
        // The word stays 0 when the parameters hold fewer than four bytes, so a short message is
        // still recorded and nothing is read past its data.
        uint32_t word = 0;
        if (msg.mParams.getCurPos() >= int(sizeof word))
            memcpy(&word, msg.mParams.getBuffer(), sizeof word);
        // The message is noted first and then passed on, so the player still behaves as an
        // ordinary XCharacter.
        playerMessages().emplace_back(int(msg.mType), word);
        return XCharacter::dealMessage(msg);
    }
};

// Both registrations run during static initialization, before any test. Their results are kept
// because nothing can be asserted that early; SetUp checks them. The names given here are the ones
// the tests pass as GameName and the level file uses as typeName.
const rflx::ErrorCode kWorldRegistered =
    rflx::_internal::_autoRegisterClass<ShellTestWorld, GE2DGameBaseWorld>("ShellTestWorld", "GE2DGameBaseWorld");
const rflx::ErrorCode kPlayerRegistered =
    rflx::_internal::_autoRegisterClass<ShellTestPlayer, XCharacter>("ShellTestPlayer", "XCharacter");

// The %s is filled in by sceneFile through text replacement, not by a printf-style call.
const char kScene[] = R"(<?xml version="1.0" encoding="utf-8"?>
<XuiCanvas><XuiScene><Properties><Id>%s</Id><Width>480</Width><Height>272</Height></Properties>
</XuiScene></XuiCanvas>
)";

// A player ball standing in the middle of the first screen.
const char kLevel[] = R"(<Level><Entities>
<E typeName="ShellTestPlayer" spriteName="Ball" entityId="1" isPlayer="1" initialPositionX="240"
   initialPositionY="136" UpdateRectleft="176" UpdateRecttop="72" UpdateRectright="304" UpdateRectbottom="200"/>
</Entities></Level>
)";

std::string sceneFile(const char* id)
{
    std::string text = kScene;
    // Replaces the two characters of the first placeholder. The template must contain one, since
    // replace throws when find returns npos.
    text.replace(text.find("%s"), 2, id);
    return text;
}

// Holds one shell at a time. A test writes its script or map files first, then calls Enter or
// EnterHosted, which create the shell and enter it, then drives frames with Update. The recorders
// and g_MiniGameWorld are global state that the tests read beside the shell.
class GE2DShellStage : public stagetest::ISCoreStage {
protected:
    const char* Group() const override { return "GE2DShell"; }

    void PrepareFolder() override
    {
        // The stream is a temporary, so the file is flushed and closed at the end of the
        // statement, before anything loads it.
        std::ofstream("Data/UI/GameHud.xui") << sceneFile("GameHud");
        std::ofstream("Data/UI/Below.xui") << sceneFile("Below");
        std::filesystem::create_directories("Game");
        std::filesystem::copy(std::string(SB_SOURCE_DIR) + "/sample/Data/Sample/MiniGames/Climb/AnimatedSprites",
                              "Game/AnimatedSprites", std::filesystem::copy_options::recursive);
        std::ofstream("Game/Level.xml") << kLevel;
    }

    void SetUp() override
    {
        ASSERT_EQ(rflx::ec_ok, kWorldRegistered);
        ASSERT_EQ(rflx::ec_ok, kPlayerRegistered);
        // The script engine comes up before the stage, and TearDown takes it down after the stage.
        ASSERT_EQ(0, crim::cmInit());
        stagetest::ISCoreStage::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function. Without this check
        // the set-up would run on with a half-built stage.
        if (HasFatalFailure())
            return;
        ASSERT_EQ(rflx::ec_ok, rflx::initialize());
        XObject::_initializeHook();
        XEntity::_initializeHook();
        XCharacter::_initializeHook();
        XBaseGameWorld::_initializeHook();
        GE2DGameBaseWorld::_initializeHook();
        // Earlier tests in the same process may have left entries behind, which would spoil the
        // counts.
        steps().clear();
        playerMessages().clear();
    }

    void TearDown() override
    {
        // The shell goes first, because its deleter calls exit, which needs the stage and the
        // script engine still running.
        mShell.reset();
        stagetest::ISCoreStage::TearDown();
        crim::cmUninit();
    }

    // A shell from the factory for the world class and script, entered; what
    // it traced on the way.
    static IMiniGameBase::ParamMap Params(const char* gameName, const char* script, const std::string& gefPath)
    {
        IMiniGameBase::ParamMap params = {{"GameType", "GE2D"},    {"GameName", gameName}, {"GefPath", gefPath},
                                          {"GefFile", "Level"},    {"HudPath", ""},        {"Hud", "Data/UI/GameHud.xui"},
                                          {"HudSkin", ""},         {"HudSkin2", ""}};
        // A null script leaves the key out altogether instead of passing an empty name.
        if (script)
            params["Script"] = script;
        return params;
    }

    std::string Enter(const char* gameName = "ShellTestWorld", const char* script = nullptr,
                      const std::string& gefPath = "Game")
    {
        // The new shell is created before reset ends the previous one, and it is entered only
        // after that, so two entered shells never overlap. The cast relies on the GameType "GE2D"
        // in Params. Since reset keeps the present deleter, Enter should not follow EnterHosted in
        // one test.
        mShell.reset(static_cast<GE2DShell*>(
            MiniGameFactory::instance().createMiniGame(gameName, Params(gameName, script, gefPath), nullptr)));
        return EnterShell();
    }

    // As Enter, with the shell the game of a scene on the mini-game layer,
    // which owns it, as a launched game is.
    std::string EnterHosted(const char* gameName, const char* script)
    {
        IStage::ISMiniGameScene* scene = HostGame(gameName, Params(gameName, script, "Game"));
        EXPECT_NE(nullptr, scene);
        // The assignment replaces the deleter as well as the pointer. With ownership off, TearDown
        // neither exits nor destroys the shell, which would otherwise be ended twice, here and by
        // its scene.
        mShell = std::unique_ptr<GE2DShell, ShellDeleter>(
            scene ? static_cast<GE2DShell*>(scene->m_pGame) : nullptr, ShellDeleter{false});
        return EnterShell();
    }

    std::string EnterShell()
    {
        // EXPECT with a plain return, because the ASSERT macros cannot be used in a function that
        // returns a value.
        EXPECT_NE(nullptr, mShell);
        if (!mShell)
            return "";
        testing::internal::CaptureStdout();
        // The result is kept apart from the returned traces: 0 is success, and one test expects a
        // failure.
        mResult = mShell->enter();
        return testing::internal::GetCapturedStdout();
    }

    std::string Update(float dt)
    {
        testing::internal::CaptureStdout();
        mShell->update(dt);
        return testing::internal::GetCapturedStdout();
    }

    static void Write(const char* file, const char* text) { std::ofstream(file) << text; }

    static std::string SceneId(unsigned layer)
    {
        const char* id = nullptr;
        _XUIOBJ* scene = ISCore_CurrentScene(layer);
        // No scene, a failed query and a missing id all give an empty string, so a comparison
        // fails cleanly and no string is built from a null pointer.
        if (!scene || XUI_FAILED(XuiElementGetId(scene, &id)) || !id)
            return "";
        return id;
    }

    // The default constructor makes an owning deleter, which the mShell member needs to start out
    // empty.
    struct ShellDeleter {
        ShellDeleter() : owned(true) {}
        // False for a shell that its scene owns.
        explicit ShellDeleter(bool ownsShell) : owned(ownsShell) {}
        bool owned;
        void operator()(GE2DShell* shell) const
        {
            if (!owned)
                return;
            // An entered shell must be exited before the factory destroys it. unique_ptr does not
            // call the deleter for a null pointer, so none is checked for here.
            shell->exit();
            MiniGameFactory::instance().destroyMiniGame(shell);
        }
    };
    std::unique_ptr<GE2DShell, ShellDeleter> mShell;
    int mResult = 0;
};

TEST_F(GE2DShellStage, AFrameResumesTheScriptOnceAndStepsTheWorldInPiecesOfAtMostTwoHundredthsOfASecond)
{
    // The script waits forever, so its end cannot stop the steps while the cases run.
    Write("wait.lua", "while true do WaitFrame(0) end");
    Enter("ShellTestWorld", "wait.lua");
    ASSERT_EQ(0, mResult);
    ASSERT_NE(nullptr, mShell->getScript());
    struct Case {
        float dt;
        int runTimeAfter;
        std::vector<float> steps;
    };
    std::vector<float> secondOfSteps(50, 0.02f);
    secondOfSteps.push_back(0.0f);
    // The cases share one shell, so the run times add up in whole milliseconds: 50, then 19 for
    // 0.0199 s with the fraction dropped, giving 69, then 20, giving 89. The huge frame adds its
    // capped 1000, giving 1089, and negative or NaN times add nothing. A frame without time still
    // makes one step, of length 0.
    const Case cases[] = {
        {0.05f, 50, {0.02f, 0.02f, 0.01f}},
        {0.0199f, 69, {0.0199f}},
        {0.02f, 89, {0.02f}},
        {0.0f, 89, {0.0f}},
        // Whatever the time, a frame is at most a second: 50 steps and what
        // the float subtractions leave. Taking 0.02 at a time from 1e30 never
        // ended.
        {1e30f, 1089, secondOfSteps},
        {-1.0f, 1089, {0.0f}},
        {std::numeric_limits<float>::quiet_NaN(), 1089, {0.0f}},
    };
    for (const Case& c : cases) {
        steps().clear();
        Update(c.dt);
        EXPECT_EQ(c.runTimeAfter, mShell->getScript()->mRunTime) << c.dt;
        // Asserted before the loop, which would otherwise index past the end of the recorded
        // steps.
        ASSERT_EQ(c.steps.size(), steps().size()) << c.dt;
        for (size_t i = 0; i < c.steps.size(); ++i)
            EXPECT_NEAR(c.steps[i], steps()[i], 1e-6f) << c.dt << " step " << i;
    }
}

TEST_F(GE2DShellStage, TheScriptsEndClosesTheHudOnceAndStopsTheStepsButNotTheDrawing)
{
    ISSceneInitData below;
    ISSceneInitDataInit(&below, "", "Data/UI/Below.xui", nullptr, nullptr, 0, -1, -1);
    // Navigated to before the shell enters, so the HUD lands on top of it. Closing the HUD twice
    // would take this scene away too.
    ASSERT_EQ(0, ISCore_NavigateForward(IStage::NavID_MiniGame_HUD, &below));
    // Started up to its first wait by enter; ends in the second update.
    Write("short.lua", "WaitFrame(0) WaitFrame(0)");
    Enter("ShellTestWorld", "short.lua");
    EXPECT_EQ("GameHud", SceneId(IStage::NavID_MiniGame_HUD));
    steps().clear();
    Update(0.016f);
    EXPECT_FALSE(mShell->isMiniGameOver());
    EXPECT_EQ(1u, steps().size());
    // The script ends in this frame's resume and the world is not stepped any more, so the count
    // stays at the one step of the frame before.
    Update(0.016f);
    EXPECT_TRUE(mShell->isMiniGameOver());
    EXPECT_TRUE(mShell->getWorld()->isExited());
    for (int i = 0; i < 3; ++i)
        Update(0.016f);
    EXPECT_EQ(1u, steps().size());
    // Back once: the scene below the HUD is still there.
    EXPECT_EQ("Below", SceneId(IStage::NavID_MiniGame_HUD));
    EXPECT_EQ(0, mShell->render());
}

TEST_F(GE2DShellStage, ExitFromTheScriptEndsTheGameWithoutClosingTheHudAndTheStepsGoOn)
{
    // After exit the script keeps waiting in a loop, so it is the call and not the script's end
    // that finishes the game. Enter reaches the first wait, the first update the second, and the
    // second update calls exit.
    Write("exit.lua", "WaitFrame(0) WaitFrame(0) GE2DGetWorld():exit() while true do WaitFrame(0) end");
    Enter("ShellTestWorld", "exit.lua");
    Update(0.016f);
    EXPECT_FALSE(mShell->isMiniGameOver());
    Update(0.016f);
    EXPECT_TRUE(mShell->isMiniGameOver());
    // Cleared after the game is over, so the single step counted below belongs to a later frame.
    steps().clear();
    Update(0.016f);
    EXPECT_EQ(1u, steps().size());
    EXPECT_EQ("GameHud", SceneId(IStage::NavID_MiniGame_HUD));
}

TEST_F(GE2DShellStage, ANameThatIsNoWorldGivesAPlainWorldAndATrace)
{
    // XEntity is a class but not a world, and NoSuchWorld is no class at all. Both kinds must take
    // the same fallback.
    for (const char* name : {"XCamera", "NoSuchWorld", "XEntity"}) {
        const std::string traces = Enter(name);
        ASSERT_NE(nullptr, mShell->getWorld()) << name;
        EXPECT_NE(std::string::npos, traces.find(std::string("GE2DShell: create game world[") + name + "] failed!"))
            << traces;
        rflx::ClassInfo info;
        // The reflected name gives the exact class, where a cast would also accept a derived
        // world.
        ASSERT_EQ(rflx::ec_ok, rflx::getObjectClass(mShell->getWorld(), &info));
        EXPECT_STREQ("GE2DGameBaseWorld", info.className) << name;
        EXPECT_EQ(mShell->getWorld(), g_MiniGameWorld);
        // The plain world loads the level all the same.
        EXPECT_TRUE(mShell->getWorld()->getPlayerID().getTypedObj2<ShellTestPlayer>() != nullptr) << name;
        mShell.reset();
        EXPECT_EQ(nullptr, g_MiniGameWorld);
    }
    // The counter-check: a proper world name leaves no such trace.
    const std::string traces = Enter("ShellTestWorld");
    EXPECT_EQ(std::string::npos, traces.find("create game world")) << traces;
}

TEST_F(GE2DShellStage, TheCompiledScriptIsPreferredAndAMissingScriptLeavesTheWorldRunning)
{
    Write("both.lua", "TracePrint('source') while true do WaitFrame(0) end");
    // This file holds plain Lua text despite its extension. Only the printed word tells which of
    // the two was run.
    Write("both.luac", "TracePrint('compiled') while true do WaitFrame(0) end");
    std::string traces = Enter("ShellTestWorld", "both.lua");
    EXPECT_NE(std::string::npos, traces.find("compiled")) << traces;
    EXPECT_EQ(std::string::npos, traces.find("source")) << traces;

    traces = Enter("ShellTestWorld", "none.lua");
    EXPECT_NE(std::string::npos, traces.find("Script File none.lua not found!")) << traces;
    EXPECT_EQ(nullptr, mShell->getScript());
    steps().clear();
    for (int i = 0; i < 3; ++i)
        Update(0.016f);
    EXPECT_EQ(3u, steps().size());
    EXPECT_FALSE(mShell->isMiniGameOver());

    // A script that fails to start: no script, no trace of the host's own.
    Write("broken.lua", "function main() error('no start') end");
    traces = Enter("ShellTestWorld", "broken.lua");
    EXPECT_EQ(nullptr, mShell->getScript());
    EXPECT_EQ(std::string::npos, traces.find("not found")) << traces;
    // Without a script there is no script end to report, so the game must not count as over.
    Update(0.016f);
    EXPECT_FALSE(mShell->isMiniGameOver());
}

TEST_F(GE2DShellStage, ARunTimeErrorEndsTheGame)
{
    // The wait puts the error into a resume made by update. Raised before it, the error would
    // strike during enter, as a failure to start.
    Write("error.lua", "WaitFrame(0) error('broken climb')");
    Enter("ShellTestWorld", "error.lua");
    const std::string out = Update(0.016f);
    EXPECT_NE(std::string::npos, out.find("broken climb")) << out;
    EXPECT_TRUE(mShell->isMiniGameOver());
}

TEST_F(GE2DShellStage, AMapNarrowerThanTheScreenShowsItsRightEdge)
{
    // Layer 0 painted from column 5 to 22: 80 to 368 pixels, 17 rows high.
    std::vector<mapfile::LayerSpec> layers;
    layers.emplace_back(CompressedMap::kRowMajor, 30, 17, 900);
    layers.back().fill(5, 0, 18, 17, CompressedMap::MapTile{0, 1, 0, 0});
    layers.emplace_back(CompressedMap::kBlocked, 30, 17, 500);
    layers.emplace_back(CompressedMap::kBlocked, 30, 17, 100);
    // Written before Enter, because the world picks up the map beside Level.xml while it is being
    // entered.
    fixtures::writeFile("Game/Level.wmp", mapfile::wmpFile(layers));
    Enter("ShellTestWorld");
    GE2DGameBaseWorld* world = mShell->getWorld();
    ASSERT_NE(nullptr, world->getMap());
    EXPECT_EQ(80.0f, world->getWorldBounds().min.x);
    EXPECT_EQ(368.0f, world->getWorldBounds().max.x);
    EXPECT_EQ(272.0f, world->getWorldBounds().max.y);
    EXPECT_EQ(0, mShell->render());
    // The painted part is 288 pixels wide, from 80 to 368, and the view is 480. Its right edge is
    // held at 368, so its left edge falls at -112, which is 192 pixels left of the map.
    EXPECT_EQ(368.0f, world->mViewRect.max.x);
    EXPECT_EQ(368.0f - 480.0f, world->mViewRect.min.x);
    EXPECT_EQ(272.0f, world->mViewRect.max.y - world->mViewRect.min.y);
    // The frame is closed again: a second one opens.
    EXPECT_EQ(0, mShell->render());
}

TEST_F(GE2DShellStage, OnlyATouchDownReachesThePlayerAndAtOnce)
{
    Enter("ShellTestWorld");
    // Drops whatever the player received while the level was starting.
    playerMessages().clear();
    XUIMessageInput key = {};
    key.dwKeyCode = 0x10;
    KeyEventArgs keyArgs(&key);
    MouseEventArgs mouse(nullptr);
    mShell->keyDown(keyArgs);
    mShell->mouseMove(mouse);
    mShell->mouseUp(mouse);
    EXPECT_TRUE(playerMessages().empty());
    mShell->mouseDown(mouse);
    // No Update runs between the touch and this check, so the message cannot have waited for a
    // frame.
    ASSERT_EQ(1u, playerMessages().size());
    EXPECT_EQ(int(XGM_InputMessage), playerMessages()[0].first);
    EXPECT_EQ(4u, playerMessages()[0].second);
}

TEST_F(GE2DShellStage, PauseFromTheScriptStopsTheStepsAndReplayStartsTheLevelAgain)
{
    Write("pause.lua", "WaitFrame(0) ISCore_MiniGamePause(1) count = 0\n"
                       "while true do count = count + 1 WaitFrame(0) end");
    // The pause and replay calls name no game, so the shell is hosted by a scene on the mini-game
    // layer, as a launched game is.
    EnterHosted("ShellTestWorld", "pause.lua");
    ASSERT_NE(nullptr, mShell);
    GE2DGameBaseWorld* world = mShell->getWorld();
    Update(0.016f);
    Update(0.016f);
    EXPECT_TRUE(world->isPaused());
    // Paused: the step returns before it records its length.
    world->mLastDt = -1;
    Update(0.016f);
    // The -1 is a mark that no step leaves behind, since negative time is stepped as 0. The
    // steps() list would not do here, because it also records steps of a paused world.
    EXPECT_EQ(-1.0f, world->mLastDt);
    EXPECT_EQ(0, mShell->render());

    // The level's objects start again from the level file.
    ShellTestPlayer* player = world->getPlayerID().getTypedObj2<ShellTestPlayer>();
    ASSERT_NE(nullptr, player);
    // A copy, so moving the player's box below does not change the reference value.
    const XEntity::Box start(player->getCollisionBox());
    // Both edges move, which keeps the width. The shift of 100 is far beyond the tolerance of 1
    // used after the replay, so a player left where it was would fail.
    player->mCollisionBox.min.x += 100;
    player->mCollisionBox.max.x += 100;
    ISCore_MiniGameReplay();
    EXPECT_FALSE(world->isPaused());
    // Looked up again by id, because the pointer from before the replay may no longer be the
    // level's player.
    player = world->getPlayerID().getTypedObj2<ShellTestPlayer>();
    ASSERT_NE(nullptr, player);
    EXPECT_NEAR(start.min.x, player->getCollisionBox().min.x, 1.0f);
    Update(0.016f);
    EXPECT_NEAR(0.016f, world->mLastDt, 1e-6f);
    // The script went on from where it was: four resumes counted.
    lua_State* L = crim::_internal::_current_lua_context();
    lua_getglobal(L, "count");
    // The script counts 1 and 2 in the first two updates, 3 in the paused one and 4 after the
    // replay, so it is resumed even while the world is paused.
    EXPECT_EQ(4, lua_tointeger(L, -1));
    lua_pop(L, 1);
}

TEST_F(GE2DShellStage, AScriptsWorldIsNilOrHarmlessOnceTheWorldIsGone)
{
    Write("hold.lua", "held = GE2DGetWorld() while true do WaitFrame(0) end");
    Enter("ShellTestWorld", "hold.lua");
    mShell.reset();
    // The global held survives the shell, since the script engine runs until TearDown. Each call
    // on it must return without an error, or the run would not give 0.
    ASSERT_EQ(0, crim::cmRunString("gone = GE2DGetWorld() == nil\n"
                                   "paused = held:isPaused()\n"
                                   "held:replay()\n"
                                   "held:setMapLayerSpeed(1, 2, 3)\n",
                                   nullptr, nullptr, nullptr, crim::cmOnError, crim::cmOnError, nullptr));
    lua_State* L = crim::_internal::_current_lua_context();
    lua_getglobal(L, "gone");
    EXPECT_TRUE(lua_toboolean(L, -1));
    lua_getglobal(L, "paused");
    // An unset global is nil too, so this check relies on the run above having been asserted to
    // succeed.
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_pop(L, 2);
}

TEST_F(GE2DShellStage, AGameFolderTooLongForTheResourcePathsMakesNoWorld)
{
    // A normal game first, so the static resource paths hold "Game" and the refused folder has
    // something it could overwrite.
    Enter("ShellTestWorld");
    mShell.reset();
    const std::string traces = Enter("ShellTestWorld", nullptr, std::string(250, 'g'));
    EXPECT_NE(0, mResult);
    EXPECT_EQ(nullptr, mShell->getWorld());
    EXPECT_EQ(nullptr, g_MiniGameWorld);
    EXPECT_TRUE(mShell->isMiniGameOver());
    EXPECT_EQ(-1, mShell->render());
    EXPECT_NE(std::string::npos, traces.find("too long")) << traces;
    // The paths kept what they had.
    EXPECT_EQ(std::string("Game"), XBaseGameWorld::mLevelFilePath);
    // There is nothing to compare here: the frame only has to return although there is no world.
    Update(0.016f);
}

} // namespace
