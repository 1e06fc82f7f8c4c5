// The marksman popup on a running stage, opened as its activity state opens
// it (its skin beside the curriculum), over a page with level parts, with
// curricula written for each case and silent cues of package 4 that end on
// the clock. The bow is pressed and released through its own mouse
// messages, the pull comes from the touch screen sample by sample, and the
// draws and shots run on the bow's timeline: the pull test, a round from
// the level intro to the finish, releases before and during the draw,
// wrong shots with their retries, and what it does with missing parts and
// when it is ended, closed or destroyed.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "DataBase/Curriculum/CurriculaFactory.h"
#include "DataBase/Curriculum/Curricular_Marksman.h"
#include "GEBase/Rflx.h"
#include "GeneralLibrary/InputSystem/InputManager.h"
#include "IStage/ISAnim.h"
#include "IStage/ISCore.h"
#include "IStage/ISDialog.h"
#include "IStage/ISMarksman.h"
#include "IStage/ISObjectCast.h"
#include "IStage/ISSndSequencer.h"
#include "IStage/ISWordContainer.h"
#include "ActivityPopupTestSupport.h"
#include "StageScreenSupport.h"
#include "Tomora/QzEngine.h"
#include "Tomora/TomoraTestSupport.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Class/XuiSliderClass.h"
#include "xui/Core/XuiFocus.h"

namespace {

using IStage::ISMarksman;

// A question: its prompt and its three answers, the right one marked.
struct MarksmanQ {
    std::vector<const char*> answers;
    const char* right;
    const char* prompt = "Prompt";
};

using stagetest::LevelHeader;

std::string MarksmanCurriculumText(const std::vector<MarksmanQ>& questions, const LevelHeader& header)
{
    std::string text;
    int id = 0;
    for (const MarksmanQ& q : questions) {
        text += "<Question ID=\"" + std::to_string(id++) + "\">";
        if (*q.prompt)
            text += std::string("<Prompt><Sequence>") + q.prompt + "</Sequence></Prompt>";
        text += "<AnswerList>";
        for (const char* w : q.answers)
            text += std::string("<Answer Type=\"") + (std::string(w) == q.right ? "eAT_CA" : "eAT_WA") + "\" Text=\"" +
                    w + "\"><Sequence>" + (std::string(w) == q.right ? "Right" : "Wrong") + "</Sequence></Answer>";
        text += "</AnswerList></Question>";
    }
    return stagetest::LevelCurriculumText(header, text);
}

class ISMarksmanTest : public stagetest::ActivityPopupStage {
protected:
    const char* Group() const override { return "ISMarksman"; }
    void PrepareFolder() override { stagetest::CopyFixture("Marksman"); }

    void SetUp() override
    {
        Touch().reset();
        ActivityPopupStage::SetUp();
    }

    void TearDown() override
    {
        ActivityPopupStage::TearDown();
        Touch().reset();
    }

    static TouchScreen& Touch() { return InputManager::instance().getTouchScreen(); }

    // The popup over a curriculum of the questions; its skin is the
    // curriculum's path with "ui" for its last two characters.
    ISMarksman* Open(const std::vector<MarksmanQ>& questions, const LevelHeader& header = LevelHeader(),
                     std::pair<std::string, std::string> skinEdit = {})
    {
        return OpenActivity<ISMarksman>("eAT_Marksman", MarksmanCurriculumText(questions, header), "Curriculum.xui",
                                        &ISUI_ShowMarksman, "Marksman", skinEdit);
    }

    // The bow's y for target t: value 100 - 50 t of a range from y 40 (0)
    // to y 220 (100).
    static float AimY(int t) { return t == 0 ? 215.0f : (t == 1 ? 130.0f : 45.0f); }

    static void Mouse(_XUIOBJ* control, uint32_t id, float x, float y)
    {
        XUIMessageMouse mouse = {};
        mouse.x = x;
        mouse.y = y;
        XuiSendMessageData(control, id, &mouse, sizeof(mouse));
    }

