// The popup activity states (binary choice, drag and drop, marksman) on a
// running stage over the fixture book: each opens its popup on the
// auxiliary popup layer with the page's curriculum, forwards the HUD's
// replay and terminate as its table says (with the exit reason in the usage
// log) and closes the popup when it is left.
#include "Tomora/ActivityState/BinaryChoiceState.h"
#include "Tomora/ActivityState/DragAndDropState.h"
#include "Tomora/ActivityState/MarksmanState.h"

#include "DataBase/Curriculum/CurriculaFactory.h"
#include "GEBase/Rflx.h"
#include "GERender/GLTestSupport.h"
#include "IStage/ISBinaryChoice.h"
#include "IStage/ISDragAndDrop.h"
#include "IStage/ISMarksman.h"
#include "IStage/ISObjectCast.h"
#include "IStage/RunningStageTestSupport.h"
#include "Selk/LogFile.h"
#include "Selk/SystemData.h"
#include "Tomora/PageResource.h"
#include "Tomora/PageStates.h"
#include "xui/Class/XuiButtonClass.h"
#include "xui/Class/XuiElementClass.h"

#include "DataBase/CurriculumTestSupport.h"
#include "TomoraTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using Quorvel::Selk::CSystemData;
using tomoratest::engine;
using tomoratest::tracesOf;
typedef tFSMachine<Tomora::EActivityType, int, void> ActivityMachine;

// Rereads the log from its start on every call, so it sees what was written since the last call. A
// missing or empty file gives an empty string, and the newline after the last record adds no extra
// empty line.
std::string LastRecord()
{
    std::ifstream in(Quorvel::Selk::CLogFile::Instance().GetFilePath());
    std::string last;
    for (std::string line; std::getline(in, line);)
        last = line;
    return last;
}

// Each test gets a fresh stage, book and log from SetUp. It then builds a curriculum, hands it to
// enter() and looks at the popup through popup(). The state is driven by direct calls to replay(),
// terminate() and onExit(), so the engine only collects the state changes they ask for.
class PopupActivityStateTest : public stagetest::ISCoreStage {
protected:
    const char* Group() const override { return "PopupActivityState"; }

    void PrepareFolder() override
    {
        // The copies land in the current directory. The trailing "/." spills the contents of
        // BinaryChoice straight into it, while Book arrives as a folder of its own, which is why
        // SetUp loads "/Book/Book.xml". The "&&" makes a failure of either copy show in the one
        // exit status.
        ASSERT_EQ(0, system((std::string("cp -r '") + SB_SOURCE_DIR + "/tests/IStage/Data/BinaryChoice/.' . && "
                            "cp -r '" + SB_SOURCE_DIR + "/tests/Tomora/Data/Book' .").c_str()));
    }

    void SetUp() override
    {
        // The GL context has to be current before the base class brings up the stage that draws
        // with it.
        gltest::makeCurrent();
        ISCoreStage::SetUp();
        ASSERT_EQ(rflx::ec_ok, rflx::initialize());
        Tomora::bFirstView = false;
        tracesOf([this] {
            ASSERT_TRUE(engine().loadBook(mDir + "/Book/Book.xml"));
            ASSERT_TRUE(engine().internal_LoadSpreadData(0, 0));
        });
        // The page's scene, whose skin holds the binary-choice popup.
        ISSceneInitData init;
        ISSceneInitDataInit(&init, nullptr, "Page.xui", "BC.xui", nullptr, 0, -1, -1);
        ASSERT_GE(ISCore_NavigateNewPage(IStage::NavID_Book, &init), 0);
        // Navigation needs running frames to finish: 30 frames of 50 pass before a test opens a
        // popup over the page.
        Frames(30);
        // Title path, player root and player number are set before the log is created, and the
        // title start comes after that, since it is itself a record.
        CSystemData::Instance().SetTitlePath(std::string(SB_SOURCE_DIR) + "/tests/BaseFramework/Data/Title/");
        CSystemData::Instance().SetPlayerRoot(mDir + "/players/");
        CSystemData::Instance().SetPlayer(1);
        ISCore_CreateLogging();
        // Activity records are written inside a title period.
        ISCore_LogTitleStart();
    }

    void TearDown() override
    {
        // The popup layer is cleared first, while frames can still run to carry out the closing.
        // The stage itself goes last because everything above works on it.
        ISCore_ClearPopupPages(IStage::NavID_PopUp_Aux, nullptr);
        Frames(5);
        ISCore_DestroyLogging();
        CSystemData::Instance().SetTitlePath("./");
        // switchTo only leaves a request and the step carries it out. The book is unloaded after
        // that, so no state is left while its pages are already gone.
        engine().switchTo(Tomora::ESS_Dummy);
        tracesOf([] { engine().step(0); });
        engine().unloadBook();
        ISCoreStage::TearDown();
    }

