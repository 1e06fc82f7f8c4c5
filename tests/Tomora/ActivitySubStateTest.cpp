// The activity sub-state frame: an inner machine keyed by activity type, the
// hand-over to a sub-state that an onExit makes pending, the slots dropped on
// leaving, and the guard against an activity without a loaded curriculum.
#include "Tomora/tSpreadState.h"

#include "DataBase/Curriculum/CurriculaBase.h"
#include "DataBase/Curriculum/Curricular_LetterTracing.h"
#include "GEBase/Rflx.h"
#include "GEBase/TestFiles.h"
#include "Tomora/PageResource.h"
#include "Tomora/PageStates.h"

#include "DataBase/CurriculumTestSupport.h"
#include "TomoraTestSupport.h"

#include <sigc++/signal.h>

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

namespace {

using Tomora::EActivityType;
using tomoratest::engine;
using tomoratest::tracesOf;

typedef tFSMachine<EActivityType, int, void> ActivityMachine;

std::vector<std::string> gCalls;
sigc::signal<void> gHudSignal;

// A sub-state that listens to a signal while it is current; its onExit may
// make another sub-state pending.
template <int N>
class ListeningState : public Tomora::tActivitySubState<N> {
public:
    void onEnter() override
    {
        gCalls.push_back("enter " + std::to_string(N));
        gHudSignal.connect(sigc::mem_fun(*this, &ListeningState::onHud));
    }
    void onExit() override
    {
        gCalls.push_back("exit " + std::to_string(N));
        this->notify_callbacks();
        if (redirect)
            this->getMachine()->switchTo(static_cast<EActivityType>(redirect));
    }
    void onHud() { gCalls.push_back("hud " + std::to_string(N)); }

    int redirect = 0;
};

// A sub-state that runs only on a loaded curriculum.
template <int N>
class GuardedState : public Tomora::tActivitySubState<N> {
public:
    void onEnter() override { curriculum = this->enterCurriculum(); }
    CurriculaBase* curriculum = nullptr;
};

static_assert(std::is_base_of<sigc::trackable, Tomora::tActivitySubState<3>>::value,
              "sub-states drop their slots through their trackable part");

TEST(ActivitySubStateTest, AnOnExitThatMakesAnotherSubStatePendingWins)
{
    gCalls.clear();
    {
        ActivityMachine machine;
        auto* general = new ListeningState<Tomora::EACTS_GENARAL>();
        auto* drag = new ListeningState<Tomora::EACTS_DRAGANDDROP>();
        machine.addState(general);
        machine.addState(drag);
        machine.addState(new ListeningState<Tomora::EACTS_SHAKEANDDRAG>());
        machine.addState(new ListeningState<Tomora::EACTS_BINARYCHOICE>());
        ASSERT_TRUE(machine.onInit());
        EXPECT_EQ(general->getId(), Tomora::EACTS_GENARAL);
        EXPECT_EQ(drag->getMachine(), &machine);

        machine.switchTo(Tomora::EACTS_DRAGANDDROP);
        machine.step(16);
        gHudSignal.emit();
        // Drag and drop leaves for binary choice although shake and drag was asked for.
        drag->redirect = Tomora::EACTS_BINARYCHOICE;
        machine.switchTo(Tomora::EACTS_SHAKEANDDRAG);
        machine.step(16);
        EXPECT_EQ(machine.getCurrentState()->getId(), Tomora::EACTS_BINARYCHOICE);
        EXPECT_EQ(machine.getPendingState(), nullptr);
        gHudSignal.emit();
    }
    // The machine and its sub-states are gone: their slots with them.
    gHudSignal.emit();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"enter 7", "hud 7", "exit 7", "enter 10", "hud 10"}));
    EXPECT_TRUE(gHudSignal.empty());
}

class ActivityGuardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(rflx::ec_ok, rflx::initialize());
        const std::string folder = freshTestFolder("ActivityGuard");
        Tomora::bFirstView = false;
        ASSERT_EQ(0, system((std::string("cp -r '") + SB_TEST_DIR + "/Data/Book' '" + folder + "/'").c_str()));
        ASSERT_TRUE(engine().loadBook(folder + "/Book/Book.xml"));
        ASSERT_TRUE(engine().internal_LoadSpreadData(0, 0));
    }
    void TearDown() override
    {
        engine().switchTo(Tomora::ESS_Dummy);
        engine().step(0);
        engine().unloadBook();
    }

    // Enters a sub-state of type N on the current page's curriculum.
    template <int N>
    CurriculaBase* enter(CurriculaBase* curriculum, std::string* out)
    {
        engine().getCurPage()->setActivityCurriculum(curriculum);
        engine().switchTo(Tomora::ESS_Dummy);
        engine().step(0);
        ActivityMachine machine;
        auto* state = new GuardedState<N>();
        machine.addState(state);
        machine.onInit();
        *out = tracesOf([&] { machine.step(0); });
        return state->curriculum;
    }

    Tomora::ESpreadState pendingId() const
    {
        const Tomora::QzEngine::State* pending = engine().getPendingState();
        return pending ? pending->getId() : static_cast<Tomora::ESpreadState>(0);
    }
};

TEST_F(ActivityGuardTest, AnActivityWithoutALoadedCurriculumGoesBackToInteracting)
{
    std::string out;
    auto* unloaded = new curriculumtest::FrameCurriculum();
    EXPECT_EQ(enter<Tomora::EACTS_DRAGANDDROP>(unloaded, &out), nullptr);
    EXPECT_EQ(pendingId(), Tomora::ESS_Interacting);
    EXPECT_NE(out.find("Activity 7: the page's curriculum"), std::string::npos) << out;

    EXPECT_EQ(enter<Tomora::EACTS_DRAGANDDROP>(nullptr, &out), nullptr);
    EXPECT_EQ(pendingId(), Tomora::ESS_Interacting);

    auto* loaded = new curriculumtest::FrameCurriculum();
    tracesOf([&] { ASSERT_TRUE(loaded->Load((std::string(SB_SOURCE_DIR) + "/tests/DataBase/Data/Curriculum/Frame.xml").c_str())); });
    EXPECT_EQ(enter<Tomora::EACTS_DRAGANDDROP>(loaded, &out), loaded);
    EXPECT_EQ(pendingId(), static_cast<Tomora::ESpreadState>(0));
    EXPECT_EQ(out, "");

    // Letter tracing never loads its curriculum and runs all the same.
    auto* tracing = new Curricular_LetterTracing();
    EXPECT_EQ(enter<Tomora::EACTS_LETTERTRACING>(tracing, &out), tracing);
    EXPECT_EQ(pendingId(), static_cast<Tomora::ESpreadState>(0));
}

} // namespace
