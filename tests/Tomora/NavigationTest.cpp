// Page navigation and the page states on the fixture book: Spread1 holds
// Page1 (read to me) and Page2 (an activity page), Spread2 the game page, Page3
// and the cheat page Bonus. The path: Page1, Page2, then Game or Page3; Game
// to Page3, Page3 to Bonus.
#include "Tomora/QzEngine.h"

#include "DataBase/Curriculum/CurriculaBase.h"
#include "GEBase/Rflx.h"
#include "GEBase/TestFiles.h"
#include "GEBase/sys.h"
#include "Selk/AppManager.h"
#include "IStage/ISEvent.h"
#include "Tomora/PageResource.h"
#include "Tomora/PageStates.h"
#include "Tomora/SpreadResource.h"
#include "UserProfile/ArchiveMess.h"
#include "UserProfile/PlayerProfile.h"

#include "TomoraTestSupport.h"

#include <gtest/gtest.h>
#include <sigc++/connection.h>

#include <fstream>
#include <functional>
#include <string>

namespace {

using Tomora::QzEngine;

using tomoratest::engine;
using tomoratest::tracesOf;

class NavigationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(rflx::ec_ok, rflx::initialize());
        mFolder = freshTestFolder("TomoraNavigation");
        Tomora::bFirstView = false;
        ASSERT_EQ(0, system((std::string("cp -r '") + SB_TEST_DIR + "/Data/Book' '" + mFolder + "/'").c_str()));
    }
    void TearDown() override
    {
        QzEngine& e = engine();
        e.switchTo(Tomora::ESS_Dummy);
        e.step(0);
        e.clearScriptDelegateTag();
        e.markDestinationPage(-1, -1, static_cast<Tomora::EReadMode>(-1));
        e.setReadMode(Tomora::ERM_ReadWithMe, false);
        e.unloadBook();
    }

    // Loads the fixture book, with another reading path when one is given,
    // and makes the page current.
    void load(int spread, int page, const std::string& flowChart = std::string())
    {
        if (!flowChart.empty())
            std::ofstream(mFolder + "/Book/FlowChart.xml") << "<FlowChart>" << flowChart << "</FlowChart>";
        ASSERT_TRUE(engine().loadBook(mFolder + "/Book/Book.xml"));
        ASSERT_TRUE(engine().internal_LoadSpreadData(spread, page));
    }

    void expectDestination(int spread, int page, const std::string& label)
    {
        EXPECT_EQ(engine().getDestSpread(), spread) << label;
        EXPECT_EQ(engine().getDestPage(), page) << label;
    }

    Tomora::ESpreadState pendingId() const
    {
        const QzEngine::State* pending = engine().getPendingState();
        return pending ? pending->getId() : static_cast<Tomora::ESpreadState>(0);
    }

    std::string mFolder;
};

// A path node of a page; links name the following nodes.
std::string node(int id, const char* spread, const char* page, const std::string& links,
                 const char* thumbnail = "T")
{
    std::string text = "<Node Type=\"PathingNode\" ID=\"" + std::to_string(id) +
                       "\"><Properties><Property Name=\"SpreadName\" Value=\"" + spread +
                       "\"/><Property Name=\"PageName\" Value=\"" + page + "\"/>";
    if (thumbnail)
        text += std::string("<Property Name=\"Thumbnail\" Value=\"") + thumbnail + "\"/>";
    return text + "</Properties><OutStubs><StubData Name=\"Out\">" + links + "</StubData></OutStubs></Node>";
}

std::string link(int id) { return "<Link Node=\"" + std::to_string(id) + "\"/>"; }

const std::string kStart = "<Node Type=\"PathingNodeStart\" ID=\"0\"><OutStubs><StubData Name=\"Out\">"
                           "<Link Node=\"1\"/></StubData></OutStubs></Node>";

