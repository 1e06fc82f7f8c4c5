// The binary-choice popup on a running stage, opened as its activity state
// opens it, with curricula written for each case and silent cues of
// package 4 that end on the clock: its walk through intro, prompt, answers,
// retries and outro, the yes/no rule, its pictures and texts, and what it
// does when it is told to ask again, to end or to close.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "BaseFramework/AppGameManager.h"
#include "DataBase/Curriculum/CurriculaFactory.h"
#include "DataBase/Curriculum/Curricular_BinaryChoice.h"
#include "GEBase/Rflx.h"
#include "GESound/GESoundSystem.h"
#include "IStage/ISBinaryChoice.h"
#include "IStage/ISCore.h"
#include "IStage/ISDialog.h"
#include "IStage/ISObjectCast.h"
#include "IStage/ISSndSequencer.h"
#include "RunningStageTestSupport.h"
#include "SequencerTestSupport.h"
#include "StageScreenSupport.h"
#include "Tomora/QzEngine.h"
#include "Tomora/TomoraTestSupport.h"
#include "xui/Class/XuiButtonClass.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Class/XuiTextClass.h"
#include "xui/Class/XuiVisualClass.h"

namespace {

using IStage::ISBinaryChoice;
typedef ISBinaryChoice::State State;

// A question of the curriculum: "ID", "Type", its prompt (none when empty)
// and its two answers, the first marked correct unless secondRight.
struct Q {
    int id;
    const char* type;
    const char* prompt;
    const char* info0;
    const char* info1;
    bool secondRight = false;
};

std::string CurriculumText(const std::vector<Q>& questions, bool intro, bool outro)
{
    std::string text = "<Activity>";
    if (intro)
        text += "<Intro><Sequence>Intro1</Sequence><Sequence>Intro2</Sequence></Intro>";
    if (outro)
        text += "<Outro><Sequence>Outro</Sequence></Outro>";
    text += "<Level Level=\"1\"><RoundList><Round Round=\"0\"><QuestionList>";
    for (const Q& q : questions) {
        text += "<Question ID=\"" + std::to_string(q.id) + "\" Type=\"" + q.type + "\">";
        if (*q.prompt)
            text += std::string("<Prompt><Sequence>") + q.prompt + "</Sequence></Prompt>";
        text += std::string("<AnswerList><Answer Info=\"") + q.info0 + "\" Type=\"" +
                (q.secondRight ? "eAT_WA" : "eAT_CA") + "\"><Sequence>" + (q.secondRight ? "Wrong" : "Right") +
                "</Sequence></Answer><Answer Info=\"" + q.info1 + "\" Type=\"" + (q.secondRight ? "eAT_CA" : "eAT_WA") +
                "\"><Sequence>" + (q.secondRight ? "Right" : "Wrong") + "</Sequence></Answer></AnswerList></Question>";
    }
    return text + "</QuestionList></Round></RoundList></Level></Activity>";
}

class ISBinaryChoiceTest : public stagetest::ISCoreStage {
protected:
    const char* Group() const override { return "ISBinaryChoice"; }
    void PrepareFolder() override { stagetest::CopyFixture("BinaryChoice"); }

    std::string BookSection() const override { return stagetest::CuePackage(4, "cues.xml"); }

    void SetUp() override
    {
        gltest::makeCurrent();
        ISCoreStage::SetUp();
        seqtest::startSound();
        ASSERT_EQ(rflx::ec_ok, rflx::initialize());
        Engine().setBookName(ISCore_GetBookName());
        ASSERT_EQ(0, ISSnd_InitSequencer());
        ASSERT_EQ(XUI_S_OK, XuiLoadVisualFromText("BC.xui", "BC"));
        Engine().switchTo(Tomora::ESS_Dummy);
        Engine().step(0);
    }

