// The drag-word mode of the story text: answers marked in a sentence with a
// blank before each, the shake that drops them in a centred row below the
// box, the return animation, drops into the answer frames and the check.
// No shake-and-drag activity runs here: the sequences the words ask for name
// no sequence, and a trace names each key.
#include <algorithm>
#include <string>
#include <vector>

#include "ConfigSystem/ConfigTestFiles.h"
#include "DataBase/Curriculum/Curricular_ShakeAndDrag.h"
#include "IStage/ISStageContext.h"
#include "StoryTextTestSupport.h"
#include "Tomora/TomoraTestSupport.h"
#include "xui/Core/XuiMessage.h"
#include "xui/Core/XuiTimer.h"

namespace {

using IStage::DragTextInfo;
using IStage::ISActiveText;
using IStage::ISMediaText;
using tomoratest::tracesOf;

const int kOffsetY = 20;

class ISMediaTextDragTest : public stagetest::StoryTextTest {
protected:
    void SetUp() override
    {
        StoryTextTest::SetUp();
        if (HasFatalFailure())
            return;
        loadConfigText("ISMediaTextDrag",
                       "<?xml version=\"1.0\"?><config><node name=\"Root\" nodeType=\"childNode\">"
                       "<group nodeType=\"nodeProperty\"><p name=\"StartBook\" type=\"string\" value=\"Sample\"/>"
                       "</group></node><node name=\"Book\" nodeType=\"childNode\"><node name=\"Sample\" "
                       "nodeType=\"childNode\"><group nodeType=\"nodeProperty\"><p name=\"ShakeAndDragOffSetY\" "
                       "type=\"int\" value=\"" + std::to_string(kOffsetY) + "\"/></group></node></node></config>");
        ASSERT_STREQ("Sample", ISCore_GetBookName());
    }

    void TearDown() override
    {
        StoryTextTest::TearDown();
        gConfigFile.unload();
    }

    // A laid-out sentence of the word look, 400 x 40, with its answers.
    ISMediaText* Sentence(const std::string& text, const std::vector<ShakeAndDrag_DragWord>& words)
    {
        ISMediaText* sentence = MakeText("WordLook", kWidth, kHeight);
        if (!sentence)
            return nullptr;
        sentence->ReflushContent(text);
        sentence->SetDragIndex(words);
        sentence->ReflushPosition(0);
        return sentence;
    }

    static ShakeAndDrag_DragWord Drag(const char* word, int index)
    {
        ShakeAndDrag_DragWord drag;
        drag.mWord = word;
        drag.mIndex = index;
        return drag;
    }

    static void Tick(ISMediaText* text)
    {
        XUIMessageTimer timer = {ISMediaText::kDragTimer};
        XuiSendMessageData(XuiGetOuter(text->m_hObj), XM_TIMER, &timer, sizeof(timer));
    }

    // The drop of word at a point of the story text's space.
    static std::string Drop(ISActiveText* word, float x, float y)
    {
        return tracesOf([&] { word->DealDragActiveText(tMath::tVector<float, 2>(x, y)); });
    }

    static float MiddleX(const DragTextInfo& info) { return (info.frame[0] + info.frame[2]) * 0.5f; }
    static float MiddleY(const DragTextInfo& info) { return (info.frame[1] + info.frame[3]) * 0.5f; }