TEST_F(NavigationTest, NextPageWalksPastFilteredPagesUntilABranch)
{
    struct Case {
        const char* label;
        int spread, page;
        Tomora::EReadMode mode;
        bool cheats;
        int destSpread, destPage;
        Tomora::ESpreadState pending;
    };
    const Case cases[] = {
        // The page after the last one is the path's first.
        {"last page", 1, 2, Tomora::ERM_ReadWithMe, false, 0, 0, Tomora::ESS_Outro},
        // The cheat page is passed over, so the path ends and starts again.
        {"cheat page skipped", 1, 1, Tomora::ERM_ReadWithMe, false, 0, 0, Tomora::ESS_Outro},
        {"cheat page visited", 1, 1, Tomora::ERM_ReadWithMe, true, 1, 2, Tomora::ESS_Outro},
        {"read with me", 0, 0, Tomora::ERM_ReadWithMe, false, 0, 1, Tomora::ESS_Outro},
        // Read to me passes the activity page and stops at the branch after it.
        {"read to me", 0, 0, Tomora::ERM_ReadToMe, false, -1, -1, static_cast<Tomora::ESpreadState>(0)},
    };
    for (const Case& c : cases) {
        load(c.spread, c.page);
        QzEngine& e = engine();
        e.getPageResource(0, 1)->setActivityCurriculum(new CurriculaBase());
        e.mCheatPageEnabled = c.cheats;
        e.internal_ChangeReadMode(c.mode);
        EXPECT_TRUE(e.internal_GotoNextPage()) << c.label;
        expectDestination(c.destSpread, c.destPage, c.label);
        EXPECT_EQ(pendingId(), c.pending) << c.label;
        if (c.destSpread == -1) {
            ASSERT_NE(e.getBranchParams(), nullptr);
            EXPECT_EQ(e.getBranchParams()->branchCount, 2) << c.label;
        }
        TearDown();
    }
}

TEST_F(NavigationTest, BranchParametersKeepEmptySlotsEmpty)
{
    // Page1 offers Page2, Game (no thumbnail) and Page3.
    load(0, 0,
         kStart + node(1, "Spread1", "Page1", link(2) + link(3) + link(4)) + node(2, "Spread1", "Page2", "") +
             node(3, "Spread2", "Game", "", nullptr) + node(4, "Spread2", "Page3", ""));
    QzEngine& e = engine();
    EXPECT_TRUE(e.isNextPageBranching());
    EXPECT_TRUE(e.internal_GotoNextPage());
    const Tomora::BranchParams* params = e.getBranchParams();
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(params->branchCount, 3);
    // Thumbnails are named from the book's folder.
    ASSERT_NE(params->thumbnails[0], nullptr);
    EXPECT_EQ(std::string(params->thumbnails[0]).substr(std::string(params->thumbnails[0]).size() - 7), "/Book/T");
    EXPECT_EQ(params->thumbnails[1], nullptr);
    EXPECT_NE(params->thumbnails[2], nullptr);
    EXPECT_EQ(params->thumbnails[3], nullptr);
    EXPECT_EQ(params->destinations[2].spreadIndex, 1);
    EXPECT_EQ(params->destinations[2].pageIndex, 1);
    EXPECT_EQ(params->destinations[3].spreadIndex, -1);
    // No switch: the choice comes from the branch box.
    EXPECT_EQ(e.getPendingState(), nullptr);

    // A choice outside the offer does nothing; a good one goes through the outro.
    e.launchBranchByReservedParams(3);
    EXPECT_EQ(e.getPendingState(), nullptr);
    e.launchBranchByReservedParams(1);
    expectDestination(1, 0, "choice 1");
    EXPECT_EQ(pendingId(), Tomora::ESS_Outro);
}

