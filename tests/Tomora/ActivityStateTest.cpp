// The activity page state on the fixture book (Page1, the activity page
// Page2, then Game or Page3): the sub-state chosen by the enter value, the
// HUD's activity commands, and where the book goes when the activity ends.
#include "Tomora/ActivityState.h"

#include "DataBase/Curriculum/CurriculaBase.h"
#include "DataBase/Curriculum/Curricular_LetterTracing.h"
#include "GEBase/Rflx.h"
#include "GEBase/TestFiles.h"
#include "Tomora/PageResource.h"
#include "Tomora/PageStates.h"
#include "Tomora/QzEngine.h"

#include "TomoraTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Tomora::QzEngine;
using tomoratest::engine;
using tomoratest::tracesOf;

class ActivityStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(rflx::ec_ok, rflx::initialize());
        const std::string folder = freshTestFolder("TomoraActivityState");
        Tomora::bFirstView = false;
        ASSERT_EQ(0, system((std::string("cp -r '") + SB_TEST_DIR + "/Data/Book' '" + folder + "/'").c_str()));
        ASSERT_TRUE(engine().loadBook(folder + "/Book/Book.xml"));
    }
    void TearDown() override
    {
        QzEngine& e = engine();
        // Leaving for a loading state with its value navigates nowhere.
        e.switchToWithData(Tomora::ESS_Loading, Tomora::LoadingStateParam());
        tracesOf([&] { e.step(0); });
        e.switchTo(Tomora::ESS_Dummy);
        tracesOf([&] { e.step(0); });
        e.markDestinationPage(-1, -1, static_cast<Tomora::EReadMode>(-1));
        e.markPageLoadFromHUD(false);
        e.unloadBook();
    }

    Tomora::ActivityState& activity() { return *static_cast<Tomora::ActivityState*>(engine().getState(Tomora::ESS_Activity)); }

    // Enters the activity state on the page (with a letter-tracing
    // curriculum, which runs without a file), with the type as enter value
    // unless it is 0, and runs the first update.
    void enter(int spread, int page, int type)
    {
        QzEngine& e = engine();
        ASSERT_TRUE(e.internal_LoadSpreadData(spread, page));
        e.getCurPage()->setActivityCurriculum(new Curricular_LetterTracing());
        if (type)
            e.switchToWithData(Tomora::ESS_Activity, static_cast<Tomora::EActivityType>(type));
        else
            e.switchTo(Tomora::ESS_Activity);
        tracesOf([&] { e.step(0); });
        ASSERT_EQ(e.getCurrentStateId(), Tomora::ESS_Activity);
    }

    // Ends the activity as its scene does (page state 4 pending) and steps
    // until the intro of the page the book went on to; "spread page".
    std::string endActivity()
    {
        QzEngine& e = engine();
        e.switchTo(Tomora::ESS_Interacting);
        tracesOf([&] {
            e.step(0);
            for (int i = 0; i < 20 && e.getCurrentStateId() != Tomora::ESS_Intro; ++i)
                e.step(0);
        });
        if (e.getCurrentStateId() != Tomora::ESS_Intro)
            return "no page";
        return std::to_string(e.getCurSpreadIndex()) + " " + std::to_string(e.getCurPageIndex());
    }
};

TEST_F(ActivityStateTest, TheNineSubStatesAreThereWithGeneralAsDefault)
{
    const Tomora::ActivitySubStateMachine& machine = activity().subStates();
    EXPECT_EQ(machine.getStates().size(), 9u);
    for (int id : {1, 3, 4, 5, 6, 7, 8, 9, 10})
        EXPECT_NE(machine.getState(static_cast<Tomora::EActivityType>(id)), nullptr) << id;
    EXPECT_EQ(machine.getState(Tomora::EACTS_NORMALACTIVITY), nullptr);
    EXPECT_EQ(machine.getDefaultState()->getId(), Tomora::EACTS_GENARAL);
    // No sub-state is current outside the activity state: General answers.
    EXPECT_EQ(engine().getCurrentActivityState(), Tomora::EACTS_GENARAL);
}