    static constexpr float kWidth = 400.0f;
    static constexpr float kHeight = 40.0f;
};

TEST_F(ISMediaTextDragTest, OnlyTheGivenOccurrenceOfALowerCaseWordBecomesAnAnswerWithABlankBeforeIt)
{
    const std::string longWord(70, 'x');
    ISMediaText* text = Sentence("The cat saw the Cat. " + longWord,
                                 {Drag("cat", 2), Drag("the", 1), Drag("Cat", 1), Drag(longWord.c_str(), 1)});
    ASSERT_NE(nullptr, text);
    std::vector<std::string> tokens;
    for (ISActiveText* word : text->m_Words) {
        if ((word->m_Word.flags & Word::kNotNarrated) && !(word->m_Word.flags & Word::kPlaceholder))
            continue;
        std::string shown = word->m_Word.flags & Word::kPlaceholder ? "_" : word->m_Word.text;
        if (word->m_Word.flags & Word::kDragged)
            shown = "[" + shown + "]";
        tokens.push_back(shown);
    }
    // "Cat" matches "cat" as its second occurrence; a drag word in upper
    // case and one over 63 characters match nothing.
    EXPECT_EQ(tokens, (std::vector<std::string>{"_", "[The]", "cat", "saw", "the", "_", "[Cat]", longWord}));
    // The answers are drawn last; one answer frame each, in layout order,
    // empty until the shake.
    ASSERT_EQ(2u, text->m_DragIndices.size());
    ASSERT_EQ(2u, text->m_DragInfos.size());
    for (size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(text->m_Words[size_t(text->m_DragIndices[k])], text->m_DragInfos[k].word);
        EXPECT_EQ(nullptr, text->m_DragInfos[k].occupant);
    }
    EXPECT_EQ("The", text->m_DragInfos[0].word->m_Word.text);
    EXPECT_EQ("Cat", text->m_DragInfos[1].word->m_Word.text);
    EXPECT_EQ(0, text->IsAllRectangleFull());
    // Without answers there is nothing to fill.
    ISMediaText* plain = Sentence("No answers here.", {Drag("cat", 1)});
    ASSERT_NE(nullptr, plain);
    EXPECT_TRUE(plain->m_DragInfos.empty());
    EXPECT_EQ(1, plain->IsAllRectangleFull());
}

TEST_F(ISMediaTextDragTest, AShakeDropsThreeWordsInOneCentredRowBelowTheBoxAndTheyReturnIn300ms)
{
    ISMediaText* text = Sentence("I see a cat and a dog.", {Drag("see", 1), Drag("cat", 1), Drag("dog", 1)});
    ASSERT_NE(nullptr, text);
    ASSERT_EQ(3u, text->m_DragInfos.size());
    for (DragTextInfo& info : text->m_DragInfos)
        info.occupant = info.word;
    const std::string dropped = tracesOf([&] { text->DropText(); });

    std::vector<DragTextInfo> row = text->m_DragInfos;
    std::sort(row.begin(), row.end(), [](const DragTextInfo& a, const DragTextInfo& b) { return a.home[0] < b.home[0]; });
    int total = 0;
    for (const DragTextInfo& info : row)
        total += FTF_GetStringWidth(text->m_pFont, info.word->m_Word.text.c_str()) + 10;
    EXPECT_FLOAT_EQ(float(int((kWidth - float(total)) * 0.5f)), row[0].home[0]);
    for (size_t k = 0; k < row.size(); ++k) {
        EXPECT_FLOAT_EQ(kHeight + float(kOffsetY), row[k].home[1]) << k;
        if (k > 0) {
            EXPECT_FLOAT_EQ(row[k - 1].home[2] + 10.0f, row[k].home[0]) << k;
        }
    }
    for (const DragTextInfo& info : text->m_DragInfos) {
        EXPECT_EQ(nullptr, info.occupant);
        EXPECT_TRUE(info.word->m_Word.flags & Word::kDragged);
        EXPECT_TRUE(std::equal(info.frame, info.frame + 4, info.current));
    }

    // The look has no "Shake": the return starts at once. It first pulls
    // away from home, then reaches it at 300 ms, not before.
    const DragTextInfo& first = text->m_DragInfos[0];
    const float start = Position(first.word).y;
    Tick(text);
    EXPECT_LT(Position(first.word).y, start);
    std::string prompt;
    for (int t = 20; t < 300; t += 10)
        prompt += tracesOf([&] { Tick(text); });
    EXPECT_GT(std::fabs(Position(first.word).y - first.home[1]), 1.0f);
    prompt += tracesOf([&] { Tick(text); });
    EXPECT_EQ(300, text->m_nDragAnimTime);
    for (const DragTextInfo& info : text->m_DragInfos) {
        EXPECT_FLOAT_EQ(info.home[0], Position(info.word).x);
        EXPECT_FLOAT_EQ(info.home[1], Position(info.word).y);
    }
    // The animation's timer is gone.
    EXPECT_TRUE(XUI_FAILED(XuiKillTimer(text->m_hObj, ISMediaText::kDragTimer)));
}

TEST_F(ISMediaTextDragTest, DropsFillSwapOrGoHomeAndTheFramesFillUp)
{
    ISMediaText* text = Sentence("A cat and a dog.", {Drag("cat", 1), Drag("dog", 1)});
    ASSERT_NE(nullptr, text);
    ASSERT_EQ(2u, text->m_DragInfos.size());
    tracesOf([&] { text->DropText(); });
    EXPECT_EQ(0, text->IsAllRectangleFull());
    DragTextInfo* catFrame = nullptr;
    DragTextInfo* dogFrame = nullptr;
    for (DragTextInfo& info : text->m_DragInfos)
        (info.word->m_Word.text == "cat" ? catFrame : dogFrame) = &info;
    ASSERT_TRUE(catFrame && dogFrame);
    ISActiveText* cat = catFrame->word;
    ISActiveText* dog = dogFrame->word;

    // Outside every frame: home.
    Drop(cat, -50, -50);
    EXPECT_FLOAT_EQ(catFrame->home[0], Position(cat).x);
    EXPECT_FLOAT_EQ(catFrame->home[1], Position(cat).y);

    // Into an empty frame: held, centred, and its word's sequence asked for.
    std::string out = Drop(dog, MiddleX(*catFrame), MiddleY(*catFrame));
    EXPECT_EQ(dog, catFrame->occupant);
    EXPECT_FLOAT_EQ(catFrame->frame[1] + 20.0f, Position(dog).y);
    EXPECT_NE(std::string::npos, out.find("\"Word_dog\"")) << out;
    EXPECT_TRUE(std::equal(catFrame->frame, catFrame->frame + 4, dogFrame->current));

    // Onto a frame held by a draggable word: they swap, the held one goes home.
    out = Drop(cat, MiddleX(*catFrame), MiddleY(*catFrame));
    EXPECT_EQ(cat, catFrame->occupant);
    EXPECT_FLOAT_EQ(dogFrame->home[0], Position(dog).x);
    EXPECT_FLOAT_EQ(dogFrame->home[1], Position(dog).y);
    EXPECT_NE(std::string::npos, out.find("\"Word_\"")) << out;

    Drop(dog, MiddleX(*dogFrame), MiddleY(*dogFrame));
    EXPECT_EQ(1, text->IsAllRectangleFull());

    // A right answer locks: a word dropped onto it goes home.
    out = tracesOf([&] { text->CheckAnswer(); });
    EXPECT_EQ(1, text->m_bAllRight);
    EXPECT_NE(std::string::npos, out.find("\"Confirm\"")) << out;
    EXPECT_NE(std::string::npos, out.find("\"CA\"")) << out;
    EXPECT_FALSE(cat->m_Word.flags & Word::kDragged);
    // The marked words are drawn one by one; all right, they stay so.
    EXPECT_EQ(FTF_RENDER_MODE_SELF, text->m_nRenderMode);
    Drop(dog, MiddleX(*catFrame), MiddleY(*catFrame));
    EXPECT_EQ(cat, catFrame->occupant);
    EXPECT_FLOAT_EQ(dogFrame->home[1], Position(dog).y);
}

TEST_F(ISMediaTextDragTest, ACheckWithNothingRightEmptiesTheFramesAndAnEmptyFrameIsWrong)
{
    ISMediaText* text = Sentence("A cat and a dog.", {Drag("cat", 1), Drag("dog", 1)});
    ASSERT_NE(nullptr, text);
    ASSERT_EQ(2u, text->m_DragInfos.size());
    tracesOf([&] { text->DropText(); });
    DragTextInfo& first = text->m_DragInfos[0];
    DragTextInfo& second = text->m_DragInfos[1];
    // Swapped: both wrong.
    Drop(second.word, MiddleX(first), MiddleY(first));
    Drop(first.word, MiddleX(second), MiddleY(second));
    std::string out = tracesOf([&] { text->CheckAnswer(); });
    EXPECT_EQ(0, text->m_bAllRight);
    EXPECT_NE(std::string::npos, out.find("\"WA\"")) << out;
    // Without marking looks the wrong words head home at once, batched again.
    EXPECT_EQ(FTF_RENDER_MODE_BATCHED, text->m_nRenderMode);
    EXPECT_EQ(nullptr, first.occupant);
    EXPECT_EQ(nullptr, second.occupant);
    EXPECT_TRUE(first.word->m_Word.flags & Word::kDragged);

    // One right, one frame left empty: some right, the empty one wrong.
    ISActiveText* word = first.word;
    Drop(word, MiddleX(first), MiddleY(first));
    out = tracesOf([&] { text->CheckAnswer(); });
    EXPECT_EQ(0, text->m_bAllRight);
    EXPECT_NE(std::string::npos, out.find("\"SCA\"")) << out;
    EXPECT_EQ(word, first.occupant);
    EXPECT_FALSE(word->m_Word.flags & Word::kDragged);
}

} // namespace