TEST_F(NavigationTest, BadPathsAreTracedAndEnd)
{
    // Six ways on: traced, the page stays.
    std::string six;
    std::string nodes;
    for (int id = 2; id <= 7; ++id) {
        six += link(id);
        nodes += node(id, "Spread2", "Page3", "");
    }
    load(0, 0, kStart + node(1, "Spread1", "Page1", six) + nodes);
    std::string out = tracesOf([] { EXPECT_TRUE(engine().internal_GotoNextPage()); });
    EXPECT_NE(out.find("Number of branch [6] we don't support!"), std::string::npos) << out;
    EXPECT_EQ(engine().getPendingState(), nullptr);
    expectDestination(-1, -1, "six");
    TearDown();

    // Page2 and Game fail read to me and lead to each other: the walk ends.
    load(0, 0,
         kStart + node(1, "Spread1", "Page1", link(2)) + node(2, "Spread1", "Page2", link(3)) +
             node(3, "Spread2", "Game", link(2)));
    engine().setReadMode(Tomora::ERM_ReadToMe, false);
    out = tracesOf([] { EXPECT_TRUE(engine().internal_GotoNextPage()); });
    EXPECT_NE(out.find("loops"), std::string::npos) << out;
    EXPECT_EQ(pendingId(), Tomora::ESS_Outro);
    // Going back from Game passes Page2 (no read to me) to Page1, in the
    // other spread.
    ASSERT_TRUE(engine().internal_LoadSpreadData(1, 0));
    engine().markDestinationPage(-1, -1, static_cast<Tomora::EReadMode>(-1));
    EXPECT_TRUE(engine().internal_GotoPrevPage());
    EXPECT_EQ(pendingId(), Tomora::ESS_Loading);
    Tomora::LoadingStateParam param;
    EXPECT_TRUE(engine().getEnterParam().read(param));
    EXPECT_EQ(param.spreadIndex, 0);
    EXPECT_EQ(param.pageIndex, 0);
    TearDown();

    // A page the path does not hold continues at the first page.
    load(1, 2, kStart + node(1, "Spread1", "Page1", link(2)) + node(2, "Spread1", "Page2", ""));
    out = tracesOf([] { EXPECT_TRUE(engine().internal_GotoNextPage()); });
    EXPECT_NE(out.find("Mismatch! Can't find specified spread(Spread2) and page(Bonus) in pathing!"),
              std::string::npos)
        << out;
    expectDestination(0, 0, "mismatch");
}

TEST_F(NavigationTest, DelegateTagsHandThePageTurnsToTheScript)
{
    load(0, 0);
    QzEngine& e = engine();
    // The page scripts hear of the turns through the stage's event queue.
    auto nextEventType = []() {
        ISEvent* top = ISEQueue_GetTop();
        const int type = top ? top->getType() : -1;
        if (top)
            ISEQueue_Pop();
        return type;
    };
    ISEQueue_Clear();
    e.addScriptDelegateTag(Tomora::ESTN_Delegate_Next_Page);
    EXPECT_FALSE(e.internal_GotoNextPage());
    EXPECT_EQ(12, nextEventType()); // next page, handed to the script
    EXPECT_EQ(-1, nextEventType());
    EXPECT_TRUE(e.internal_GotoPrevPage());
    EXPECT_EQ(pendingId(), Tomora::ESS_Intro);
    EXPECT_EQ(18, nextEventType()); // page changed
    EXPECT_TRUE(e.internal_GotoPrevPage());
    ASSERT_FALSE(ISEQueue_Empty());
    e.step(0);
    // Entering the intro clears the tags and the pending events.
    EXPECT_FALSE(e.hasScriptDelegateTag(Tomora::ESTN_Delegate_Next_Page));
    EXPECT_TRUE(ISEQueue_Empty());
    e.addScriptDelegateTag(Tomora::ESTN_Delegate_Prev_Page);
    e.switchTo(Tomora::ESS_Dummy);
    e.step(0);
    EXPECT_FALSE(e.internal_GotoPrevPage());
    EXPECT_EQ(13, nextEventType()); // previous page, handed to the script
    EXPECT_EQ(e.getPendingState(), nullptr);
    EXPECT_TRUE(e.internal_GotoNextPage());
    EXPECT_EQ(pendingId(), Tomora::ESS_Outro);
}