    void TearDown() override
    {
        ISCore_ClearPopupPages(IStage::NavID_PopUp_Aux, nullptr);
        Frames(5);
        XuiFreeVisuals("BC");
        Engine().switchTo(Tomora::ESS_Dummy);
        Engine().step(0);
        seqtest::stopSequencerAndSound();
        ISCoreStage::TearDown();
    }

    static Tomora::QzEngine& Engine() { return Tomora::QzEngine::instance(); }

    // Loads a curriculum of those questions, then opens the popup with it.
    ISBinaryChoice* Open(const std::vector<Q>& questions, bool intro = true, bool outro = true)
    {
        const std::string path = mDir + "/Curriculum" + std::to_string(++mFiles) + ".xml";
        std::ofstream(path) << CurriculumText(questions, intro, outro);
        mCurriculum.reset(CurriculaFactory::Create("eAT_BinaryChoice", path.c_str()));
        EXPECT_TRUE(mCurriculum && mCurriculum->Load(path));
        mCurriculum->SetLevelRound(Tomora::ELI_Level1, 0, true);
        mRaw = mCurriculum.get();
        _XUIOBJ* layer = ISCore_CurrentScene(IStage::NavID_PopUp_Aux);
        EXPECT_NE(layer, nullptr);
        EXPECT_GE(ISUI_ShowActivity("BinaryChoice", layer, &mRaw, sizeof(mRaw), "BC"), 0);
        _XUIOBJ* box = layer ? Xui::XuiFindChild(layer, "BinaryChoice", ISBinaryChoice::s_hClass) : nullptr;
        return IStage::ISObjectCast<ISBinaryChoice>(box);
    }

    static void Frame() { seqtest::stageFrame(50); }

    static void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            Frame();
    }

    // Runs frames until the popup is in the state; false when it never is.
    bool Until(ISBinaryChoice* box, State state, int frames = 60)
    {
        for (int i = 0; i < frames && box->GetCurrentState() != state; ++i)
            Frame();
        return box->GetCurrentState() == state;
    }

    // Presses the answer button as a touch does.
    static void Press(ISBinaryChoice* box, const char* id)
    {
        _XUIOBJ* button = Xui::XuiFindChildAll(XuiGetOuter(box->m_hObj), id, nullptr);
        ASSERT_NE(button, nullptr) << id;
        Xui::XuiSendPress(XuiGetOuter(button), XM_PRESS);
    }

    int CurrentId() const { return (*mCurriculum->mCurQuestionList)[mCurriculum->mCurQuestion]->mId; }

    std::unique_ptr<CurriculaBase> mCurriculum;
    CurriculaBase* mRaw = nullptr;
    int mFiles = 0;
};