    // Presses the bow aimed at target t, the finger down at x 40.
    void Press(ISMarksman* box, int t)
    {
        mFingerX = 40;
        mFingerY = static_cast<int32_t>(AimY(t));
        Touch().setTpData(TPData{mFingerX, mFingerY, true});
        Touch().update();
        Mouse(box->mBow, XM_MOUSE_DOWN, 40.0f, AimY(t));
    }

    // Moves the held finger step units to the right (negative: left) each
    // frame for n frames.
    void Pull(int n, int step)
    {
        for (int i = 0; i < n; ++i) {
            mFingerX += step;
            Touch().setTpData(TPData{mFingerX, mFingerY, true});
            Touch().update();
            Frame();
        }
    }

    void Release(ISMarksman* box)
    {
        Touch().setTpData(TPData{mFingerX, mFingerY, false});
        Touch().update();
        Mouse(box->mBow, XM_MOUSE_UP, static_cast<float>(mFingerX), static_cast<float>(mFingerY));
    }

    // A shot at target t: pressed, pulled to the left over twelve frames,
    // drawn, released in state 6.
    void Shoot(ISMarksman* box, int t)
    {
        ASSERT_TRUE(Until(box, ISMarksman::MMS_Aim));
        Press(box, t);
        Pull(12, -3);
        ASSERT_TRUE(Until(box, ISMarksman::MMS_Drawn, 20));
        Release(box);
    }

    // The target showing the word.
    static int TargetOf(ISMarksman* box, const std::string& word)
    {
        for (int t = 0; t < ISMarksman::kTargetCount; ++t)
            if (Word(box, t) == word)
                return t;
        return -1;
    }

    static std::string Word(ISMarksman* box, int t)
    {
        auto* word = IStage::ISObjectCast<IStage::ISWordContainer>(box->mTargets[t].word);
        return word ? word->m_Text : "<none>";
    }

    static bool Visible(_XUIOBJ* element) { return XuiElementIsShown(element) != 0; }

    static std::string BowVisual(ISMarksman* box)
    {
        _XUIOBJ* visual = nullptr;
        XuiControlGetVisual(box->mBow, &visual);
        return visual ? Xui::XuiElementFromHandle(visual)->m_Id : "<none>";
    }

    int32_t mFingerX = 0;
    int32_t mFingerY = 0;
};

TEST_F(ISMarksmanTest, APullIsTenSamplesNeverMovingRightAndTwentyToTheLeft)
{
    ISMarksman* box = Open({{{"cat", "cot", "cut"}, "cat"}});
    ASSERT_NE(box, nullptr);
    struct Case {
        const char* what;
        std::vector<float> samples;
        bool pull;
    };
    const std::vector<Case> cases = {
        {"20 to the left", {100, 98, 96, 94, 92, 90, 88, 86, 84, 80}, true},
        {"19 to the left", {100, 98, 96, 94, 92, 90, 88, 86, 84, 81}, false},
        {"standing, then 20 at once", {100, 100, 100, 100, 100, 100, 100, 100, 100, 80}, true},
        {"one step to the right", {100, 98, 96, 94, 95, 90, 88, 86, 84, 70}, false},
        {"to the right", {80, 82, 84, 86, 88, 90, 92, 94, 96, 100}, false},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < ISMarksman::kPullSamples; ++i)
            box->mPullSamples[i] = c.samples[static_cast<size_t>(i)];
        box->mSampleCount = ISMarksman::kPullSamples;
        EXPECT_EQ(box->CheckDragBufferValid(), c.pull) << c.what;
        EXPECT_EQ(box->mSampleCount, 0) << c.what;
    }

    // The aim: value 100, 50, 0 for targets 0, 1, 2.
    struct Aim {
        int32_t value;
        int target;
    };
    for (const Aim& a : {Aim{100, 0}, Aim{50, 1}, Aim{0, 2}}) {
        XuiSliderSetValue(box->mBow, a.value);
        EXPECT_EQ(box->TranslateSliderRangeValue(), a.target) << a.value;
    }
    box->TransValueBackToSliderRange(2);
    int32_t value = -1;
    XuiSliderGetValue(box->mBow, &value);
    EXPECT_EQ(value, 0);
}