    // Each frame advances the stage by 50, so Frames(10) covers 500. The engine's own state
    // machine is stepped separately.
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            IStage::g_pIStageContext->m_pModule->RunFrame(50);
    }

    // Runs the state in a machine of its own on the page's curriculum: the
    // first step enters it.
    template <class S>
    S* enter(ActivityMachine& machine, CurriculaBase* curriculum)
    {
        // The curriculum has to be on the page before the first step, because the state picks it
        // up there on entry. A null argument leaves the page's own curriculum in place.
        if (curriculum)
            engine().getCurPage()->setActivityCurriculum(curriculum);
        auto* state = new S();
        machine.addState(state);
        // The default state is named by id, so the state must already have been added. onInit and
        // the step then make it current.
        machine.setDefaultState(state->getId());
        machine.onInit();
        tracesOf([&] { machine.step(0); });
        // Opening the popup takes frames, so callers can look it up as soon as this returns.
        Frames(5);
        return state;
    }

    CurriculaBase* binaryChoice(const std::string& file)
    {
        // The file is given relative to the test folder with its leading slash, and the object is
        // then loaded from the path it kept itself. A failed load is reported but the curriculum
        // is still returned.
        CurriculaBase* c = CurriculaFactory::Create("eAT_BinaryChoice", (mDir + file).c_str());
        tracesOf([&] { EXPECT_TRUE(c->Load(c->mBaseFilePath)); });
        return c;
    }

    CurriculaBase* frame(Tomora::EActivityType type, const char* file)
    {
        // Built directly with the wanted activity type instead of through the factory, so one
        // small file format serves both the drag and drop and the marksman state.
        auto* c = new curriculumtest::FrameCurriculum(type);
        tracesOf([&] { EXPECT_TRUE(c->Load(mDir + "/Act/" + file)); });
        return c;
    }

    template <class T>
    static T* popup(const char* name)
    {
        // Null stands for both an empty popup layer and a scene without a child of that name and
        // class, so the tests can use it as the sign that the popup has closed.
        _XUIOBJ* layer = ISCore_CurrentScene(IStage::NavID_PopUp_Aux);
        return layer ? IStage::ISObjectCast<T>(Xui::XuiFindChild(layer, name, T::s_hClass)) : nullptr;
    }

    // The exit reason that the command leaves for the activity's exit
    // record, in an activity period of its own.
    static std::string exitReasonOf(const std::function<void()>& command)
    {
        // Ends the period that entering the state may have left open, so that the reason read
        // below can only come from the command.
        ISCore_LogActivityExit();
        ISCore_LogActivityStart("Test", "", "");
        command();
        ISCore_LogActivityExit();
        const std::string last = LastRecord();
        // The reason is the last tab-separated field: "ActivityExit\t0\t3" gives "3". Without a
        // tab, rfind returns npos, the sum wraps to 0 and the whole record comes back.
        return last.substr(last.rfind('\t') + 1);
    }
};

TEST_F(PopupActivityStateTest, BinaryChoiceOpensAsksAgainEndsAndCloses)
{
    // The backslash is deliberate input: the path has to load just like the one with a slash in
    // the next test.
    CurriculaBase* curriculum = binaryChoice("/Act\\BinaryChoice.xml");
    ActivityMachine machine;
    auto* state = enter<Tomora::BinaryChoiceState>(machine, curriculum);
    EXPECT_EQ(state->mCurricula, curriculum);
    // rfind with position 0 can match only at the start, so the result 0 means that the record
    // begins with this text.
    EXPECT_EQ(LastRecord().rfind("ActivityStart\tBC", 0), 0u) << LastRecord();
    auto* box = popup<IStage::ISBinaryChoice>("BinaryChoice");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->mCurricula, curriculum);
    EXPECT_EQ(box->GetCurrentState(), IStage::ISBinaryChoice::BCS_WaitForAnswer);

    EXPECT_TRUE(state->replay());
    EXPECT_EQ(box->GetCurrentState(), IStage::ISBinaryChoice::BCS_WaitForAnswer);
    EXPECT_TRUE(state->terminate());
    EXPECT_EQ(box->GetCurrentState(), IStage::ISBinaryChoice::BCS_Finish);
    // terminate() asks the engine for the interacting state. No engine step follows, so the
    // request can still be seen as pending.
    ASSERT_NE(engine().getPendingState(), nullptr);
    EXPECT_EQ(engine().getPendingState()->getId(), Tomora::ESS_Interacting);

    // Leaving ends the run (the exit record carries the reason) and closes
    // the popup; the page is left on its "EndPage1" frame.
    tracesOf([&] { state->onExit(); });
    EXPECT_EQ(state->mCurricula, nullptr);
    EXPECT_EQ(LastRecord(), "ActivityExit\t0\t3");
    // Closing is carried out over the following frames, so the popup is looked up only after them.
    Frames(10);
    EXPECT_EQ(popup<IStage::ISBinaryChoice>("BinaryChoice"), nullptr);
    // Without a popup the commands do nothing and still answer handled.
    EXPECT_TRUE(state->replay());
    // The same command gave reason 3 above with the popup open. With the popup gone it leaves 1.
    EXPECT_EQ(exitReasonOf([state] { EXPECT_TRUE(state->terminate()); }), "1");
}