TEST_F(NavigationTest, PagesChangeInTheSpreadAndDestinationsAreChecked)
{
    load(0, 0);
    QzEngine& e = engine();
    int changed = 0;
    int intros = 0;
    // Dropped at the end: the engine outlives the test's counters.
    sigc::connection countingChanges = e.mSigPageChanged.connect([&] { ++changed; });
    auto* intro = static_cast<Tomora::IntroState*>(e.getState(Tomora::ESS_Intro));
    sigc::connection countingIntros = intro->mSigPageIntroStart.connect([&] { ++intros; });

    EXPECT_FALSE(e.setPage(2));
    EXPECT_FALSE(e.setPage(-1));
    EXPECT_EQ(changed, 0);
    // The page that is current enters its intro again.
    for (int round = 1; round <= 2; ++round) {
        EXPECT_TRUE(e.setPage(0));
        e.step(0);
        EXPECT_EQ(e.getCurrentStateId(), Tomora::ESS_Intro);
        EXPECT_EQ(intros, round);
        e.switchTo(Tomora::ESS_Dummy);
        e.step(0);
    }
    EXPECT_EQ(changed, 2);

    // A destination outside the book changes nothing.
    e.markDestinationPage(5, 0, static_cast<Tomora::EReadMode>(-1));
    Tomora::ESpreadState state = Tomora::ESS_Outro;
    const std::string out = tracesOf([&] { e.launchDestinationPage(&state); });
    EXPECT_NE(out.find("not in the book"), std::string::npos) << out;
    EXPECT_EQ(state, Tomora::ESS_Dummy);
    EXPECT_EQ(e.getPendingState(), nullptr);
    EXPECT_FALSE(e.internal_GotoNextPage_Dest());

    // The same spread goes to the intro without loading.
    e.markDestinationPage(0, 1, static_cast<Tomora::EReadMode>(-1));
    EXPECT_TRUE(e.internal_GotoNextPage_Dest());
    e.launchDestinationPage(&state);
    EXPECT_EQ(state, Tomora::ESS_Intro);
    EXPECT_EQ(e.getCurPageIndex(), 1);
    expectDestination(-1, -1, "launched");

    // A game that does not start opens its page as a page, through loading.
    e.markDestinationPage(1, 0, static_cast<Tomora::EReadMode>(-1));
    const std::string game = tracesOf([&] { e.launchDestinationPage(&state); });
    EXPECT_NE(game.find("did not start"), std::string::npos) << game;
    EXPECT_EQ(state, Tomora::ESS_Loading);
    EXPECT_EQ(pendingId(), Tomora::ESS_Loading);
    countingChanges.disconnect();
    countingIntros.disconnect();
}

TEST_F(NavigationTest, IntroGoesToActivityReadStoryOrInteracting)
{
    struct Case {
        const char* label;
        bool activity;
        Tomora::EReadMode mode;
        Tomora::ESpreadState next;
    };
    const Case cases[] = {
        {"activity", true, Tomora::ERM_ReadToMe, Tomora::ESS_Activity},
        // Page2 cannot read to the reader: the intro turns to read on my own.
        {"read to me not allowed", false, Tomora::ERM_ReadToMe, Tomora::ESS_Interacting},
        {"read with me", false, Tomora::ERM_ReadWithMe, Tomora::ESS_ReadStory},
        {"on my own", false, Tomora::ERM_ReadOnMyOwn, Tomora::ESS_Interacting},
    };
    for (const Case& c : cases) {
        load(0, 1);
        QzEngine& e = engine();
        // The fixture page's own quiz is never readable: it is replaced, or
        // dropped for a page without activity.
        CurriculaBase* curriculum = nullptr;
        if (c.activity) {
            curriculum = new CurriculaBase();
            curriculum->mType = Tomora::EACTS_WORDBUILD;
        }
        e.getCurPage()->setActivityCurriculum(curriculum);
        e.internal_ChangeReadMode(c.mode);
        e.switchTo(Tomora::ESS_Intro);
        e.step(0);
        EXPECT_EQ(pendingId(), c.next) << c.label;
        if (c.activity) {
            Tomora::EActivityType type = Tomora::EACTS_INVALID;
            EXPECT_TRUE(e.getEnterParam().read(type));
            EXPECT_EQ(type, Tomora::EACTS_WORDBUILD);
        }
        TearDown();
    }
}