TEST_F(ISMarksmanTest, ARoundFromTheLevelIntroToTheFinish)
{
    ISMarksman* box = Open({{{"cat", "cot", "cut"}, "cat"}, {{"dog", "dig", "dug"}, "dig"}});
    ASSERT_NE(box, nullptr);

    // The level intro: the targets and the bow away, the first learning
    // sequence and the page's level part playing, the music on.
    EXPECT_EQ(box->GetCurrentState(), ISMarksman::MMS_LevelIntro);
    EXPECT_FALSE(Visible(box->mBow));
    EXPECT_FALSE(Visible(box->mTargets[0].figure));
    EXPECT_EQ(ISSnd_IsSequencePlaying(ISMarksman::MMS_LevelIntro), 1);
    EXPECT_NE(box->mMusicInstance, ISMarksman::kNoInstance);
    ASSERT_TRUE(Until(box, ISMarksman::MMS_Intro));
    EXPECT_EQ(box->mIntroPlayed, 1);
    EXPECT_TRUE(Visible(box->mBow));
    EXPECT_TRUE(Visible(box->mTargets[2].figure));
    // The words come with the end of the first figure's pop-up.
    ASSERT_TRUE(Until(box, ISMarksman::MMS_Ask));
    EXPECT_TRUE(Visible(box->mTargets[0].word));
    EXPECT_EQ(ISSnd_IsSequencePlaying(ISMarksman::MMS_Ask), 1);

    // Aimed, pressed and pulled: "Marksman_Bow_1" while aiming, the draw
    // of the aimed target, then "Marksman_Bow" in state 6, aimed there.
    const int right = TargetOf(box, "cat");
    ASSERT_GE(right, 0);
    ASSERT_TRUE(Until(box, ISMarksman::MMS_Aim));
    EXPECT_EQ(BowVisual(box), "Marksman_Bow_1");
    EXPECT_TRUE(XuiControlIsEnabled(box->mBow));
    Press(box, right);
    EXPECT_EQ(box->mDrawPhase, ISMarksman::DP_Pulling);
    // Ten samples, the pull recognised at the eleventh run, the draw at the
    // twelfth.
    Pull(11, -3);
    EXPECT_EQ(box->mDrawPhase, ISMarksman::DP_PullRecognised);
    Pull(1, -3);
    EXPECT_EQ(box->mDrawPhase, ISMarksman::DP_Drawing);
    EXPECT_EQ(box->mTarget, right);
    EXPECT_FALSE(XuiControlIsEnabled(box->mBow));
    ASSERT_TRUE(Until(box, ISMarksman::MMS_Drawn, 10));
    EXPECT_EQ(BowVisual(box), "Marksman_Bow");
    EXPECT_TRUE(XuiControlIsEnabled(box->mBow));
    EXPECT_EQ(box->TranslateSliderRangeValue(), right);

    // Let go: the shot, the ring's hit, the right answer on the figure.
    Release(box);
    EXPECT_EQ(box->GetCurrentState(), ISMarksman::MMS_Shoot);
    EXPECT_EQ(box->mShooting, 1);
    ASSERT_TRUE(Until(box, ISMarksman::MMS_Hit, 10));
    EXPECT_STREQ(ISAnim_GetCurrentPlayingAnimationName(box->mTargets[right].ring), "Hit");
    ASSERT_TRUE(Until(box, ISMarksman::MMS_RightAnswer, 10));
    EXPECT_STREQ(ISAnim_GetCurrentPlayingAnimationName(box->mTargets[right].figure), "CA");
    const int first = 0;
    EXPECT_TRUE((*mCurriculum->mCurQuestionList)[static_cast<size_t>(first)]->mCompleted ||
                (*mCurriculum->mCurQuestionList)[1]->mCompleted);

    // The next question: all three targets again, then a right shot ends
    // the round with the outro.
    ASSERT_TRUE(Until(box, ISMarksman::MMS_NextQuestion));
    ASSERT_TRUE(Until(box, ISMarksman::MMS_Ask));
    EXPECT_GE(TargetOf(box, "dig"), 0);
    Shoot(box, TargetOf(box, "dig"));
    ASSERT_TRUE(Until(box, ISMarksman::MMS_Outro));
    EXPECT_TRUE(mCurriculum->IsRoundFinished());
    EXPECT_EQ(ISSnd_IsSequencePlaying(ISMarksman::MMS_Outro), 1);
    EXPECT_FALSE(Visible(box->mTargets[1].word));
    ASSERT_TRUE(Until(box, ISMarksman::MMS_Finish));
    EXPECT_EQ(box->mMusicInstance, ISMarksman::kNoInstance);
    ASSERT_NE(Engine().getPendingState(), nullptr);
    EXPECT_EQ(Engine().getPendingState()->getId(), Tomora::ESS_Interacting);
}

