// The drag-and-drop popup on a running stage, opened as its activity state
// opens it (its skin beside the curriculum), over a page with level parts,
// with curricula written for each case and silent cues of package 4 that end
// on the clock: its walk from the level intro to the finish, the cart moved
// by keys and by a drag and snapped to the word homes, right and wrong
// catches with their retries, and what it does with missing parts, when it
// is ended early, closed or destroyed.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BaseFramework/AppGameManager.h"
#include "DataBase/Curriculum/CurriculaFactory.h"
#include "DataBase/Curriculum/Curricular_DragAndDrop.h"
#include "GEBase/Rflx.h"
#include "GESound/GESoundSystem.h"
#include "IStage/ISCore.h"
#include "IStage/ISDialog.h"
#include "IStage/ISDragAndDrop.h"
#include "IStage/ISDragAndDropContainer.h"
#include "IStage/ISObjectCast.h"
#include "IStage/ISSndSequencer.h"
#include "ActivityPopupTestSupport.h"
#include "StageScreenSupport.h"
#include "Tomora/QzEngine.h"
#include "Tomora/TomoraTestSupport.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XuiTimeline.h"

namespace {

using IStage::ISDragAndDrop;
typedef ISDragAndDrop::State State;

// A question: its sentence and its words, right ones first.
struct DragQ {
    const char* cart;
    std::vector<const char*> right;
    std::vector<const char*> wrong;
    const char* prompt = "Prompt";
};

using stagetest::LevelHeader;

std::string DragCurriculumText(const std::vector<DragQ>& questions, const LevelHeader& header)
{
    std::string text;
    int id = 0;
    for (const DragQ& q : questions) {
        text += "<Question ID=\"" + std::to_string(id++) + "\" CartText=\"" + q.cart + "\">";
        if (*q.prompt)
            text += std::string("<Prompt><Sequence>") + q.prompt + "</Sequence></Prompt>";
        text += "<AnswerList>";
        for (const char* w : q.right)
            text += std::string("<Answer Type=\"eAT_CA\" Text=\"") + w + "\"><Sequence>Right</Sequence></Answer>";
        for (const char* w : q.wrong)
            text += std::string("<Answer Type=\"eAT_WA\" Text=\"") + w + "\"><Sequence>Wrong</Sequence></Answer>";
        text += "</AnswerList></Question>";
    }
    return stagetest::LevelCurriculumText(header, text);
}

class ISDragAndDropTest : public stagetest::ActivityPopupStage {
protected:
    const char* Group() const override { return "ISDragAndDrop"; }
    void PrepareFolder() override { stagetest::CopyFixture("DragAndDrop"); }

    // The popup over a curriculum of the questions, its skin beside it.
    ISDragAndDrop* Open(const std::vector<DragQ>& questions, const LevelHeader& header = LevelHeader(),
                        std::pair<std::string, std::string> skinEdit = {})
    {
        return OpenActivity<ISDragAndDrop>("eAT_DragAndDrop", DragCurriculumText(questions, header),
                                           "DragAndDrop_Skin.xui", &ISUI_ShowDragAndDrop, "DragAndDrop", skinEdit);
    }

    static XUIVector At(_XUIOBJ* element)
    {
        XUIVector position = {0.0f, 0.0f, 0.0f};
        XuiElementGetPosition(element, &position);
        return position;
    }

    static void Key(ISDragAndDrop* box, uint32_t code)
    {
        XUIMessageInput input = {code, code & 0xFF, 0, 0};
        XuiSendMessageData(XuiGetOuter(box->m_hObj), XM_KEY_DOWN, &input, sizeof(input));
        XuiSendMessageData(XuiGetOuter(box->m_hObj), XM_KEY_UP, &input, sizeof(input));
    }

    static void Mouse(ISDragAndDrop* box, uint32_t id, float x, float y)
    {
        XUIMessageMouse mouse = {};
        mouse.x = x;
        mouse.y = y;
        XuiSendMessageData(XuiGetOuter(box->m_hObj), id, &mouse, sizeof(mouse));
    }

