// The script games on a running stage with the stage's script functions:
// the choice of the script file, the events that presses, releases and drops
// become, the red cross, and the updates that run the script and end the
// game.
#include "MiniGames/ScriptGame.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "../IStage/CueRecorder.h"
#include "../IStage/RunningStageTestSupport.h"
#include "../IStage/SequencerTestSupport.h"
#include "../PrecompiledLua.h"
#include "IStage/ISEvent.h"
#include "IStage/ISSndSequencer.h"
#include "MiniGames/MiniGameFactory.h"
#include "ScriptManager/ScriptApi.h"
#include "ScriptManager/lua_tinker.h"
#include "xui/Class/XuiDragableItemClass.h"
#include "xui/Class/XuiElementClass.h"

namespace {

const char kRedX[] = "UI_HUD_Icon_RedX_RedX";

const char kCues[] = R"(<?xml version="1.0"?>
<SoundCues>
  <SoundCue SoundCueName="UI_HUD_Icon_RedX_RedX" SequenceName="UI_HUD_Icon_RedX_RedX">
    <SoundNode FilePath="tone16m.wav" Volume="80"/>
  </SoundCue>
</SoundCues>
)";

// The HUD: an empty scene.
const char kHudScene[] = R"(<?xml version="1.0" encoding="utf-8"?>
<XuiCanvas><XuiScene><Properties><Id>GameHud</Id><Width>480</Width><Height>272</Height></Properties>
</XuiScene></XuiCanvas>
)";

// What a game's scene offers to press: a touch animation, a plain button and
// two exit buttons.
const char kControls[] = R"(<?xml version="1.0" encoding="utf-8"?>
<XuiCanvas><XuiScene><Properties><Id>Board</Id><Width>480</Width><Height>272</Height></Properties>
  <ISTouchAnimation><Properties><Id>Mole</Id><Width>40</Width><Height>40</Height></Properties></ISTouchAnimation>
  <XuiButton><Properties><Id>Other</Id></Properties></XuiButton>
  <XuiButton><Properties><Id>EXIT</Id></Properties></XuiButton>
  <XuiButton><Properties><Id>quit</Id></Properties></XuiButton>
</XuiScene></XuiCanvas>
)";

enum Game { kStepByStep, kWhackAMole };
const char* const kGameNames[] = {"StepByStep2", "WhackAMole"};

class ScriptGameStage : public stagetest::ISCoreStage {
protected:
    const char* Group() const override { return "ScriptGame"; }

    void PrepareFolder() override
    {
        std::ofstream("Data/UI/GameHud.xui") << kHudScene;
        std::ofstream("Data/UI/Board.xui") << kControls;
        std::ofstream("UICues.xml") << kCues;
    }

    void SetUp() override
    {
        ASSERT_EQ(0, crim::cmInit());
        stagetest::ISCoreStage::SetUp();
        if (HasFatalFailure())
            return;
        seqtest::startSequencer();
        ASSERT_EQ(0, seqtest::loadTonePackage(1, mDir + "/UICues.xml"));
        mBoard = Show(IStage::NavID_Book, "Board.xui");
        ASSERT_NE(nullptr, mBoard);
    }

    void TearDown() override
    {
        mGame.reset();
        ISEQueue_Clear();
        stagetest::ISCoreStage::TearDown();
        seqtest::stopSequencerAndSound();
        crim::cmUninit();
    }

    // A game from the factory with the HUD above and the given script
    // parameter (none when null); entered.
    sbs::ScriptGame* Make(Game which, const char* script, std::string* traces = nullptr)
    {
        IMiniGameBase::ParamMap params = {{"Hud", "Data/UI/GameHud.xui"}};
        if (script)
            params["Script"] = script;
        mGame.reset(static_cast<sbs::ScriptGame*>(
            MiniGameFactory::instance().createMiniGame(kGameNames[which], params, mBoard)));
        if (!mGame)
            return nullptr;
        testing::internal::CaptureStdout();
        mEntered = mGame->enter();
        const std::string out = testing::internal::GetCapturedStdout();
        if (traces)
            *traces = out;
        return mGame.get();
    }

    // One update; what the scripts printed.
    std::string Update(float seconds = 0.016f)
    {
        testing::internal::CaptureStdout();
        mGame->update(seconds);
        return testing::internal::GetCapturedStdout();
    }