TEST_F(ISMarksmanTest, ReleasesBeforeAndDuringTheDrawAndAtARemovedTarget)
{
    ISMarksman* box = Open({{{"cat", "cot", "cut"}, "cat"}, {{"dog", "dig", "dug"}, "dig"}},
                           LevelHeader{{}, {}, "", ""});
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(Until(box, ISMarksman::MMS_Aim));
    const int right = TargetOf(box, "cat");
    ASSERT_GE(right, 0);
    const int wrong = (right + 1) % 3;

    // Let go before the pull was recognised: the aim starts over at
    // target 1 with the aiming bow.
    Press(box, 2);
    Pull(5, -3);
    EXPECT_EQ(box->mSampleCount, 5);
    Release(box);
    EXPECT_EQ(box->GetCurrentState(), ISMarksman::MMS_Aim);
    EXPECT_EQ(box->mDrawPhase, ISMarksman::DP_Idle);
    EXPECT_EQ(box->mSampleCount, 0);
    EXPECT_EQ(box->mTarget, 1);
    EXPECT_EQ(BowVisual(box), "Marksman_Bow_1");
    // A finger that goes up without the bow's release also starts over.
    Press(box, 2);
    Pull(3, -3);
    Touch().setTpData(TPData{mFingerX, mFingerY, false});
    Touch().update();
    Frame();
    EXPECT_EQ(box->mDrawPhase, ISMarksman::DP_Idle);

    // A pull that moves right halfway is no pull: sampling starts over.
    Press(box, wrong);
    Pull(5, -3);
    Pull(1, 2);
    Pull(5, -3);
    EXPECT_EQ(box->mDrawPhase, ISMarksman::DP_Pulling);

    // Let go while drawing, aimed at a shown target: the shot follows the
    // draw's end without state 6.
    Pull(11, -3);
    ASSERT_EQ(box->mDrawPhase, ISMarksman::DP_Drawing);
    Release(box);
    EXPECT_TRUE(box->mShootOnDrawEnd);
    bool drawn = false;
    for (int i = 0; i < 10 && box->GetCurrentState() == ISMarksman::MMS_Aim; ++i) {
        Frame();
        drawn = drawn || box->GetCurrentState() == ISMarksman::MMS_Drawn;
    }
    EXPECT_FALSE(drawn);
    EXPECT_EQ(box->GetCurrentState(), ISMarksman::MMS_Shoot);
    EXPECT_EQ(box->mTarget, wrong);

    // Wrong: the figure shows it, then the missed target goes and the
    // prompt is asked again.
    ASSERT_TRUE(Until(box, ISMarksman::MMS_WrongAnswer, 20));
    EXPECT_EQ(box->mWrongCount, 1);
    EXPECT_STREQ(ISAnim_GetCurrentPlayingAnimationName(box->mTargets[wrong].figure), "WA");
    ASSERT_TRUE(Until(box, ISMarksman::MMS_Ask, 20));
    EXPECT_FALSE(Visible(box->mTargets[wrong].figure));
    EXPECT_FALSE(Visible(box->mTargets[wrong].word));
    EXPECT_TRUE(Visible(box->mTargets[right].figure));
    EXPECT_EQ(ISSnd_IsSequencePlaying(ISMarksman::MMS_Ask), 1);

    // Held on after the draw, then aimed at the removed target and let go:
    // back to aiming, nothing shot.
    ASSERT_TRUE(Until(box, ISMarksman::MMS_Aim));
    Press(box, right);
    Pull(12, -3);
    ASSERT_TRUE(Until(box, ISMarksman::MMS_Drawn, 20));
    XuiSliderSetValue(box->mBow, 100 - 50 * wrong);
    Release(box);
    EXPECT_EQ(box->GetCurrentState(), ISMarksman::MMS_Aim);
    EXPECT_EQ(box->mDrawPhase, ISMarksman::DP_Idle);
    EXPECT_EQ(box->mWrongCount, 1);
}