    static std::string Shown(_XUIOBJ* text)
    {
        auto* container = IStage::ISObjectCast<IStage::ISDragAndDropContainer>(text);
        return container ? container->m_strSentence : "<none>";
    }

    static bool Visible(_XUIOBJ* element) { return Xui::XuiElementFromHandle(element)->m_bShowState != 0; }

};

TEST_F(ISDragAndDropTest, ARoundFromTheLevelIntroToTheFinish)
{
    // Every word of the first sentence is right, none of the second's but
    // one: the judgement does not hang on the shuffle.
    ISDragAndDrop* box = Open({{"c#t", {"a", "e", "i"}, {}}, {"b#g", {"a"}, {"o", "u"}}});
    ASSERT_NE(box, nullptr);
    _XUIOBJ* outer = XuiGetOuter(box->m_hObj);

    // The level intro: hidden, the first learning sequence and the page's
    // level part playing, the music on.
    EXPECT_EQ(box->GetCurrentState(), ISDragAndDrop::DDS_LevelIntro);
    EXPECT_FALSE(Visible(outer));
    EXPECT_EQ(ISSnd_IsSequencePlaying(ISDragAndDrop::DDS_LevelIntro), 1);
    EXPECT_NE(box->mMusicInstance, ISDragAndDrop::kNoInstance);
    const unsigned firstMusic = box->mMusicInstance;
    ASSERT_TRUE(Until(box, ISDragAndDrop::DDS_Falling));
    EXPECT_TRUE(Visible(outer));
    // The music started again when it ended.
    EXPECT_NE(box->mMusicInstance, firstMusic);
    EXPECT_NE(box->mMusicInstance, ISDragAndDrop::kNoInstance);

    // The bound question: the sentence on the cart, the words on the drops;
    // drop text 3 reaches the cart line in 5 s.
    EXPECT_EQ(Shown(box->mCart), "c#t");
    EXPECT_EQ(Shown(box->mDropTexts[0]).size() + Shown(box->mDropTexts[1]).size() + Shown(box->mDropTexts[2]).size(),
              3u);
    EXPECT_FLOAT_EQ(box->mFallSpeed, (200.0f - 20.0f) / 5.0f);
    EXPECT_EQ(box->mDropSlots[1].x, 210.0f);
    EXPECT_EQ(box->mDropSlots[1].y, 200.0f);

    // Untouched: the middle word drops into the cart and flies with it to
    // the middle of the screen, its blank under the target.
    ASSERT_TRUE(Until(box, ISDragAndDrop::DDS_Judge));
    EXPECT_EQ(box->mCaughtAnswer, 1);
    EXPECT_EQ(box->mFallSpeed, 500.0f);
    ASSERT_TRUE(Until(box, ISDragAndDrop::DDS_RightAnswer));
    const float anchor = IStage::ISObjectCast<IStage::ISDragAndDropContainer>(box->mCart)->m_Anchor.x;
    EXPECT_NEAR(At(box->mDropTexts[1]).x, 240.0f - anchor, 0.5f);
    EXPECT_NEAR(At(box->mDropTexts[1]).y, 136.0f - 50.0f, 0.5f);
    EXPECT_TRUE(Visible(box->mCA));
    EXPECT_FALSE(Visible(box->mWA));
    // "CA" sits over the cart's text from its blank on: 2 characters.
    EXPECT_NEAR(At(box->mCA).x, At(box->mCart).x + (40.0f * 2 - 60.0f) * 0.5f, 0.01f);
    const int first = mCurriculum->mCurQuestion;
    EXPECT_TRUE((*mCurriculum->mCurQuestionList)[first]->mCompleted);

    // The next question; the cart back home; keys step it, no wrap.
    ASSERT_TRUE(Until(box, ISDragAndDrop::DDS_Falling));
    EXPECT_FALSE(Visible(box->mCA));
    EXPECT_EQ(Shown(box->mCart), "b#g");
    EXPECT_EQ(At(box->mCart).x, 210.0f);
    struct Step {
        uint32_t key;
        float x;
    };
    // The right and left buttons give 4 and 3; up and down, 1 and 2, step
    // right and left too.
    for (const Step& step : {Step{2, 80.0f}, Step{3, 80.0f}, Step{4, 210.0f}, Step{1, 340.0f}, Step{4, 340.0f},
                             Step{3, 210.0f}, Step{2, 80.0f}, Step{1, 210.0f}}) {
        Key(box, step.key);
        EXPECT_EQ(At(box->mCart).x, step.x) << step.key;
    }
    // To the right word: caught, judged right, the round is over.
    int slot = 0;
    for (const WordWrapper& w : box->mAnswers) {
        if (w.mWord == "a")
            break;
        ++slot;
    }
    ASSERT_LT(slot, 3);
    for (int i = 1; i < slot; ++i)
        Key(box, 1);
    if (slot == 0)
        Key(box, 2);
    EXPECT_EQ(At(box->mCart).x, box->mDropSlots[slot].x);
    ASSERT_TRUE(Until(box, ISDragAndDrop::DDS_Judge));
    EXPECT_EQ(box->mCaughtAnswer, slot);
    ASSERT_TRUE(Until(box, ISDragAndDrop::DDS_Outro));
    EXPECT_TRUE(mCurriculum->IsRoundFinished());
    EXPECT_EQ(ISSnd_IsSequencePlaying(ISDragAndDrop::DDS_Outro), 1);
    EXPECT_EQ(box->mMusicInstance, ISDragAndDrop::kNoInstance);
    ASSERT_TRUE(Until(box, ISDragAndDrop::DDS_Finish));
    ASSERT_NE(Engine().getPendingState(), nullptr);
    EXPECT_EQ(Engine().getPendingState()->getId(), Tomora::ESS_Interacting);
}

TEST_F(ISDragAndDropTest, WrongCatchesRetryTwiceThenTheNextQuestion)
{
    ISDragAndDrop* box = Open({{"c#t", {}, {"o", "u", "e"}}, {"b#g", {"a", "i", "u"}, {}}},
                              LevelHeader{{}, {}, "", ""});
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(Until(box, ISDragAndDrop::DDS_Falling));
    const int question = mCurriculum->mCurQuestion;
    std::vector<std::string> order;
    for (const WordWrapper& w : box->mAnswers)
        order.push_back(w.mWord);

    // Dragged past the right edge and released: it stops at the edge and
    // snaps to the right home.
    const XUIVector cart = At(box->mCart);
    Mouse(box, XM_MOUSE_DOWN, cart.x + 1.0f, cart.y + 1.0f);
    EXPECT_EQ(box->mDragging, 1);
    for (float x = cart.x + 41.0f; x < 520.0f; x += 40.0f)
        Mouse(box, XM_MOUSE_MOVE, x, cart.y + 1.0f);
    const float width = Xui::XuiElementFromHandle(box->mCart)->m_Width;
    EXPECT_LE(At(box->mCart).x + width, 480.0f);
    EXPECT_GT(At(box->mCart).x, 340.0f);
    Mouse(box, XM_MOUSE_UP, 470.0f, cart.y + 1.0f);
    EXPECT_EQ(box->mDragging, 0);
    EXPECT_EQ(At(box->mCart).x, 340.0f);

    // Wrong: "WA" at the cart, then the caught word's retry frames, and the
    // same sentence with the same words again.
    ASSERT_TRUE(Until(box, ISDragAndDrop::DDS_WrongAnswer));
    EXPECT_EQ(box->mCaughtAnswer, 2);
    EXPECT_EQ(box->mWrongCount, 1);
    EXPECT_TRUE(Visible(box->mWA));
    ASSERT_TRUE(Until(box, ISDragAndDrop::DDS_Retry));
    int32_t from = 0;
    ASSERT_EQ(XUI_S_OK, XuiElementFindNamedFrame(XuiGetOuter(box->m_hObj), "RefreshText3", &from));
    XUITimeline* timeline = nullptr;
    ASSERT_EQ(XUI_S_OK, XuiElementGetTimeline(XuiGetOuter(box->m_hObj), &timeline));
    EXPECT_GE(XuiTimeToFrame(timeline->nTime), from);
    ASSERT_TRUE(Until(box, ISDragAndDrop::DDS_Falling));
    EXPECT_EQ(mCurriculum->mCurQuestion, question);
    std::vector<std::string> again;
    for (const WordWrapper& w : box->mAnswers)
        again.push_back(w.mWord);
    EXPECT_EQ(again, order);
    // The words are back at their homes.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(At(box->mDropTexts[i]).y, 20.0f) << i;

    // Second and third wrong: then the other question, counted afresh.
    ASSERT_TRUE(Until(box, ISDragAndDrop::DDS_Retry));
    EXPECT_EQ(box->mWrongCount, 2);
    ASSERT_TRUE(Until(box, ISDragAndDrop::DDS_WrongAnswer));
    EXPECT_EQ(box->mWrongCount, 3);
    ASSERT_TRUE(Until(box, ISDragAndDrop::DDS_NextQuestion));
    EXPECT_NE(mCurriculum->mCurQuestion, question);
    EXPECT_EQ(box->mWrongCount, 0);
    EXPECT_EQ(Shown(box->mCart), "b#g");
    EXPECT_EQ((*mCurriculum->mCurQuestionList)[question]->mAnswerState, Tomora::EAS_Wrong);
}

TEST_F(ISDragAndDropTest, TheCartSnapsToTheNearerHomeAndATieGoesRight)
{
    ISDragAndDrop* box = Open({{"c#t", {"a", "e", "i"}, {}}}, LevelHeader{{}, {}, "", ""});
    ASSERT_NE(box, nullptr);
    struct Case {
        float x, snapped;
    };
    for (const Case& c : {Case{0.0f, 80.0f}, Case{144.9f, 80.0f}, Case{145.0f, 210.0f}, Case{209.5f, 210.0f},
                          Case{210.0f, 210.0f}, Case{275.0f, 340.0f}, Case{274.0f, 210.0f}, Case{470.0f, 340.0f}}) {
        XUIVector at = At(box->mCart);
        at.x = c.x;
        XuiElementSetPosition(box->mCart, &at);
        box->AdjustCartPosition();
        EXPECT_EQ(At(box->mCart).x, c.snapped) << c.x;
    }
}

TEST_F(ISDragAndDropTest, AWordThatMissesTheCartIsJudgedWrong)
{
    // The first word stands half a pixel off its stop: a cart snapped there
    // catches nothing.
    ISDragAndDrop* box = Open({{"c#t", {"a", "e", "i"}, {}}, {"b#g", {"a"}, {"o"}}}, LevelHeader{{}, {}, "", ""},
                              {"<Position>80,20,0</Position>", "<Position>80.5,20,0</Position>"});
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(Until(box, ISDragAndDrop::DDS_Falling));
    Key(box, 2);
    EXPECT_EQ(At(box->mCart).x, 80.0f);
    ASSERT_TRUE(Until(box, ISDragAndDrop::DDS_Judge));
    EXPECT_EQ(box->mCaughtAnswer, -1);
    ASSERT_TRUE(Until(box, ISDragAndDrop::DDS_WrongAnswer));
    EXPECT_EQ(box->mWrongCount, 1);
    // No word to retry: the question is asked again.
    ASSERT_TRUE(Until(box, ISDragAndDrop::DDS_Falling));
}

TEST_F(ISDragAndDropTest, MissingPartsDoNotStallThePopup)
{
    // A page without level parts: state 1 ends once both learning
    // sequences have played.
    Show(IStage::NavID_Book, "Bare.xui");
    ISDragAndDrop* box = Open({{"c#t", {"a"}, {"o", "u"}}});
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetCurrentState(), ISDragAndDrop::DDS_LevelIntro);
    Frames(5);
    EXPECT_EQ(box->GetCurrentState(), ISDragAndDrop::DDS_LevelIntro);
    EXPECT_EQ(box->mHeaderSeqIndex, 2);
    ASSERT_TRUE(Until(box, ISDragAndDrop::DDS_Intro, 20));
    Close();