TEST_F(PopupActivityStateTest, EnteringTwiceContinuesTheRound)
{
    CurriculaBase* curriculum = binaryChoice("/Act/BinaryChoice.xml");
    ActivityMachine machine;
    auto* state = enter<Tomora::BinaryChoiceState>(machine, curriculum);
    auto* box = popup<IStage::ISBinaryChoice>("BinaryChoice");
    ASSERT_NE(box, nullptr);
    // Remember the question's id before the press, since the answer moves the curriculum on to
    // another one.
    const int answered = (*curriculum->mCurQuestionList)[curriculum->mCurQuestion]->mId;
    Xui::XuiSendPress(box->mButtons[4], XM_PRESS);
    tracesOf([&] { state->onExit(); });
    Frames(10);

    tracesOf([&] { state->onEnter(); });
    Frames(5);
    box = popup<IStage::ISBinaryChoice>("BinaryChoice");
    ASSERT_NE(box, nullptr);
    // The round is still the first and exactly one question is completed, so the second entry has
    // neither restarted the list nor lost the answer.
    EXPECT_EQ(curriculum->GetCurrentRound(), 0);
    int completed = 0;
    for (const CurriculaBase::_QuestionItem* q : *curriculum->mCurQuestionList)
        completed += q->mCompleted;
    EXPECT_EQ(completed, 1);
    EXPECT_NE((*curriculum->mCurQuestionList)[curriculum->mCurQuestion]->mId, answered);
    tracesOf([&] { state->onExit(); });
}

TEST_F(PopupActivityStateTest, TheTerminateAndReplayTablesOfDragAndDropAndMarksman)
{
    ActivityMachine dragMachine;
    auto* drag = enter<Tomora::DragAndDropState>(dragMachine, frame(Tomora::EACTS_DRAGANDDROP, "Frame.xml"));
    auto* dragBox = popup<IStage::ISDragAndDrop>("DragAndDrop");
    ASSERT_NE(dragBox, nullptr);
    struct DragCase {
        int from, to;
        const char* reason;
    };
    // Terminating from state 1 moves to 2 with reason 1, while 2 and 12 go to 13 with reason 3.
    // State 13 stays where it is and gives reason 1 again.
    for (const DragCase& c : {DragCase{1, 2, "1"}, DragCase{2, 13, "3"}, DragCase{12, 13, "3"}, DragCase{13, 13, "1"}}) {
        // The state is forced and no frame runs before the check, so any change comes from the
        // command alone.
        dragBox->mState = static_cast<IStage::ISDragAndDrop::State>(c.from);
        EXPECT_EQ(exitReasonOf([drag] { EXPECT_TRUE(drag->terminate()); }), c.reason) << c.from;
        EXPECT_EQ(dragBox->GetCurrentState(), c.to) << c.from;
    }
    dragBox->mState = IStage::ISDragAndDrop::DDS_Ask;
    EXPECT_TRUE(drag->replay());
    EXPECT_EQ(dragBox->GetCurrentState(), 3);
    tracesOf([&] { drag->onExit(); });
    // Both popups use the same layer, so the first gets frames to close before the marksman opens.
    Frames(5);

    // The marksman's skin is its curriculum file with "ui" at the end.
    ActivityMachine markMachine;
    auto* mark = enter<Tomora::MarksmanState>(markMachine, frame(Tomora::EACTS_MARKSMAN, "Marksman.xml"));
    EXPECT_EQ(std::string(mark->mVisualPrefix).rfind("[AutoVisualPrefix", 0), 0u) << mark->mVisualPrefix;
    auto* markBox = popup<IStage::ISMarksman>("Marksman");
    ASSERT_NE(markBox, nullptr);
    // The popup's first figure pops up for a second: states 2 and 3 wait
    // for it.
    struct MarkCase {
        int from, terminated, replayed;
        const char* reason;
    };
    // Replay moves only state 5, to 3, and leaves 1 and 2 alone. Terminate takes 1 to 2 with
    // reason 1, and 2 and 5 to 14 with reason 3.
    for (const MarkCase& c : {MarkCase{1, 2, 1, "1"}, MarkCase{2, 14, 2, "3"}, MarkCase{5, 14, 3, "3"}}) {
        markBox->mState = static_cast<IStage::ISMarksman::State>(c.from);
        EXPECT_TRUE(mark->replay());
        EXPECT_EQ(markBox->GetCurrentState(), c.replayed) << c.from;
        // Replay may have moved the popup, as from 5 to 3, so the starting state is set again
        // before terminate is tried.
        markBox->mState = static_cast<IStage::ISMarksman::State>(c.from);
        EXPECT_EQ(exitReasonOf([mark] { EXPECT_TRUE(mark->terminate()); }), c.reason) << c.from;
        EXPECT_EQ(markBox->GetCurrentState(), c.terminated) << c.from;
    }
    tracesOf([&] { mark->onExit(); });
}

} // namespace