TEST_F(ISMarksmanTest, TheThirdWrongShotMovesOnAndAQuestionWithoutARightAnswerIsAlwaysWrong)
{
    // The first question has no right answer.
    ISMarksman* box = Open({{{"cat", "cot", "cut"}, "none"}, {{"dog", "dig", "dug"}, "dig"}},
                           LevelHeader{{}, {}, "", ""});
    ASSERT_NE(box, nullptr);
    const int question = mCurriculum->mCurQuestion;
    for (int shot = 1; shot <= 3; ++shot) {
        // Every target of the question once, each judged wrong.
        Shoot(box, shot - 1);
        ASSERT_TRUE(Until(box, ISMarksman::MMS_WrongAnswer, 20)) << shot;
        EXPECT_EQ(box->mWrongCount, shot == 3 ? 0 : shot) << shot;
        if (shot < 3) {
            ASSERT_TRUE(Until(box, ISMarksman::MMS_Ask, 20)) << shot;
        }
    }
    // The other question with all three targets back.
    ASSERT_TRUE(Until(box, ISMarksman::MMS_NextQuestion, 20));
    EXPECT_NE(mCurriculum->mCurQuestion, question);
    EXPECT_EQ((*mCurriculum->mCurQuestionList)[static_cast<size_t>(question)]->mAnswerState, Tomora::EAS_Wrong);
    ASSERT_TRUE(Until(box, ISMarksman::MMS_Ask, 20));
    for (int t = 0; t < 3; ++t) {
        EXPECT_TRUE(Visible(box->mTargets[t].figure)) << t;
        EXPECT_TRUE(Visible(box->mTargets[t].word)) << t;
    }
    EXPECT_GE(TargetOf(box, "dig"), 0);
}

TEST_F(ISMarksmanTest, EndedInTheLevelIntroPlaysTheIntroOnce)
{
    ISMarksman* box = Open({{{"cat", "cot", "cut"}, "cat"}, {{"dog", "dig", "dug"}, "dig"}});
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->GetCurrentState(), ISMarksman::MMS_LevelIntro);
    // What the activity state's termination does in state 1.
    box->SetCurrentState(ISMarksman::MMS_Intro, false);
    EXPECT_EQ(ISSnd_IsSequencePlaying(ISMarksman::MMS_LevelIntro), 0);
    EXPECT_EQ(ISSnd_IsSequencePlaying(ISMarksman::MMS_Intro), 1);
    EXPECT_EQ(box->mIntroPlayed, 1);
    ASSERT_TRUE(Until(box, ISMarksman::MMS_Aim));
    // Entered again (forced), the intro stays silent.
    box->SetCurrentState(ISMarksman::MMS_Intro, true);
    EXPECT_EQ(ISSnd_IsSequencePlaying(ISMarksman::MMS_Intro), 0);
    ASSERT_TRUE(Until(box, ISMarksman::MMS_Ask, 20));

    // A replay: the sequence stops; from state 3 on the question comes
    // again with its targets.
    box->PushDownLite();
    EXPECT_EQ(box->mSeqInstance, ISMarksman::kNoInstance);
    box->SetCurrentState(ISMarksman::MMS_NextQuestion, false);
    ASSERT_TRUE(Until(box, ISMarksman::MMS_Aim, 40));

    // Ended elsewhere: no outro, finished at once.
    box->SetCurrentState(ISMarksman::MMS_Finish, false);
    EXPECT_EQ(box->mMusicInstance, ISMarksman::kNoInstance);
    ASSERT_NE(Engine().getPendingState(), nullptr);
    EXPECT_EQ(Engine().getPendingState()->getId(), Tomora::ESS_Interacting);
}