TEST_F(NavigationTest, ReadToMeTurnsThePageOrStopsAtABranch)
{
    // Page1 has no narration playing and no music: the next page at once,
    // Page2 once it can read to the reader.
    load(0, 0);
    QzEngine& e = engine();
    e.getPageResource(0, 1)->setActivityCurriculum(nullptr);
    e.getPageResource(0, 1)->bEnableRTM = true;
    e.setReadMode(Tomora::ERM_ReadToMe, false);
    e.switchTo(Tomora::ESS_ReadStory);
    e.step(0);
    // The story graph of Page1 may run one step; the turn follows it.
    for (int i = 0; i < 5 && e.getCurrentStateId() == Tomora::ESS_ReadStory; ++i)
        e.step(0);
    EXPECT_EQ(e.getCurrentStateId(), Tomora::ESS_Outro);
    EXPECT_EQ(e.getCurPageIndex(), 1);
    TearDown();

    // Page2 (its quiz) is passed over and the branch after it offered: Page1
    // does not branch itself, yet the page waits for the choice in
    // interacting, with no destination and no trace while it waits.
    load(0, 0);
    e.setReadMode(Tomora::ERM_ReadToMe, false);
    e.switchTo(Tomora::ESS_ReadStory);
    std::string out = tracesOf([&] {
        for (int i = 0; i < 20; ++i)
            e.step(0);
    });
    EXPECT_EQ(e.getCurrentStateId(), Tomora::ESS_Interacting);
    expectDestination(-1, -1, "branch after a page passed over");
    ASSERT_NE(e.getBranchParams(), nullptr);
    EXPECT_EQ(e.getBranchParams()->branchCount, 2);
    EXPECT_EQ(out.find("not in the book"), std::string::npos) << out;
    EXPECT_EQ(out.find("no page to go to"), std::string::npos) << out;
    TearDown();

    // Page2 branches: interacting, where the branch box is shown.
    load(0, 1);
    engine().setReadMode(Tomora::ERM_ReadToMe, false);
    engine().switchTo(Tomora::ESS_ReadStory);
    engine().step(0);
    EXPECT_EQ(pendingId(), Tomora::ESS_Interacting);
    TearDown();

    // Read with me: interacting once the story is told.
    load(0, 1);
    engine().switchTo(Tomora::ESS_ReadStory);
    engine().step(0);
    EXPECT_EQ(pendingId(), Tomora::ESS_Interacting);
}

TEST_F(NavigationTest, ResumeAnswersThatCannotGoOnStartTheIntro)
{
    ArchiveMess* saved = GetTitleArchiver()->data_of<ArchiveMess>();
    struct Case {
        const char* label;
        int spread, page;
        int button;
        Tomora::ESpreadState pending;
    };
    const Case cases[] = {
        {"no", 1, 1, 1, static_cast<Tomora::ESpreadState>(0)},
        {"vanished page", 1, 9, 0, static_cast<Tomora::ESpreadState>(0)},
        // The game does not start: the intro as with "No".
        {"game", 1, 0, 0, static_cast<Tomora::ESpreadState>(0)},
        {"yes", 1, 1, 0, Tomora::ESS_Loading},
    };
    for (const Case& c : cases) {
        load(0, 0);
        QzEngine& e = engine();
        saved->mLastSpread = c.spread;
        saved->mLastPage = c.page;
        Tomora::bFirstView = true;
        auto* intro = static_cast<Tomora::IntroState*>(e.getState(Tomora::ESS_Intro));
        // Without a stage the box cannot be shown: the intro starts.
        e.switchTo(Tomora::ESS_Intro);
        std::string out = tracesOf([&] { e.step(0); });
        EXPECT_NE(out.find("resume prompt cannot be shown"), std::string::npos) << out;
        EXPECT_EQ(intro->introStage(), Tomora::IntroState::EIS_Running);
        EXPECT_FALSE(Tomora::bFirstView);

        // As if the box had been shown and answered.
        e.switchTo(Tomora::ESS_Dummy);
        e.step(0);
        Tomora::introState = intro;
        int starts = 0;
        sigc::connection counting = intro->mSigPageIntroStart.connect([&] { ++starts; });
        e.switchTo(Tomora::ESS_Intro);
        e.step(0);
        EXPECT_EQ(starts, 1);
        Tomora::AskForFirstVisitHandle(nullptr, c.button, nullptr, 0);
        EXPECT_EQ(Tomora::introState, nullptr);
        if (c.pending == Tomora::ESS_Loading) {
            EXPECT_EQ(pendingId(), Tomora::ESS_Loading) << c.label;
        }
        counting.disconnect();
        TearDown();
    }
    saved->mLastSpread = -1;
    saved->mLastPage = -1;
}

} // namespace