TEST_F(ActivityStateTest, TheEnterValueChoosesTheSubState)
{
    struct Case {
        int type;
        Tomora::EActivityType runs;
    };
    // No value runs General; type 2 has no sub-state and runs General too,
    // also after a visit that made letter tracing the default.
    const Case cases[] = {{0, Tomora::EACTS_GENARAL},
                          {9, Tomora::EACTS_LETTERTRACING},
                          {2, Tomora::EACTS_GENARAL},
                          {9, Tomora::EACTS_LETTERTRACING},
                          {0, Tomora::EACTS_GENARAL}};
    for (const Case& c : cases) {
        enter(0, 1, c.type);
        EXPECT_EQ(engine().getCurrentActivityState(), c.runs) << c.type;
        // General does nothing: the page stays in the activity state.
        tracesOf([] { engine().step(0); });
        EXPECT_EQ(engine().getCurrentStateId(), Tomora::ESS_Activity) << c.type;
        TearDown();
        SetUp();
    }
}

TEST_F(ActivityStateTest, HudCommandsReachOnlyTheActivitiesThatTakeThem)
{
    QzEngine& e = engine();
    enter(0, 1, 0);
    // General takes none of them.
    EXPECT_FALSE(activity().onTerminate());
    EXPECT_FALSE(activity().onReplay());
    EXPECT_FALSE(activity().onSkipped());
    // A skip runs one engine step at once: a pending switch is carried out.
    e.switchTo(Tomora::ESS_Interacting);
    tracesOf([&] { e.processHUDCommand(Tomora::EHCMD_SkipActivity); });
    EXPECT_NE(e.getCurrentStateId(), Tomora::ESS_Activity);
    // Outside the activity state the commands reach nothing.
    EXPECT_TRUE(e.mSigActivityTerminate.empty());
    EXPECT_TRUE(e.mSigActivitySkip.empty());
}

// A kind the activity state knows only as a sub-state: the HUD's commands
// reach it through the sub-state's own replay, terminate and skip.
class CountingKind : public Tomora::tActivitySubState<Tomora::EACTS_NORMALACTIVITY> {
public:
    bool replay() override { return ++replays > 0; }
    bool terminate() override { return ++terminates > 0; }
    bool skipped() override { return ++skips > 0; }
    int replays = 0;
    int terminates = 0;
    int skips = 0;
};

TEST(ActivityStateCommands, ReachAKindAddedAsASubState)
{
    Tomora::ActivityState state;
    auto* kind = new CountingKind();
    ASSERT_TRUE(state.subStates().addState(kind));
    state.subStates().switchTo(Tomora::EACTS_NORMALACTIVITY);
    state.subStates().step(0);
    ASSERT_EQ(state.getCurrentActivityState(), Tomora::EACTS_NORMALACTIVITY);
    EXPECT_TRUE(state.onReplay());
    EXPECT_TRUE(state.onTerminate());
    EXPECT_TRUE(state.onSkipped());
    EXPECT_EQ(kind->replays, 1);
    EXPECT_EQ(kind->terminates, 1);
    EXPECT_EQ(kind->skips, 1);
}

TEST_F(ActivityStateTest, TheEndOfAnActivityGoesToTheNextPage)
{
    enter(0, 0, 9);
    // Page1 is followed by Page2 alone.
    EXPECT_EQ(endActivity(), "0 1");
}

TEST_F(ActivityStateTest, LeavingForASpreadLoadIssuesNoNextPage)
{
    enter(0, 0, 9);
    QzEngine& e = engine();
    Tomora::LoadingStateParam load;
    load.spreadIndex = 1;
    load.pageIndex = 1;
    e.switchToWithData(Tomora::ESS_Loading, load);
    tracesOf([&] { e.step(0); });
    EXPECT_EQ(e.getCurrentStateId(), Tomora::ESS_Loading);
    EXPECT_EQ(e.getDestPage(), -1);
}

TEST_F(ActivityStateTest, APageOpenedFromTheHudReturnsToTheNodeTheChildCameFrom)
{
    QzEngine& e = engine();
    // The child read Page1, then opened Page2 from the HUD.
    e.markStepNode(0, 0);
    e.markStepNode(0, 1);
    e.markPageLoadFromHUD(true);
    enter(0, 1, 9);
    EXPECT_EQ(endActivity(), "0 0");

    // Not opened from the HUD: Page2 goes on (its path branches), not back.
    TearDown();
    SetUp();
    e.markStepNode(0, 0);
    e.markStepNode(0, 1);
    enter(0, 1, 9);
    EXPECT_NE(endActivity(), "0 0");
}

} // namespace