    _XUIOBJ* Control(const char* id) { return Xui::XuiFindChildAll(mBoard, id, nullptr); }

    static void Write(const char* file, const char* text) { std::ofstream(file) << text; }

    struct GameDeleter {
        void operator()(sbs::ScriptGame* game) const
        {
            game->exit();
            MiniGameFactory::instance().destroyMiniGame(game);
        }
    };
    std::unique_ptr<sbs::ScriptGame, GameDeleter> mGame;
    int mEntered = 0;
    _XUIOBJ* mBoard = nullptr;
    stagetest::CueRecorder mCues;
};

TEST_F(ScriptGameStage, TheCompiledScriptIsPreferredAndAMissingOneEndsTheGame)
{
    // Each script waits one update before it ends.
    Write("both.lua", "TracePrint('source') WaitFrame(1)");
    Write("both.luac", "TracePrint('compiled') WaitFrame(1)");
    Write("alone.lua", "TracePrint('source') WaitFrame(1)");
    struct Case {
        const char* script;
        const char* printedAtEnter;
        const char* notPrinted;
        bool overAfterFirstUpdate;
    };
    const Case cases[] = {
        {"both.lua", "[Script Trace]: compiled", "source", false},
        {"alone.lua", "[Script Trace]: source", "compiled", false},
        {"none.lua", "Script File none.lua not found!", "[Script Trace]", true},
        // A game section without "Script" names the bare folder.
        {"Data/UI/", "Script File Data/UI/ not found!", "[Script Trace]", true},
    };
    for (const Case& c : cases) {
        for (Game which : {kStepByStep, kWhackAMole}) {
            std::string traces;
            ASSERT_NE(nullptr, Make(which, c.script, &traces)) << c.script;
            EXPECT_NE(std::string::npos, traces.find(c.printedAtEnter)) << c.script << "\n" << traces;
            EXPECT_EQ(std::string::npos, traces.find(c.notPrinted)) << c.script << "\n" << traces;
            ASSERT_NE(nullptr, mGame->script()) << c.script;
            EXPECT_FALSE(mGame->isMiniGameOver());
            Update();
            EXPECT_EQ(c.overAfterFirstUpdate, mGame->isMiniGameOver()) << c.script;
            // The script that waited ends at its next run.
            Update();
            EXPECT_TRUE(mGame->isMiniGameOver()) << c.script;
        }
    }
}

TEST_F(ScriptGameStage, WithoutARunningScriptOnlyAnExitReleaseEndsTheGame)
{
    // The entry function fails: the script cannot start and is let go.
    Write("failing.lua", "function main() error('no start') end");
    struct Case {
        const char* what;
        const char* script;
    };
    const Case cases[] = {{"empty", ""}, {"absent", nullptr}, {"failing", "failing.lua"}};
    for (const Case& c : cases) {
        ASSERT_NE(nullptr, Make(kStepByStep, c.script)) << c.what;
        EXPECT_EQ(nullptr, mGame->script()) << c.what;
        // Absent keys are added, empty.
        for (const char* key : {"HudPath", "HudSkin", "HudSkin2", "Script"})
            EXPECT_TRUE(mGame->hasParam(key)) << c.what << " " << key;
        for (int i = 0; i < 5; ++i)
            Update();
        EXPECT_FALSE(mGame->isMiniGameOver()) << c.what;
        int handled = 0;
        mGame->onNotifyPressRelease(Control("quit"), handled);
        EXPECT_EQ(1, handled);
        EXPECT_TRUE(mGame->isMiniGameOver()) << c.what;
    }
}