namespace {

// The fade is not built yet: an interrupt that cannot fade leaves the intro
// running instead of holding it for good.
TEST_F(NavigationTest, AnInterruptWithoutAFadeKeepsTheIntroRunning)
{
    load(0, 0);
    QzEngine& e = engine();
    auto* intro = static_cast<Tomora::IntroState*>(e.getState(Tomora::ESS_Intro));
    int interrupts = 0;
    sigc::connection counting = intro->mSigPageIntroInterrupt.connect([&] { ++interrupts; });
    e.setReadMode(Tomora::ERM_ReadOnMyOwn, false);
    e.switchTo(Tomora::ESS_Intro);
    e.step(0);
    // Another fade is running, so the interrupt cannot start its own.
    ASSERT_TRUE(e.beginFadeEffect(200.0f, nullptr));
    e.mIntroInterruptible = true;
    EXPECT_TRUE(e.interrupt());
    e.mIntroInterruptible = false;
    EXPECT_EQ(intro->introStage(), Tomora::IntroState::EIS_Running);
    // A full fade outside an interrupt changes nothing.
    intro->notify(Tomora::FadeEffectCallback::EFS_Full);
    EXPECT_EQ(interrupts, 0);
    EXPECT_EQ(pendingId(), Tomora::ESS_Interacting);
    counting.disconnect();
    while (e.isFadeEffectRunning())
        e.tickFadeEffect(20.0f);
}

} // namespace

namespace {

// Replay restarts Page1's story graph and tells the kid-voice node when user
// recording is on, even without a recording; the story node otherwise.
TEST_F(NavigationTest, ReplayRestartsTheStoryForTheRightNode)
{
    load(0, 0);
    QzEngine& e = engine();
    auto* story = static_cast<Tomora::ReadStoryState*>(e.getState(Tomora::ESS_ReadStory));
    int starts = 0;
    int kidVoices = 0;
    sigc::connection a = story->mSigReadStoryStart.connect([&] { ++starts; });
    sigc::connection b = story->mSigReadKidVoice.connect([&] { ++kidVoices; });
    e.switchTo(Tomora::ESS_ReadStory);
    e.step(0);
    EXPECT_EQ(starts, 1);
    e.setUserRecordEnable(true);
    EXPECT_TRUE(e.processHUDCommand(Tomora::EHCMD_PlayStory));
    EXPECT_EQ(kidVoices, 1);
    e.setUserRecordEnable(false);
    EXPECT_TRUE(e.processHUDCommand(Tomora::EHCMD_PlayStory));
    EXPECT_EQ(starts, 2);
    // Once the state is left its replay slot is gone.
    e.switchTo(Tomora::ESS_Dummy);
    e.step(0);
    EXPECT_TRUE(e.processHUDCommand(Tomora::EHCMD_PlayStory));
    EXPECT_EQ(starts, 2);
    EXPECT_EQ(kidVoices, 1);
    a.disconnect();
    b.disconnect();
}

} // namespace

