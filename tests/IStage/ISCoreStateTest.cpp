// The stage's state facade: loading flags, the ambient range, reading-path
// visits, mini-game marks and controls, the player's grade, and with a
// running stage the popup layers, the input gate and the HUD commands.
#include "IStage/ISCore.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <sigc++/connection.h>

#include <cstring>
#include <fstream>
#include <string>

#include "ConfigSystem/ConfigFile.h"
#include "GEBase/TestFiles.h"
#include "GeneralLibrary/InputSystem/InputMessage.h"
#include "IStage/ISAnim.h"
#include "IStage/ISStageContext.h"
#include "IStage/ISTouchAnimation.h"
#include "IStage/IStageModule.h"
#include "MiniGames/GE2DGameBase/GE2DGameBaseWorld.h"
#include "MiniGames/IMiniGameBase.h"
#include "PKM/PlayerProfile.h"
#include "Selk/SystemData.h"
#include "RunningStageTestSupport.h"
#include "StageTestFiles.h"
#include "Tomora/QzEngine.h"
#include "UserProfile/ArchiveMess.h"
#include "UserProfile/ArchiveReadingPath.h"
#include "UserProfile/PlayerProfile.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Class/XuiSceneClass.h"
#include "xui/Core/XuiMessage.h"
#include "xui/Core/XuiObject.h"

namespace {

using Quorvel::Selk::CSystemData;

// The facade's calls return int, so the failure code is converted once for the comparisons.
const int kFail = static_cast<int>(XUI_E_FAIL);

TEST(ISCoreState, WithoutAStageQueriesAnswerNothingAndActionsFail)
{
    // The answers below only hold with no stage context, so one left behind by an earlier test
    // stops this test at once.
    ASSERT_EQ(nullptr, IStage::g_pIStageContext);
    EXPECT_EQ(nullptr, ISCore_GetCanvas());
    EXPECT_EQ(nullptr, ISCore_GetSpread());
    EXPECT_EQ(0, ISCore_InTransition(IStage::NavID_Book));
    EXPECT_EQ(kFail, ISCore_NavigateBack(IStage::NavID_Book));
    EXPECT_EQ(kFail, ISCore_CloseSpread());
    EXPECT_EQ(kFail, ISUI_ShowMenu(1));
    EXPECT_EQ(0, ISUI_IsActivityMenuShown());
    EXPECT_EQ(0, ISUI_EnableActivityReplay(1));
    // Starts at -1 so that the 0 checked below must have been written by the call, even without a
    // stage.
    int count = -1;
    EXPECT_EQ(0, ISCore_ClearAllPopupPages(&count));
    EXPECT_EQ(0, count);
    EXPECT_EQ(nullptr, ISCore_IsPopupPageVisible());
    InputMessage touch;
    touch.type = IMT_TouchDown;
    EXPECT_EQ(0, ISInput_Process(&touch));
    // The two defaults differ: -1 stands for no spread, while the page falls back to 1, the first
    // page id.
    EXPECT_EQ(-1, ISCore_GetSpreadIdForMiniGameReturn());
    EXPECT_EQ(1, ISCore_GetSpreadPageIdForMiniGameReturn());
    // Spreads cannot be opened by these four.
    for (int (*open)() : {ISCore_OpenCurrentSpread, ISCore_OpenNextSpread, ISCore_OpenPrevSpread,
                          ISCore_OpenFirstSpread, ISCore_Interrupt})
        EXPECT_EQ(kFail, open());
}

TEST(ISCoreState, AsyncLoadingCountGoesBelowZeroAndStaysLoadingUntilZero)
{
    // The count is shared by the whole process, so the steps balance: 0, -1, -2, -1, 0. Loading is
    // reported for a count other than zero, not just for a positive one, so a release without its
    // add keeps the stage loading until an add makes up for it.
    EXPECT_EQ(1, ISCore_IsAsyncLoadingEnable());
    EXPECT_EQ(1, ISCore_IsLoadingScreenShown());
    ASSERT_EQ(0, ISCore_GetAsyncLoadingCount());
    EXPECT_EQ(0, ISCore_IsLoading());
    EXPECT_EQ(-1, ISCore_AsyncLoadingReleaseCount());
    EXPECT_EQ(-2, ISCore_AsyncLoadingReleaseCount());
    EXPECT_EQ(1, ISCore_IsLoading());
    EXPECT_EQ(-1, ISCore_AsyncLoadingAddCount());
    EXPECT_EQ(1, ISCore_IsLoading());
    EXPECT_EQ(0, ISCore_AsyncLoadingAddCount());
    EXPECT_EQ(0, ISCore_IsLoading());
}

TEST(ISCoreState, AmbientIdleRangeFallsBackToTheDefaultWhenUnset)
{
    // The range lives in globals, which are put back at the end for the tests that follow.
    const int savedMin = IStage::GAmbientAnimIdleTimeRangeMin, savedMax = IStage::GAmbientAnimIdleTimeRangeMax;
    struct Case {
        int min, max;
        int result, outMin, outMax;
    };
    // The default is used only when both ends are 0, and the result 0 tells the caller so. With
    // just one end set the pair is passed on as it stands: {100, 0} gives 100 and 0 with result 1,
    // although the maximum is then below the minimum.
    const Case cases[] = {
        {0, 0, 0, 2000, 5000}, {100, 0, 1, 100, 0}, {0, 700, 1, 0, 700}, {3000, 4000, 1, 3000, 4000}};
    for (const Case& c : cases) {
        IStage::GAmbientAnimIdleTimeRangeMin = c.min;
        IStage::GAmbientAnimIdleTimeRangeMax = c.max;
        int min = -1, max = -1;
        EXPECT_EQ(c.result, ISAnim_GetAmbientIdleTimeRange(&min, &max)) << c.min << ", " << c.max;
        EXPECT_EQ(c.outMin, min) << c.min << ", " << c.max;
        EXPECT_EQ(c.outMax, max) << c.min << ", " << c.max;
        // Null out pointers are skipped.
        EXPECT_EQ(c.result, ISAnim_GetAmbientIdleTimeRange(nullptr, nullptr));
    }
    int min = 0, max = 0;
    // The globals still hold 3000 and 4000 from the last case, so this shows that the default does
    // not depend on them.
    ISAnim_GetDefaultAmbientIdleTimeRange(&min, &max);
    EXPECT_EQ(2000, min);
    EXPECT_EQ(5000, max);
    IStage::GAmbientAnimIdleTimeRangeMin = savedMin;
    IStage::GAmbientAnimIdleTimeRangeMax = savedMax;
}

// The tests change the title archive's live record, so a full copy is taken before each test and
// written back after it.
class ISCoreVisits : public ::testing::Test {
protected:
    void SetUp() override
    {
        mPath = GetTitleArchiver()->data_of<ArchiveReadingPath>();
        mSaved = *mPath;
    }
    void TearDown() override { *mPath = mSaved; }