// A script that does not compile, or whose compiled file holds precompiled
// code (which the system Lua would load unverified): the game does not
// start, says why, opens no HUD and is over before its first update, as a
// game that cannot load.
TEST_F(ScriptGameStage, AScriptThatDoesNotCompileDoesNotStart)
{
    Write("broken.lua", "TracePrint('started')\nWaitFrame(1");
    Write("dumped.lua", "TracePrint('started') WaitFrame(1)");
    std::ofstream("dumped.luac", std::ios::binary)
        << precompiled::dump(crim::_internal::_current_lua_context(), "TracePrint('started') WaitFrame(1)");
    struct Case {
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        {"broken.lua", "broken.lua does not compile: broken.lua:2:"},
        {"dumped.lua", "dumped.luac does not compile: dumped.luac: precompiled code is refused"},
    };
    _XUIOBJ* hudBefore = ISCore_CurrentScene(IStage::NavID_MiniGame_HUD);
    for (const Case& c : cases) {
        for (Game which : {kStepByStep, kWhackAMole}) {
            std::string traces;
            ASSERT_NE(nullptr, Make(which, c.script, &traces)) << kGameNames[which];
            EXPECT_NE(0, mEntered) << kGameNames[which];
            EXPECT_NE(std::string::npos, traces.find(c.message)) << traces;
            EXPECT_EQ(std::string::npos, traces.find("[Script Trace]")) << traces;
            EXPECT_EQ(nullptr, mGame->script());
            EXPECT_EQ(nullptr, mGame->hudScene());
            EXPECT_EQ(hudBefore, ISCore_CurrentScene(IStage::NavID_MiniGame_HUD));
            EXPECT_TRUE(mGame->isMiniGameOver()) << kGameNames[which];
            Update();
            EXPECT_EQ(hudBefore, ISCore_CurrentScene(IStage::NavID_MiniGame_HUD));
        }
    }
}

// A script that leaves its game (ISCore_ExitMiniGame without the curtain
// clears the game's layer at once) ends its own game inside its own run: the
// update that ran it touches nothing of the game afterwards.
std::function<void()> sDestroyGame;

int DestroyGameFromScript(lua_State*)
{
    sDestroyGame();
    return 0;
}

TEST_F(ScriptGameStage, AScriptThatEndsItsOwnGameEndsItCleanly)
{
    sDestroyGame = [this] { mGame.reset(); };
    lua_State* L = crim::_internal::_current_lua_context();
    lua_register(L, "DestroyGame", DestroyGameFromScript);
    Write("leave.lua", "WaitFrame(0) DestroyGame() WaitFrame(0) TracePrint('never')");
    for (Game which : {kStepByStep, kWhackAMole}) {
        ASSERT_NE(nullptr, Make(which, "leave.lua")) << kGameNames[which];
        testing::internal::CaptureStdout();
        for (int frame = 0; frame < 3 && mGame; ++frame)
            mGame->update(0.016f);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(nullptr, mGame) << kGameNames[which];
        EXPECT_EQ(std::string::npos, out.find("never")) << out;
    }
    lua_pushnil(L);
    lua_setglobal(L, "DestroyGame");
    sDestroyGame = nullptr;
}

TEST_F(ScriptGameStage, ARunTimeErrorEndsTheGameAtThatUpdate)
{
    Write("error.lua", "WaitFrame(0) WaitFrame(0) error('broken')");
    ASSERT_NE(nullptr, Make(kWhackAMole, "error.lua"));
    Update();
    EXPECT_FALSE(mGame->isMiniGameOver());
    const std::string out = Update();
    EXPECT_NE(std::string::npos, out.find("broken")) << out;
    EXPECT_TRUE(mGame->isMiniGameOver());
}