TEST_F(ISMarksmanTest, MissingPartsDoNotStallThePopup)
{
    // A page without level parts: state 1 ends once both learning
    // sequences have played.
    Show(IStage::NavID_Book, "Bare.xui");
    ISMarksman* box = Open({{{"cat", "cot", "cut"}, "cat"}});
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetCurrentState(), ISMarksman::MMS_LevelIntro);
    Frames(5);
    EXPECT_EQ(box->mHeaderSeqIndex, 2);
    ASSERT_TRUE(Until(box, ISMarksman::MMS_Intro, 20));
    Close();

    // Music that is no cue, an empty prompt and a bow without its visual:
    // traced, and the popup goes on to aiming.
    LevelHeader header;
    header.learning = {};
    header.intro = {};
    header.music = "NoSuchMusic";
    const std::string out = tomoratest::tracesOf([&] {
        box = Open({{{"cat", "cot", "cut"}, "cat", ""}}, header,
                   {"<Id>Marksman_Bow_1</Id>", "<Id>Marksman_Bow_Old</Id>"});
    });
    ASSERT_NE(box, nullptr);
    EXPECT_NE(out.find("Marksman: Play Music Failed: NoSuchMusic!"), std::string::npos) << out;
    EXPECT_NE(out.find("the bow has no frame \"EndShoot1\""), std::string::npos) << out;
    ASSERT_TRUE(Until(box, ISMarksman::MMS_Aim, 40));
    const std::string played = tomoratest::tracesOf([&] { box->ResetBow(1); });
    EXPECT_NE(played.find("Play timeline failed"), std::string::npos) << played;
    // Its draw cannot play and never ends: the popup waits in the draw.
    Press(box, 1);
    const std::string drawing = tomoratest::tracesOf([&] { Pull(12, -3); });
    EXPECT_NE(drawing.find("Play timeline failed"), std::string::npos) << drawing;
    Frames(10);
    EXPECT_EQ(box->GetCurrentState(), ISMarksman::MMS_Aim);
    EXPECT_EQ(box->mDrawPhase, ISMarksman::DP_Drawing);
    Release(box);

    // Taken away without its close call while its sequence and music play:
    // neither reports to it again.
    Close();
    box = Open({{{"cat", "cot", "cut"}, "cat"}});
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(ISSnd_IsSequencePlaying(ISMarksman::MMS_LevelIntro), 1);
    _XUIOBJ* outer = XuiGetOuter(box->m_hObj);
    XuiElementUnlink(outer);
    XuiDestroyObject(outer);
    EXPECT_EQ(ISSnd_IsSequencePlaying(ISMarksman::MMS_LevelIntro), 0);
    Frames(20);

    // Closed by its activity state: the book menu back, the popup gone.
    box = Open({{{"cat", "cot", "cut"}, "cat"}});
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(ISSnd_IsSequencePlaying(ISMarksman::MMS_LevelIntro), 1);
    EXPECT_EQ(0, ISUI_CloseMarksman());
    EXPECT_EQ(ISSnd_IsSequencePlaying(ISMarksman::MMS_LevelIntro), 0);
    Frames(20);
    EXPECT_EQ(Xui::XuiFindChild(ISCore_CurrentScene(IStage::NavID_PopUp_Aux), "Marksman", nullptr), nullptr);
}

}  // namespace