namespace {

// Read mode and level changes: the activity page cannot read to the reader,
// Page1 can.
TEST_F(NavigationTest, ReadModeAndLevelChanges)
{
    QzEngine& e = engine();
    load(0, 1);
    e.switchTo(Tomora::ESS_Dummy);
    e.step(0);
    int modeSignals = 0;
    sigc::connection counted = e.mSigReadModeChanged.connect([&] { ++modeSignals; });

    EXPECT_TRUE(e.setReadMode(Tomora::ERM_ReadToMe, false));
    EXPECT_EQ(e.getReadMode(), Tomora::ERM_ReadOnMyOwn);
    EXPECT_TRUE(e.getReadToMeWish());
    EXPECT_EQ(pendingId(), static_cast<Tomora::ESpreadState>(0));
    EXPECT_FALSE(e.setReadMode(Tomora::ERM_ReadOnMyOwn, true));
    EXPECT_EQ(modeSignals, 1);
    EXPECT_TRUE(Quorvel::Selk::CAppManager::Instance().inactivityEnabled);

    // Read on my own: the level changes and no state is requested.
    const Tomora::ELevelId other = e.getReadLevel() == Tomora::ELI_Level2 ? Tomora::ELI_Level3 : Tomora::ELI_Level2;
    EXPECT_TRUE(e.setReadLevel(other));
    EXPECT_FALSE(e.setReadLevel(other));
    EXPECT_EQ(e.getReadLevel(), other);
    EXPECT_EQ(pendingId(), static_cast<Tomora::ESpreadState>(0));

    // The wish comes back on a page that can read to the reader.
    ASSERT_TRUE(e.internal_LoadSpreadData(0, 0));
    EXPECT_TRUE(e.refreshReadMode(static_cast<Tomora::EReadMode>(-1)));
    EXPECT_EQ(e.getReadMode(), Tomora::ERM_ReadToMe);
    EXPECT_FALSE(Quorvel::Selk::CAppManager::Instance().inactivityEnabled);
    EXPECT_TRUE(e.setReadMode(Tomora::ERM_ReadWithMe, false));
    EXPECT_EQ(pendingId(), Tomora::ESS_ReadStory);
    EXPECT_FALSE(e.getReadToMeWish());
    EXPECT_TRUE(Quorvel::Selk::CAppManager::Instance().inactivityEnabled);
    counted.disconnect();
}

} // namespace