TEST_F(ISBinaryChoiceTest, AWholeRoundWithARetriedQuestionThatComesBackLater)
{
    // Someone else holds the any-input counter: the popup leaves it alone.
    appGet()->RaiseAnyInput();
    const int32_t held = appGet()->GetAnyInputCounter();
    ISBinaryChoice* box = Open({{1, "eQT_Text", "Prompt", "red", "blue"}, {2, "eQT_Text", "Prompt", "up", "down"}});
    ASSERT_NE(box, nullptr);
    // The intro plays both entries; the first question is bound and covered.
    EXPECT_EQ(box->GetCurrentState(), ISBinaryChoice::BCS_Intro);
    EXPECT_NE(box->mSeqInstance, ISBinaryChoice::kNoInstance);
    const int first = CurrentId();
    ASSERT_TRUE(Until(box, ISBinaryChoice::BCS_Ask));
    ASSERT_TRUE(Until(box, ISBinaryChoice::BCS_WaitForAnswer));
    EXPECT_EQ(Xui::XuiElementFromHandle(box->mCover)->m_bShowState, 0);

    // A press on a button of another pair is ignored.
    Press(box, "Yes");
    EXPECT_EQ(box->GetCurrentState(), ISBinaryChoice::BCS_WaitForAnswer);

    // Three wrong answers: retried twice, then the other question comes.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        Press(box, "text2");
        EXPECT_EQ(box->GetCurrentState(), ISBinaryChoice::BCS_WrongAnswer) << attempt;
        EXPECT_EQ(Xui::XuiElementFromHandle(box->mCover)->m_bShowState, 1);
        // A second press while the answer plays is ignored.
        Press(box, "text1");
        EXPECT_EQ(box->GetCurrentState(), ISBinaryChoice::BCS_WrongAnswer) << attempt;
        ASSERT_TRUE(Until(box, ISBinaryChoice::BCS_WaitForAnswer)) << attempt;
    }
    EXPECT_NE(CurrentId(), first);
    EXPECT_EQ(box->mWrongCount, 0);
    EXPECT_FALSE((*mCurriculum->mCurQuestionList)[0]->mCompleted || (*mCurriculum->mCurQuestionList)[1]->mCompleted);

    // Right: the first question is back and, answered right, ends the round.
    Press(box, "text1");
    EXPECT_EQ(box->GetCurrentState(), ISBinaryChoice::BCS_RightAnswer);
    ASSERT_TRUE(Until(box, ISBinaryChoice::BCS_WaitForAnswer));
    EXPECT_EQ(CurrentId(), first);
    Press(box, "text1");
    ASSERT_TRUE(Until(box, ISBinaryChoice::BCS_Outro));
    EXPECT_TRUE(mCurriculum->IsRoundFinished());
    EXPECT_NE(box->mSeqInstance, ISBinaryChoice::kNoInstance);
    ASSERT_TRUE(Until(box, ISBinaryChoice::BCS_Finish));
    ASSERT_NE(Engine().getPendingState(), nullptr);
    EXPECT_EQ(Engine().getPendingState()->getId(), Tomora::ESS_Interacting);
    EXPECT_EQ(held, appGet()->GetAnyInputCounter());
    appGet()->LowerAnyInput();
}

TEST_F(ISBinaryChoiceTest, MissingIntroPromptOrSequenceDoesNotStallThePopup)
{
    // No intro: state 3 follows at once, the prompt plays.
    ISBinaryChoice* box = Open({{1, "eQT_YesNo", "Prompt", "YES", "NO"}}, false, true);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetCurrentState(), ISBinaryChoice::BCS_Ask);
    EXPECT_NE(box->mSeqInstance, ISBinaryChoice::kNoInstance);
    ISCore_ClearPopupPages(IStage::NavID_PopUp_Aux, nullptr);
    Frames(5);

    // No prompt either: state 4 at once.
    box = Open({{1, "eQT_YesNo", "", "YES", "NO"}}, false, true);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetCurrentState(), ISBinaryChoice::BCS_WaitForAnswer);
    ISCore_ClearPopupPages(IStage::NavID_PopUp_Aux, nullptr);
    Frames(5);

    // A prompt that is no cue ends its slot at once.
    box = Open({{1, "eQT_YesNo", "NoSuchCue", "YES", "NO"}}, false, true);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetCurrentState(), ISBinaryChoice::BCS_WaitForAnswer);
    EXPECT_EQ(box->mSeqInstance, ISBinaryChoice::kNoInstance);
}