TEST_F(ScriptGameStage, PressesReleasesAndDropsBecomeScriptEvents)
{
    struct Case {
        const char* what;
        Game game;
        void (*act)(sbs::ScriptGame*, _XUIOBJ*, _XUIOBJ*, int&);
        const char* source;
        int event;  // Event_None: nothing pushed
        int handled;
        bool over;
        int redCrosses;
    };
    auto press = [](sbs::ScriptGame* game, _XUIOBJ* source, _XUIOBJ*, int& handled) {
        game->onNotifyPress(source, handled);
    };
    auto release = [](sbs::ScriptGame* game, _XUIOBJ* source, _XUIOBJ*, int& handled) {
        game->onNotifyPressRelease(source, handled);
    };
    auto drop = [](sbs::ScriptGame* game, _XUIOBJ* item, _XUIOBJ* target, int& handled) {
        XUIMessageDragDrop message = {10.0f, 20.0f, item, target};
        game->onDragDrop(&message, handled);
    };
    const Case cases[] = {
        {"touch animation press", kStepByStep, press, "Mole", Event_AnimTouch, 1, false, 0},
        {"touch animation press", kWhackAMole, press, "Mole", Event_AnimTouch, 1, false, 0},
        {"button press", kStepByStep, press, "Other", Event_NotifyPress, 1, false, 0},
        {"button press", kWhackAMole, press, "Other", Event_NotifyPress, 1, false, 0},
        {"exit press", kStepByStep, press, "EXIT", Event_None, 1, false, 1},
        {"exit press", kWhackAMole, press, "EXIT", Event_NotifyPress, 1, false, 0},
        {"quit release", kStepByStep, release, "quit", Event_None, 1, true, 0},
        {"quit release", kWhackAMole, release, "quit", Event_None, 1, true, 0},
        {"button release", kStepByStep, release, "Other", Event_NotifyPressRelease, 1, false, 0},
        {"button release", kWhackAMole, release, "Mole", Event_NotifyPressRelease, 1, false, 0},
        {"drop", kStepByStep, drop, "Mole", Event_DragDrop, 0, false, 0},
        {"drop", kWhackAMole, drop, "Mole", Event_DragDrop, 0, false, 0},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.what) + " in " + kGameNames[c.game];
        ASSERT_NE(nullptr, Make(c.game, "")) << what;
        ISEQueue_Clear();
        mCues.Listen();
        const int crossesBefore = mCues.Count(kRedX);
        _XUIOBJ* source = Control(c.source);
        _XUIOBJ* target = Control("Other");
        ASSERT_NE(nullptr, source) << what;
        int handled = 0;
        c.act(mGame.get(), source, target, handled);
        mCues.Listen();
        // A drop leaves handled as it was.
        EXPECT_EQ(c.handled, handled) << what;
        ISEvent* top = ISEQueue_GetTop();
        if (c.event == Event_None) {
            EXPECT_EQ(nullptr, top) << what;
        } else {
            ASSERT_NE(nullptr, top) << what;
            EXPECT_EQ(c.event, top->getType()) << what;
            EXPECT_EQ(source, top->getSender()) << what;
            EXPECT_EQ(c.event == Event_DragDrop ? target : nullptr, top->getReceiver()) << what;
            ISEQueue_Pop();
            EXPECT_EQ(nullptr, ISEQueue_GetTop()) << what << ": one event";
        }
        EXPECT_EQ(c.over, mGame->isMiniGameOver()) << what;
        EXPECT_EQ(c.redCrosses, mCues.Count(kRedX) - crossesBefore) << what;
    }
}

TEST_F(ScriptGameStage, UpdatesRunTheScriptUntilTheGameIsOverAndThenLeaveTheLayersAlone)
{
    // The script waits a second; the run time says what each run was given.
    Write("wait.lua", "WaitTime(1000) TracePrint('never')");
    ASSERT_NE(nullptr, Make(kStepByStep, "wait.lua"));
    Update(0.0049f);
    EXPECT_EQ(4, mGame->script()->mRunTime);

    // After an exit release: the step-by-step script is not run again, the
    // whack-a-mole script is, on every update.
    for (Game which : {kStepByStep, kWhackAMole}) {
        ASSERT_NE(nullptr, Make(which, "wait.lua"));
        Update(0.010f);
        int handled = 0;
        mGame->onNotifyPressRelease(Control("EXIT"), handled);
        ASSERT_TRUE(mGame->isMiniGameOver());
        Update(0.010f);
        Update(0.010f);
        EXPECT_EQ(which == kWhackAMole ? 30 : 10, mGame->script()->mRunTime) << kGameNames[which];
    }

    // The HUD went on layer 7 above the game; the first update once over
    // takes it back, later ones change nothing on layers 6 and 7.
    _XUIOBJ* game = Show(IStage::NavID_MiniGame, "Board.xui");
    _XUIOBJ* below = ISCore_CurrentScene(IStage::NavID_MiniGame_HUD);
    ASSERT_NE(nullptr, Make(kStepByStep, "wait.lua"));
    _XUIOBJ* hud = ISCore_CurrentScene(IStage::NavID_MiniGame_HUD);
    ASSERT_NE(below, hud);
    EXPECT_EQ(hud, mGame->hudScene());
    EXPECT_STREQ("GameHud", Xui::XuiObjectId(hud));
    int handled = 0;
    mGame->onNotifyPressRelease(Control("quit"), handled);
    Update();
    EXPECT_EQ(below, ISCore_CurrentScene(IStage::NavID_MiniGame_HUD));
    for (int frame = 0; frame < 30; ++frame) {
        ISCore_RunFrame(16);
        Update();
        ASSERT_EQ(below, ISCore_CurrentScene(IStage::NavID_MiniGame_HUD)) << frame;
        ASSERT_EQ(game, ISCore_CurrentScene(IStage::NavID_MiniGame)) << frame;
    }
}

}  // namespace