namespace {

// Reading to the child, the book is read once: at the reading path's end the
// walk does not go round to the first page. The last page passed over is
// shown when it is a plain page; when none is (the current page is the
// path's last, or the last is a game or an activity page) the reading ends
// on the current page: read on my own, so the device may sleep, with the
// read-to-me wish kept. Read with me still goes round.
TEST_F(NavigationTest, ReadToMeStopsAtTheEndOfTheBook)
{
    struct Case {
        const char* label;
        std::string path;
        int spread, page;
        Tomora::EReadMode mode;
        int destSpread, destPage;
    };
    const Case cases[] = {
        {"last page reads", kStart + node(1, "Spread1", "Page1", link(2)) + node(2, "Spread2", "Page3", ""), 1, 1,
         Tomora::ERM_ReadToMe, -1, -1},
        {"read with me goes round", kStart + node(1, "Spread1", "Page1", link(2)) + node(2, "Spread2", "Page3", ""), 1,
         1, Tomora::ERM_ReadWithMe, 0, 0},
        {"plain last page shown",
         kStart + node(1, "Spread1", "Page1", link(2)) + node(2, "Spread1", "Page2", link(3)) +
             node(3, "Spread2", "Bonus", ""),
         0, 0, Tomora::ERM_ReadToMe, 1, 2},
        {"game last", kStart + node(1, "Spread1", "Page1", link(2)) + node(2, "Spread2", "Game", ""), 0, 0,
         Tomora::ERM_ReadToMe, -1, -1},
        {"activity last", kStart + node(1, "Spread1", "Page1", link(2)) + node(2, "Spread1", "Page2", ""), 0, 0,
         Tomora::ERM_ReadToMe, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        load(c.spread, c.page, c.path);
        QzEngine& e = engine();
        e.switchTo(Tomora::ESS_Dummy);
        e.step(0);
        e.getPageResource(1, 1)->bEnableRTM = true;
        e.setReadToMeWish(c.mode == Tomora::ERM_ReadToMe);
        e.internal_ChangeReadMode(c.mode);
        const std::string out = tracesOf([&] { EXPECT_TRUE(e.internal_GotoNextPage()); });
        expectDestination(c.destSpread, c.destPage, c.label);
        if (c.destSpread != -1) {
            EXPECT_EQ(pendingId(), Tomora::ESS_Outro);
            EXPECT_EQ(e.getReadMode(), c.mode);
        } else {
            EXPECT_EQ(e.getPendingState(), nullptr);
            EXPECT_NE(out.find("read to me has reached the end of the book"), std::string::npos) << out;
            EXPECT_EQ(e.getReadMode(), Tomora::ERM_ReadOnMyOwn);
            EXPECT_TRUE(e.getReadToMeWish());
            EXPECT_TRUE(Quorvel::Selk::CAppManager::Instance().inactivityEnabled);
        }
        TearDown();
    }
}

// The read-story state at the book's end: the child stays on the page
// (interacting), and an outro that has no page to go to leaves it once,
// with one trace line, instead of waiting and tracing every frame.
TEST_F(NavigationTest, TheReadingEndsOnTheLastPageAndAnOutroWithoutDestinationStays)
{
    load(1, 1, kStart + node(1, "Spread1", "Page1", link(2)) + node(2, "Spread2", "Page3", ""));
    QzEngine& e = engine();
    e.getPageResource(1, 1)->bEnableRTM = true;
    e.setReadMode(Tomora::ERM_ReadToMe, false);
    e.switchTo(Tomora::ESS_ReadStory);
    e.step(0);
    for (int i = 0; i < 5 && e.getCurrentStateId() == Tomora::ESS_ReadStory; ++i)
        e.step(0);
    EXPECT_EQ(e.getCurrentStateId(), Tomora::ESS_Interacting);
    EXPECT_EQ(e.getReadMode(), Tomora::ERM_ReadOnMyOwn);
    EXPECT_EQ(e.getCurPageIndex(), 1);

    e.markDestinationPage(-1, -1, static_cast<Tomora::EReadMode>(-1));
    e.switchTo(Tomora::ESS_Outro);
    const std::string out = tracesOf([&] {
        for (int i = 0; i < 10; ++i)
            e.step(0);
    });
    EXPECT_EQ(e.getCurrentStateId(), Tomora::ESS_Interacting);
    EXPECT_EQ(out.find("not in the book"), std::string::npos) << out;
    const size_t first = out.find("no page to go to");
    ASSERT_NE(first, std::string::npos) << out;
    EXPECT_EQ(out.find("no page to go to", first + 1), std::string::npos) << out;
}

} // namespace

namespace {

// A read-to-me wish paused on the way to a page (read on my own with the
// wish kept, as the compact HUD going out while a spread loads leaves it) is
// read to the child once the page's intro has ended; without the wish the
// page is not read.
TEST_F(NavigationTest, TheIntroBringsBackAPausedReadToMeWish)
{
    for (bool wish : {true, false}) {
        SCOPED_TRACE(wish ? "wish" : "no wish");
        load(0, 0);
        QzEngine& e = engine();
        e.switchTo(Tomora::ESS_Dummy);
        e.step(0);
        e.setReadMode(Tomora::ERM_ReadOnMyOwn, false);
        e.setReadToMeWish(wish);
        e.switchTo(Tomora::ESS_Intro);
        e.step(0);
        EXPECT_EQ(pendingId(), wish ? Tomora::ESS_ReadStory : Tomora::ESS_Interacting);
        EXPECT_EQ(e.getReadMode(), wish ? Tomora::ERM_ReadToMe : Tomora::ERM_ReadOnMyOwn);
        TearDown();
    }
}

} // namespace