TEST_F(ISBinaryChoiceTest, TheYesRuleAndThePairsOfEachKind)
{
    struct Case {
        Q question;
        const char* right;
        const char* wrong;
    };
    const Case cases[] = {
        {{1, "eQT_YesNo", "", "YES", "NO"}, "Yes", "No"},
        // Only "YES" makes "Yes" the right button: a lower-case word does not.
        {{2, "eQT_YesNo", "", "yes", "no"}, "No", "Yes"},
        {{3, "eQT_YesNo", "", "NO", "YES", true}, "Yes", "No"},
        {{4, "eQT_Imge", "", "Sun", "Moon", true}, "image2", "image1"},
        {{5, "eQT_Text", "", "red", "blue"}, "text1", "text2"},
    };
    for (const Case& c : cases) {
        for (bool pressRight : {true, false}) {
            ISBinaryChoice* box = Open({c.question}, false, false);
            ASSERT_NE(box, nullptr);
            ASSERT_EQ(box->GetCurrentState(), ISBinaryChoice::BCS_WaitForAnswer);
            Press(box, pressRight ? c.right : c.wrong);
            EXPECT_EQ(box->GetCurrentState(), pressRight ? ISBinaryChoice::BCS_RightAnswer
                                                         : ISBinaryChoice::BCS_WrongAnswer)
                << c.question.id << (pressRight ? " right" : " wrong");
            ISCore_ClearPopupPages(IStage::NavID_PopUp_Aux, nullptr);
            Frames(5);
        }
    }
}

TEST_F(ISBinaryChoiceTest, PicturesTextsAndTheInvalidPicture)
{
    ISBinaryChoice* box = Open({{1, "eQT_Imge", "", "Sun", "Lamp"}}, false, false);
    ASSERT_NE(box, nullptr);
    auto visualOf = [box](const char* id) {
        return Xui::XuiControlFromHandle(Xui::XuiFindChildAll(XuiGetOuter(box->m_hObj), id, nullptr))->m_Visual;
    };
    EXPECT_EQ(visualOf("image1"), "ImgSun");
    EXPECT_EQ(visualOf("image2"), "ImgInvalid");
    EXPECT_FALSE(box->IsVisualExist("ImgLamp"));
    // Only the current pair shows.
    auto shown = [box](const char* id) {
        return Xui::XuiElementFromHandle(Xui::XuiFindChildAll(XuiGetOuter(box->m_hObj), id, nullptr))->m_bShowState;
    };
    EXPECT_TRUE(shown("image1") && shown("image2"));
    EXPECT_FALSE(shown("Yes") || shown("No") || shown("text1") || shown("text2"));
    // The missing picture was named.
    const std::string out = tomoratest::tracesOf([box] { box->SetImageVisual(box->mButtons[3], "Lamp"); });
    EXPECT_NE(out.find("Can not find visual ImgLamp in BinaryChoice."), std::string::npos) << out;
    ISCore_ClearPopupPages(IStage::NavID_PopUp_Aux, nullptr);
    Frames(5);

    box = Open({{1, "eQT_Text", "", "red", "blue"}}, false, false);
    ASSERT_NE(box, nullptr);
    auto textOf = [box](const char* id) {
        _XUIOBJ* visual = nullptr;
        XuiControlGetVisual(Xui::XuiFindChildAll(XuiGetOuter(box->m_hObj), id, nullptr), &visual);
        _XUIOBJ* text = visual ? Xui::XuiFindChildAll(visual, "text", nullptr) : nullptr;
        Xui::XuiText* element = text ? static_cast<Xui::XuiText*>(XuiDynamicCast(text, Xui::XuiText::s_hClass)->pInstance)
                                     : nullptr;
        return element ? element->m_Text : std::string("<none>");
    };
    EXPECT_EQ(textOf("text1"), "red");
    EXPECT_EQ(textOf("text2"), "blue");
}