    ArchiveReadingPath* mPath = nullptr;
    ArchiveReadingPath mSaved;
};

TEST_F(ISCoreVisits, ClearingASpreadKeepsItsPageCount)
{
    // The page count has to be known before visits can complete a spread. With 2 pages, visiting
    // page 0 answers 0 and visiting page 1 answers 1, since that one fills the spread.
    ISCore_SetPageNumOnSpread(3, 2);
    EXPECT_EQ(0, ISCore_SetPageVisited(3, 0));
    EXPECT_EQ(1, ISCore_IsPageVisited(3, 0));
    EXPECT_EQ(0, ISCore_IsPageVisited(3, 1));
    // The last page completes the spread.
    EXPECT_EQ(1, ISCore_SetPageVisited(3, 1));
    EXPECT_EQ(1, ISCore_IsSpreadVisited(3));

    ISCore_ClearSpreadVisitData(3);
    EXPECT_EQ(0, ISCore_IsSpreadVisited(3));
    EXPECT_EQ(0, ISCore_IsPageVisited(3, 0));
    // Only the visit bits are cleared. The count of 2 stays, so the spread can be completed again
    // without setting its pages anew.
    EXPECT_EQ(0u, mPath->mSpreadPages[3].visitedPages);
    EXPECT_EQ(2, mPath->mSpreadPages[3].pageCount);

    // Bit 31 is the last spread the mask can hold, and the sign bit if the mask were handled as a
    // signed number.
    mPath->mVisitedSpreads = 0x80000000u;
    EXPECT_EQ(1, ISCore_IsSpreadVisited(31));
}

TEST_F(ISCoreVisits, SpreadsAndPagesOutsideTheRecordsDoNothing)
{
    // Every bit is set beforehand so that a missing range check shows. A shift by 32 that wraps
    // round to bit 0, for example, would find a set bit and answer 1, and a stray clear would
    // change the record.
    mPath->mVisitedSpreads = 0xFFFFFFFFu;
    mPath->mVisitedSpreadsAlt = 0xFFFFFFFFu;
    for (ArchiveReadingPath::SpreadPages& pages : mPath->mSpreadPages)
        pages = {5, 0xFFFFFFFFu};
    const ArchiveReadingPath before = *mPath;
    // Page records exist for spreads 0 to 15, so 16 is the first one outside.
    for (int spread : {-1, 16, 40}) {
        ISCore_SetPageNumOnSpread(spread, 9);
        ISCore_ClearSpreadVisitData(spread);
        EXPECT_EQ(0, ISCore_IsPageVisited(spread, 0)) << spread;
        EXPECT_EQ(0, ISCore_SetPageVisited(spread, 0)) << spread;
    }
    // The visited mask reaches further than the page records: it holds 32 spreads, so here 32 is
    // the first one outside.
    for (int spread : {-1, 32, 40, 63})
        EXPECT_EQ(0, ISCore_IsSpreadVisited(spread)) << spread;
    // Spread 0 is valid, so only the page number can be the reason for the 0. The visited pages
    // are a 32-bit mask too.
    for (int page : {-1, 32, 40})
        EXPECT_EQ(0, ISCore_IsPageVisited(0, page)) << page;
    EXPECT_EQ(0, memcmp(before.mSpreadPages, mPath->mSpreadPages, sizeof(before.mSpreadPages)));
    EXPECT_EQ(before.mVisitedSpreads, mPath->mVisitedSpreads);
    EXPECT_EQ(before.mVisitedSpreadsAlt, mPath->mVisitedSpreadsAlt);
}

TEST(ISCoreState, MiniGameMarksOnlyForTheCurrentGamesZeroToTwo)
{
    ArchiveMess* mess = GetTitleArchiver()->data_of<ArchiveMess>();
    // The archive record is live and shared, so it is saved here and put back at the end.
    const ArchiveMess saved = *mess;
    // The nearest ids on both sides of the valid 0 to 2.
    for (int game : {-1, 3}) {
        mess->mCurrentMiniGame = game;
        const ArchiveMess before = *mess;
        // The refusal is reported on stdout, so the output is captured around this one call and
        // searched for the message.
        testing::internal::CaptureStdout();
        EXPECT_EQ(0, ISCore_MarkCurrentMiniGameHasPlayed()) << game;
        EXPECT_NE(std::string::npos,
                  testing::internal::GetCapturedStdout().find("ISCore: Mark current mini-game failed!"));
        EXPECT_EQ(0, ISCore_HasCurrentMiniGamePlayed());
        // The marks must be untouched; an unchecked index of -1 or 3 would write outside the three
        // games.
        EXPECT_EQ(0, memcmp(before.mMiniGamePlayed, mess->mMiniGamePlayed, sizeof(before.mMiniGamePlayed)));
    }
    mess->mCurrentMiniGame = 1;
    mess->mMiniGamePlayed[1] = false;
    EXPECT_EQ(1, ISCore_GetCurrentMiniGameId());
    EXPECT_EQ(0, ISCore_HasCurrentMiniGamePlayed());
    EXPECT_EQ(1, ISCore_MarkCurrentMiniGameHasPlayed());
    EXPECT_EQ(1, ISCore_HasCurrentMiniGamePlayed());
    EXPECT_TRUE(mess->mMiniGamePlayed[1]);
    *mess = saved;
}

TEST(ISCoreState, MiniGameControlsWithoutAGameDoNothing)
{
    // The value handed in comes back even though there is no game to pause, so the result does not
    // tell whether one was reached.
    EXPECT_EQ(1, ISCore_MiniGamePause(1));
    ISCore_MiniGameReplay();
    EXPECT_EQ(0, ISCore_IsMiniGameFromHUD());
    EXPECT_EQ(3, ISCore_GetCurrentMiniGameCount());
}

TEST(ISCoreState, PlayerGradeComesFromTheProfileAndIsZeroWithoutOne)
{
    const std::string root = freshTestFolder("ISCoreGrade");
    CSystemData& system = CSystemData::Instance();
    system.SetPlayerRoot(root + "/players");
    system.SetPlayer(2);
    // The player folder is new and nothing has been saved in it for player 2, so there is no
    // profile to read.
    EXPECT_EQ(0, ISCore_GetPlayerProfileGrade());
    PKM::CPlayerProfile profile(2);
    profile.SetGrade(4);
    profile.AddBadge(9);
    // The facade knows nothing of the local profile object, so the grade has to be saved before it
    // can be seen there.
    ASSERT_TRUE(profile.Save());
    EXPECT_EQ(4, ISCore_GetPlayerProfileGrade());
    // The other values read as before.
    EXPECT_TRUE(PKM::CPlayerProfile(2).HasBadge(9));
    // A profile written before grades were kept reads as grade 0.
    std::ofstream(profile.GetFilePath()) << "badges 1\nbitz 5\nids 9\n";
    // The file written above has no grade entry. The values it does hold, 5 bitz and badge 9, must
    // still be read.
    EXPECT_EQ(0, ISCore_GetPlayerProfileGrade());
    EXPECT_EQ(5, PKM::CPlayerProfile(2).GetBitz());
    EXPECT_TRUE(PKM::CPlayerProfile(2).HasBadge(9));
    system.SetPlayer(1);
}

TEST(ISCoreState, OpeningAPageOutsideTheBookIsRefused)
{
    Tomora::QzEngine& engine = Tomora::QzEngine::instance();
    // Remembered because both opens below pass 1 as their last argument, and a refused open must
    // not leave a trace in the engine.
    const bool fromHUD = engine.isPageLaunchFromHUD();
    EXPECT_EQ(kFail, ISCore_OpenSpread(0, 40, Tomora::ERM_ReadWithMe, 1));
    EXPECT_EQ(kFail, ISCore_OpenSpread(-2, 1, Tomora::ERM_ReadWithMe, 1));
    EXPECT_EQ(fromHUD, engine.isPageLaunchFromHUD());
    // Page ids count from 1: the engine's index -1 (no page) is id 0.
    EXPECT_EQ(engine.getCurPageIndex() + 1, ISCore_GetPageId());
}

// Scripts hand read modes and levels over as plain numbers: one outside its
// enumeration is refused and changes nothing (a level of 5 once reached the
// engine as a value its enumeration does not hold).
TEST(ISCoreState, ReadModesAndLevelsOutsideTheirRangeAreRefused)
{
    // The values in force before the refused calls; the last two checks compare against them.
    const int mode = ISCore_GetReadMode();
    const int level = ISCore_GetReadLevel();
    // Modes end at 2 and levels, in the loop further down, at 3, so each list holds the neighbours
    // on both sides. The 5 is the value that once got through, and 1 << 30 is far outside.
    for (int bad : {-2, -1, 3, 5, 1 << 30}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(0, ISCore_SetReadMode(bad, 0));
        // Spread 0 and page 1 stay the same throughout, so the mode is what varies between these
        // refusals.
        EXPECT_EQ(kFail, ISCore_OpenSpread(0, 1, bad, 0));
    }
    for (int bad : {-2, -1, 4, 5, 1 << 30}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(0, ISCore_SetReadLevel(bad));
    }
    EXPECT_EQ(mode, ISCore_GetReadMode());
    EXPECT_EQ(level, ISCore_GetReadLevel());
}

// The pointer presses the canvas was sent.
int g_presses = 0;

// The filter's signature has no room for a test's own data, so it counts in a global that a test
// resets before each touch it measures. It answers XUI_S_OK for other messages too.
XUIRESULT CountPresses(_XUIOBJ*, XUIMessage* message)
{
    if (message->dwMessage == XM_MOUSE_DOWN)
        ++g_presses;
    return XUI_S_OK;
}

Xui::XuiScene* SceneOf(_XUIOBJ* hScene) { return Xui::XuiSceneFromHandle(hScene); }

using stagetest::ISCoreStage;

TEST_F(ISCoreStage, LayersAndPopupsThroughTheFacade)
{
    EXPECT_NE(nullptr, ISCore_GetCanvas());
    // The getters are short forms for the current scene of a layer: the book layer here, the popup
    // layer on the next line.
    EXPECT_EQ(ISCore_CurrentScene(IStage::NavID_Book), ISCore_GetSpread());
    EXPECT_EQ(ISCore_CurrentScene(IStage::NavID_PopUp), ISCore_GetPopupPage());
    EXPECT_EQ(0, ISCore_GetBookMode());

    // Three empty popup layers.
    int count = -1;
    EXPECT_EQ(0, ISCore_ClearAllPopupPages(&count));
    EXPECT_EQ(0, count);
    EXPECT_EQ(nullptr, ISCore_IsPopupPageVisible());

    // Children that are no message boxes are counted but not closed.
    _XUIOBJ* popup = ISCore_GetPopupPage();
    ASSERT_NE(nullptr, popup);
    _XUIOBJ* first = nullptr;
    _XUIOBJ* second = nullptr;
    ASSERT_EQ(XUI_S_OK, XuiCreateObject("XuiElement", &first));
    ASSERT_EQ(XUI_S_OK, XuiCreateObject("XuiElement", &second));
    ASSERT_EQ(XUI_S_OK, XuiElementAddChild(popup, first));
    ASSERT_EQ(XUI_S_OK, XuiElementAddChild(popup, second));
    // The child added last counts as the visible popup, so the answer is second and not first.
    EXPECT_EQ(second, ISCore_IsPopupPageVisible());
    EXPECT_EQ(second, ISCore_GetCurrentPopupPage(nullptr));
    // With a class given, only a popup of that class counts. Both children are plain elements, so
    // there is none.
    EXPECT_EQ(nullptr, ISCore_GetCurrentPopupPage(XuiFindClass("XuiMessageBox")));
    EXPECT_EQ(0, ISCore_ClearAllPopupPages(&count));
    EXPECT_EQ(2, count);

    // The menu layer's HUD hides and shows.
    _XUIOBJ* hud = ISCore_CurrentScene(IStage::NavID_Menu);
    ASSERT_NE(nullptr, hud);
    EXPECT_EQ(0, ISUI_ShowMenu(0));
    EXPECT_EQ(0, Xui::XuiElementFromHandle(hud)->m_bShowState);
    EXPECT_EQ(0, ISUI_ShowMenu(1));
    EXPECT_NE(0, Xui::XuiElementFromHandle(hud)->m_bShowState);
}

TEST_F(ISCoreStage, InputIsDroppedWhileTheMenuLayerIsInTransition)
{
    // The filter lets the test see whether a touch really became a press, not only what
    // ISInput_Process answered.
    XuiSetMessageFilter(&CountPresses);
    g_presses = 0;
    InputMessage touch;
    touch.type = IMT_TouchDown;
    touch.x = 20;
    touch.y = 20;
    EXPECT_EQ(1, ISInput_Process(&touch));
    EXPECT_GT(g_presses, 0);

    Xui::XuiScene* hud = SceneOf(ISCore_CurrentScene(IStage::NavID_Menu));
    ASSERT_NE(nullptr, hud);
    // The flag is set by hand, which holds the layer in transition without running an animation.
    hud->m_bInTransition = 1;
    g_presses = 0;
    // Both checks matter: the call reports that the touch was not taken, and no press was sent
    // behind its back.
    EXPECT_EQ(0, ISInput_Process(&touch));
    EXPECT_EQ(0, g_presses);
    // Another layer's transition does not hold the input.
    hud->m_bInTransition = 0;
    Xui::XuiScene* book = SceneOf(ISCore_GetSpread());
    ASSERT_NE(nullptr, book);
    book->m_bInTransition = 1;
    EXPECT_EQ(1, ISInput_Process(&touch));
    EXPECT_GT(g_presses, 0);
    book->m_bInTransition = 0;
}

TEST_F(ISCoreStage, HudCommandsWaitForTheBookLayersTransition)
{
    int nextPages = 0;
    // Counts how often the engine is really asked for the next page. The slot refers to a local
    // variable while the engine outlives the test, so it has to be disconnected before the test
    // ends.
    sigc::connection counter = Tomora::QzEngine::instance().mSigGotoNextPage.connect([&nextPages]() {
        ++nextPages;
        return true;
    });

    // A touch animation answers its playing value for any play or its own.
    _XUIOBJ* spread = nullptr;
    ASSERT_EQ(XUI_S_OK, XuiCreateObject(IStage::ISTouchAnimation::kClassName, &spread));
    IStage::ISTouchAnimation* animation = nullptr;
    // The cast narrows the handle to the touch animation class; the call then gives the C++ object
    // behind it, whose fields the test sets directly.
    ASSERT_EQ(XUI_S_OK, XuiObjectFromHandle(XuiDynamicCast(spread, IStage::ISTouchAnimation::s_hClass),
                                            reinterpret_cast<void**>(&animation)));
    ASSERT_NE(nullptr, animation);
    // The stored 5 comes back unchanged instead of as 1. Instance -1 matches any play and 3
    // matches the stored one, while 4 does not match and gives 0, as does a scene that is no touch
    // animation.
    animation->m_bPlaying = 5;
    animation->m_nAnimInst = 3;
    EXPECT_EQ(5, ISAnim_IsPlaying(spread, -1));
    EXPECT_EQ(5, ISAnim_IsPlaying(spread, 3));
    EXPECT_EQ(0, ISAnim_IsPlaying(spread, 4));
    EXPECT_EQ(0, ISAnim_IsPlaying(ISCore_GetSpread(), -1));
    // The element was never added to a parent, so the test destroys it itself.
    XuiDestroyObject(spread);

    // A transition of the book layer (an empty scene now) holds the command.
    ASSERT_EQ(XUI_S_OK, ISCore_CloseSpread());
    // Fetched only after the spread was closed, because closing puts another scene in the layer
    // and an earlier pointer would be out of date.
    Xui::XuiScene* book = SceneOf(ISCore_GetSpread());
    ASSERT_NE(nullptr, book);
    book->m_bInTransition = 1;
    // The command answers 1 whether it is held or carried out, so only the counter tells the two
    // apart.
    EXPECT_EQ(1, ISCore_HUDCommand(Tomora::EHCMD_NextPage));
    EXPECT_EQ(0, nextPages);
    book->m_bInTransition = 0;
    // Then the engine takes it.
    EXPECT_EQ(1, ISCore_HUDCommand(Tomora::EHCMD_NextPage));
    // One and not two: the command sent during the transition was not carried out later along with
    // this one.
    EXPECT_EQ(1, nextPages);
    counter.disconnect();
}

// Adds a level without entities to the stage fixture's folder, enough for a world game to load.
class ISCoreWorldGame : public stagetest::ISCoreStage {
protected:
    const char* Group() const override { return "ISCoreWorldGame"; }
    void PrepareFolder() override
    {
        ASSERT_EQ(0, system("mkdir -p Game"));
        // The folder and file name match the GefPath "Game" and GefFile "Level" that the test
        // passes to HostGame.
        std::ofstream("Game/Level.xml") << "<Level><Entities/></Level>";
    }
};

// The stage pauses, resumes and replays the world game that the mini-game
// layer's scene hosts, through the game.
TEST_F(ISCoreWorldGame, MiniGameControlsReachTheHostedWorldGame)
{
    // Reflection is set up before the game is hosted, as the parameters name the world class by
    // text.
    ASSERT_EQ(rflx::ec_ok, rflx::initialize());
    IStage::ISMiniGameScene* scene = HostGame("World", {{"GameType", "GE2D"},
                                                        {"GameName", "GE2DGameBaseWorld"},
                                                        {"GefPath", "Game"},
                                                        {"GefFile", "Level"}});
    ASSERT_NE(nullptr, scene);
    ASSERT_NE(nullptr, scene->m_pGame);
    // The game has to be entered before its world is used; 0 means that this worked.
    ASSERT_EQ(0, scene->m_pGame->enter());
    GE2DGameBaseWorld* world = scene->m_pGame->getWorld();
    ASSERT_NE(nullptr, world);

    // The argument comes back as it was given, and a value other than 0 pauses, so 7 works like 1.
    // The world and the game around it must agree on the state.
    EXPECT_EQ(7, ISCore_MiniGamePause(7));
    EXPECT_TRUE(world->isPaused());
    EXPECT_TRUE(scene->m_pGame->isPaused());
    EXPECT_EQ(0, ISCore_MiniGamePause(0));
    EXPECT_FALSE(world->isPaused());
    // A replay starts the level again, unpaused.
    ISCore_MiniGamePause(1);
    ISCore_MiniGameReplay();
    EXPECT_FALSE(world->isPaused());

    // Once the layer's scene is gone, its game is out of reach.
    ISCore_NavigateNewPage(IStage::NavID_MiniGame, nullptr);
    EXPECT_EQ(1, ISCore_MiniGamePause(1));
    ISCore_MiniGameReplay();
}

}  // namespace
