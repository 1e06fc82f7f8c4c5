// The end-of-book quiz on the sample's "Quiz" page on a running stage: its
// intro hands over to the questions, the countdown, the answers touched where
// the child sees them, the reactions and the way back to the book.
#include "Tomora/ActivityState/EOBState.h"

#include "GEBase/Rflx.h"
#include "IStage/ISEOBAnswer.h"
#include "IStage/ISCastTo.h"
#include "IStage/ISSndSequencer.h"
#include "Tomora/ActivityState.h"
#include "Tomora/QzEngine.h"
#include "Tomora/PageResource.h"
#include "Tomora/SpreadResource.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XuiFocus.h"

#include "../IStage/RunningStageTestSupport.h"
#include "IStage/SequencerTestSupport.h"
#include "Selk/HostControl.h"
#include "SampleActivityStage.h"
#include "TomoraTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using Tomora::EOBState;
using Tomora::QzEngine;
using tomoratest::engine;
using tomoratest::tracesOf;

// The user values of the sequences that ended or were stopped, in order.
std::vector<unsigned> gStopped;
long recordStop(unsigned userValue)
{
    gStopped.push_back(userValue);
    return 0;
}

class EOBStateTest : public tomoratest::SampleActivityStage {
protected:
    const char* Group() const override { return "TomoraEOBState"; }

    void SetUp() override
    {
        SampleActivityStage::SetUp();
        if (HasFatalFailure())
            return;
        gStopped.clear();
        ISSnd_BindSequenceStopEvent(fastdelegate::FastDelegate1<unsigned int, long>(&recordStop));
        srand(7);
    }

    void TearDown() override
    {
        ISSnd_ClearSequenceStopEvent();
        SampleActivityStage::TearDown();
    }

    // The quiz while it runs; null otherwise.
    static EOBState* Quiz() { return RunningActivity<EOBState>(Tomora::EACTS_ENDOFBOOK); }

    static bool InPhase(EOBState::eEOBState phase) { return Quiz() && Quiz()->innerState() == phase; }

    // Opens the quiz page; its intro hands over to the quiz.
    void OpenQuiz()
    {
        int quiz = -1;
        for (int i = 0; i < engine().spreadNum(); ++i)
            if (engine().getSpreadResource(i) && engine().getSpreadResource(i)->spreadName == "Quiz")
                quiz = i;
        ASSERT_GE(quiz, 0);
        engine().launchSpread(quiz, 0, Tomora::ERM_ReadOnMyOwn);
        ASSERT_TRUE(RunUntil([] { return Quiz() != nullptr; })) << engine().getCurrentStateId();
    }

    static std::string LabelText()
    {
        _XUIOBJ* label = Xui::XuiFindChildAll(ISCore_CurrentScene(IStage::NavID_Book), "ActivityTime", nullptr);
        Xui::XuiControl* control = label ? Xui::XuiControlFromHandle(label) : nullptr;
        return control ? control->m_Text : "(no label)";
    }

    static std::string TextOf(int k)
    {
        auto* answer = IStage::ISCastTo<IStage::ISEOBAnswer>(Quiz()->answerControl(k));
        return answer ? answer->m_Text : std::string();
    }

    // The answer control showing text; -1 for none.
    static int ControlShowing(const std::string& text)
    {
        for (int k = 0; k < EOBState::kAnswerCount; ++k)
            if (TextOf(k) == text)
                return k;
        return -1;
    }

    // Touches the answer where its first letter is drawn.
    static void TouchAnswer(int k)
    {
        XUIMatrix matrix;
        XuiElementGetFullXForm(Quiz()->answerControl(k), &matrix);
        const XUIVector at = Xui::XuiTransformCoord({12.0f, 20.0f, 0.0f}, matrix);
        stagetest::BookTouch(IMT_TouchDown, int(at.x), int(at.y));
        stagetest::BookTouch(IMT_TouchUp, int(at.x), int(at.y));
    }

    // Each shown word moved right from its place in the scene ((36, 76),
    // (168, 148), (300, 76)) by 2, 1.5, 0.5 or 0 letter widths (24) for 2, 3,
    // 4 or more letters; the lengths checked go into seen.
    static void CheckShifts(std::set<size_t>& seen)
    {
        const float homes[EOBState::kAnswerCount][2] = {{36.0f, 76.0f}, {168.0f, 148.0f}, {300.0f, 76.0f}};
        for (int k = 0; k < EOBState::kAnswerCount; ++k) {
            const size_t n = TextOf(k).size();
            const float steps = n <= 2 ? 2.0f : n == 3 ? 1.5f : n == 4 ? 0.5f : 0.0f;
            XUIVector position = {};
            XuiElementGetPosition(Quiz()->answerControl(k), &position);
            EXPECT_FLOAT_EQ(position.x, homes[k][0] + steps * 24.0f) << TextOf(k);
            EXPECT_FLOAT_EQ(position.y, homes[k][1]) << TextOf(k);
            seen.insert(n);
        }
    }

    static bool Enabled(int k) { return XuiControlIsEnabled(Quiz()->answerControl(k)) != 0; }

    static size_t WrongStops() { return size_t(std::count(gStopped.begin(), gStopped.end(), EOBState::kTagWrong)); }

};