TEST_F(ISBinaryChoiceTest, AskAgainEndEarlyAndClose)
{
    ISBinaryChoice* box = Open({{1, "eQT_Text", "Prompt", "red", "blue"}, {2, "eQT_Text", "Prompt", "up", "down"}});
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(Until(box, ISBinaryChoice::BCS_WaitForAnswer));

    // The same state again does nothing: the prompt does not start again.
    box->SetCurrentState(ISBinaryChoice::BCS_WaitForAnswer);
    EXPECT_EQ(box->mSeqInstance, ISBinaryChoice::kNoInstance);

    // Ask again (the replay): the prompt plays again, then the popup waits.
    box->SetCurrentState(ISBinaryChoice::BCS_Ask);
    EXPECT_EQ(box->GetCurrentState(), ISBinaryChoice::BCS_Ask);
    ASSERT_TRUE(Until(box, ISBinaryChoice::BCS_WaitForAnswer));

    // Ended with the round unfinished: no outro, finished at once.
    const Tomora::QzEngine::State* before = Engine().getPendingState();
    EXPECT_EQ(before, nullptr);
    box->SetCurrentState(ISBinaryChoice::BCS_Outro);
    EXPECT_EQ(box->GetCurrentState(), ISBinaryChoice::BCS_Finish);
    EXPECT_EQ(box->mSeqInstance, ISBinaryChoice::kNoInstance);
    EXPECT_EQ(ISSnd_IsSequencePlaying(ISBinaryChoice::BCS_Outro), 0);
    ASSERT_NE(Engine().getPendingState(), nullptr);
    EXPECT_EQ(Engine().getPendingState()->getId(), Tomora::ESS_Interacting);

    ISCore_ClearPopupPages(IStage::NavID_PopUp_Aux, nullptr);
    Frames(5);

    // Closed by its activity state while a prompt plays: the sequence stops,
    // the box leaves and takes no press on its way out.
    box = Open({{3, "eQT_Text", "Prompt", "red", "blue"}}, false, false);
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->GetCurrentState(), ISBinaryChoice::BCS_Ask);
    EXPECT_EQ(ISSnd_IsSequencePlaying(ISBinaryChoice::BCS_Ask), 1);
    EXPECT_EQ(0, ISUI_CloseBinaryChoice());
    EXPECT_EQ(box->GetCurrentState(), ISBinaryChoice::BCS_Finish);
    EXPECT_EQ(ISSnd_IsSequencePlaying(ISBinaryChoice::BCS_Ask), 0);
    Press(box, "text1");
    EXPECT_EQ(box->GetCurrentState(), ISBinaryChoice::BCS_Finish);
    Frames(20);
    EXPECT_EQ(Xui::XuiFindChild(ISCore_CurrentScene(IStage::NavID_PopUp_Aux), "BinaryChoice", nullptr), nullptr);
}

TEST_F(ISBinaryChoiceTest, APopupDestroyedWhileItsSequencePlaysHearsNoMore)
{
    ISBinaryChoice* box = Open({{1, "eQT_Text", "Prompt", "red", "blue"}});
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->GetCurrentState(), ISBinaryChoice::BCS_Intro);
    ASSERT_EQ(ISSnd_IsSequencePlaying(ISBinaryChoice::BCS_Intro), 1);
    // Taken away without its close call: the intro must not report to it.
    _XUIOBJ* outer = XuiGetOuter(box->m_hObj);
    XuiElementUnlink(outer);
    XuiDestroyObject(outer);
    EXPECT_EQ(ISSnd_IsSequencePlaying(ISBinaryChoice::BCS_Intro), 0);
    Frames(20);
}

TEST_F(ISBinaryChoiceTest, WithoutACurriculumThePopupEndsAtOnce)
{
    _XUIOBJ* layer = ISCore_CurrentScene(IStage::NavID_PopUp_Aux);
    const std::string out = tomoratest::tracesOf(
        [layer] { EXPECT_GE(ISUI_ShowActivity("BinaryChoice", layer, nullptr, 0, "BC"), 0); });
    EXPECT_NE(out.find("opened without a curriculum"), std::string::npos) << out;
    auto* box = IStage::ISObjectCast<ISBinaryChoice>(Xui::XuiFindChild(layer, "BinaryChoice", nullptr));
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(Until(box, ISBinaryChoice::BCS_WaitForAnswer));
    // An empty yes/no question, whose right answer is "No": the round ends.
    Press(box, "No");
    ASSERT_TRUE(Until(box, ISBinaryChoice::BCS_Finish));
}

}  // namespace