    // Fewer than three words: named in a trace, the last word repeats;
    // music that is no cue is named and the activity goes on; a skin
    // without the question's frames asks at once.
    LevelHeader header;
    header.learning = {};
    header.intro = {};
    header.music = "NoSuchMusic";
    const std::string out = tomoratest::tracesOf([&] {
        box = Open({{"c#t", {"a"}, {"o"}, ""}}, header, {"<Name>StartQuestion</Name>", "<Name>Start</Name>"});
    });
    ASSERT_NE(box, nullptr);
    EXPECT_NE(out.find("Drag And Drop Miss Answer List for Level 1, Question c#t"), std::string::npos) << out;
    EXPECT_NE(out.find("DragAndDrop: Play Music Failed: NoSuchMusic!"), std::string::npos) << out;
    EXPECT_EQ(box->GetCurrentState(), ISDragAndDrop::DDS_Falling);
    EXPECT_EQ(Shown(box->mDropTexts[2]), Shown(box->mDropTexts[1]));
    EXPECT_NE(Shown(box->mDropTexts[0]), Shown(box->mDropTexts[1]));
}

TEST_F(ISDragAndDropTest, EndedEarlyClosedOrDestroyed)
{
    ISDragAndDrop* box = Open({{"c#t", {"a"}, {"o", "u"}}, {"b#g", {"a"}, {"o", "u"}}});
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(Until(box, ISDragAndDrop::DDS_Falling));
    // Ended with the round unfinished: no outro, finished at once.
    EXPECT_EQ(Engine().getPendingState(), nullptr);
    box->SetCurrentState(ISDragAndDrop::DDS_Outro);
    EXPECT_EQ(box->GetCurrentState(), ISDragAndDrop::DDS_Finish);
    EXPECT_EQ(ISSnd_IsSequencePlaying(ISDragAndDrop::DDS_Outro), 0);
    EXPECT_EQ(box->mMusicInstance, ISDragAndDrop::kNoInstance);
    ASSERT_NE(Engine().getPendingState(), nullptr);
    EXPECT_EQ(Engine().getPendingState()->getId(), Tomora::ESS_Interacting);
    Close();

    // Closed by its activity state while the learning sequence plays.
    box = Open({{"c#t", {"a"}, {"o", "u"}}});
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(ISSnd_IsSequencePlaying(ISDragAndDrop::DDS_LevelIntro), 1);
    EXPECT_EQ(0, ISUI_CloseDragAndDrop());
    EXPECT_EQ(box->GetCurrentState(), ISDragAndDrop::DDS_Finish);
    EXPECT_EQ(ISSnd_IsSequencePlaying(ISDragAndDrop::DDS_LevelIntro), 0);
    EXPECT_EQ(box->mMusicInstance, ISDragAndDrop::kNoInstance);
    Frames(20);
    EXPECT_EQ(Xui::XuiFindChild(ISCore_CurrentScene(IStage::NavID_PopUp_Aux), "DragAndDrop", nullptr), nullptr);

    // Taken away without its close call while its sequence and music play:
    // neither reports to it again.
    box = Open({{"c#t", {"a"}, {"o", "u"}}});
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(ISSnd_IsSequencePlaying(ISDragAndDrop::DDS_LevelIntro), 1);
    _XUIOBJ* outer = XuiGetOuter(box->m_hObj);
    XuiElementUnlink(outer);
    XuiDestroyObject(outer);
    EXPECT_EQ(ISSnd_IsSequencePlaying(ISDragAndDrop::DDS_LevelIntro), 0);
    Frames(20);
}

}  // namespace