TEST_F(EOBStateTest, TheCountdownRunsOutWhileWaitingAndTheOutroLeadsBackToTheBook)
{
    OpenQuiz();
    ASSERT_FALSE(HasFatalFailure());
    EOBState* quiz = Quiz();
    EXPECT_EQ(LabelText(), "50");
    // The intro plays first and no touch counts yet; replay is refused.
    EXPECT_EQ(quiz->innerState(), EOBState::eEOB_Intro);
    EXPECT_FALSE(quiz->replay());
    for (int k = 0; k < EOBState::kAnswerCount; ++k)
        EXPECT_FALSE(Enabled(k)) << k;

    ASSERT_TRUE(RunUntil([] { return InPhase(EOBState::eEOB_WaitAnswer); })) << Quiz()->innerState();
    for (int k = 0; k < EOBState::kAnswerCount; ++k)
        EXPECT_TRUE(Enabled(k)) << k;
    EXPECT_TRUE(quiz->isCanTouchButton());
    EXPECT_LT(quiz->timeLeft(), 50000);

    ASSERT_TRUE(RunUntil([] { return !InPhase(EOBState::eEOB_WaitAnswer); }, 1200));
    EXPECT_EQ(quiz->innerState(), EOBState::eEOB_Outro);
    EXPECT_EQ(LabelText(), "00");
    for (int k = 0; k < EOBState::kAnswerCount; ++k)
        EXPECT_FALSE(Enabled(k)) << k;
    ASSERT_TRUE(RunUntil([] { return Quiz() == nullptr; }));
    EXPECT_NE(std::find(gStopped.begin(), gStopped.end(), EOBState::kTagOutro), gStopped.end());
    EXPECT_NE(engine().getCurrentStateId(), Tomora::ESS_Activity);
}

TEST_F(EOBStateTest, ThreeWrongAnswersBringTheNextQuestionAndARightOneKeepsTheFirstWrongAnswer)
{
    OpenQuiz();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(RunUntil([] { return InPhase(EOBState::eEOB_WaitAnswer); }));
    const std::string firstCa = Quiz()->currentCorrectAnswer().mWord;
    const std::string wrong = Quiz()->currentWrongAnswers().front().mWord;

    std::set<size_t> lengths;
    for (int attempt = 1; attempt <= 3; ++attempt) {
        ASSERT_TRUE(RunUntil([] { return InPhase(EOBState::eEOB_WaitAnswer); })) << attempt;
        CheckShifts(lengths);
        const int k = ControlShowing(wrong);
        ASSERT_GE(k, 0) << attempt;
        const size_t before = WrongStops();
        TouchAnswer(k);
        EXPECT_EQ(Quiz()->innerState(), EOBState::eEOB_Respond) << attempt;
        EXPECT_TRUE(Quiz()->isReplay());
        EXPECT_FALSE(Quiz()->replay());
        ASSERT_TRUE(RunUntil([] { return !InPhase(EOBState::eEOB_Respond); })) << attempt;
        // The wrong-answer sound, then the answer's own sequence; the third
        // time only the sound.
        EXPECT_EQ(WrongStops() - before, attempt < 3 ? 2u : 1u) << attempt;
        EXPECT_EQ(Quiz()->innerState(), EOBState::eEOB_Question) << attempt;
    }
    EXPECT_NE(Quiz()->currentCorrectAnswer().mWord, firstCa);
    EXPECT_FALSE(Quiz()->isReplay());

    // One wrong answer, then the right one: the question is done, marked wrong.
    ASSERT_TRUE(RunUntil([] { return InPhase(EOBState::eEOB_WaitAnswer); }));
    const std::string secondCa = Quiz()->currentCorrectAnswer().mWord;
    CheckShifts(lengths);
    TouchAnswer(ControlShowing(Quiz()->currentWrongAnswers().back().mWord));
    ASSERT_TRUE(RunUntil([] { return InPhase(EOBState::eEOB_WaitAnswer); }));
    CurriculaBase* curriculum = engine().getCurPage()->activityCurriculum;
    const auto* question = (*curriculum->mCurQuestionList)[curriculum->mCurQuestion];
    TouchAnswer(ControlShowing(secondCa));
    EXPECT_EQ(question->mAnswerState, Tomora::EAS_Wrong);
    EXPECT_TRUE(question->mCompleted);
    ASSERT_TRUE(RunUntil([] { return InPhase(EOBState::eEOB_Question); }));
    EXPECT_NE(Quiz()->currentCorrectAnswer().mWord, secondCa);
    ASSERT_TRUE(RunUntil([] { return InPhase(EOBState::eEOB_WaitAnswer); }));
    CheckShifts(lengths);
    // Every level of the sample has words of 2, 3, 4 and 6 letters.
    for (size_t n : {2u, 3u, 4u, 6u})
        EXPECT_EQ(lengths.count(n), 1u) << n;

    // The HUD's replay asks the prompt again; its terminate leaves at once.
    EXPECT_TRUE(Quiz()->replay());
    EXPECT_EQ(Quiz()->innerState(), EOBState::eEOB_WaitAnswer);
    EXPECT_TRUE(Quiz()->terminate());
    Frame();
    EXPECT_EQ(Quiz(), nullptr);
}

} // namespace
