// The story text: layout into lines and pages, visibility by page and level,
// finding words, the narration highlight over the word looks, and the words'
// own sliding and global letter highlight.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DataBase/SlidingWord.h"
#include "GEBase/Rflx.h"
#include "GeneralLibrary/InputSystem/InputManager.h"
#include "IStage/ISMessageBox.h"
#include "Tomora/QzEngine.h"

#include <sigc++/connection.h>
#include "GERender/RHI.h"
#include "IStage/ISCore.h"
#include "IStage/ISMessageIds.h"
#include "IStage/ISText.h"
#include "StageScreenSupport.h"
#include "StoryTextTestSupport.h"
#include "xui/Class/XuiTextClass.h"
#include "xui/Class/XuiTextPresenterClass.h"
#include "xui/Core/XuiRender.h"

namespace {

using IStage::ISActiveText;
using IStage::ISMediaText;

// The narration state messages that reached the filter, in order.
std::vector<int> g_States;

XUIRESULT RecordStates(_XUIOBJ*, XUIMessage* message)
{
    if (message->dwMessage == XM_IS_MEDIA_TEXT_STATE_CHANGED && message->pvData)
        g_States.push_back(static_cast<IStage::ISMediaTextStateChanged*>(message->pvData)->state);
    return XUI_S_OK;
}

class ISMediaTextTest : public stagetest::StoryTextTest {
protected:
    void SetUp() override
    {
        StoryTextTest::SetUp();
        g_States.clear();
    }
    void TearDown() override
    {
        XuiSetMessageFilter(nullptr);
        StoryTextTest::TearDown();
    }

    // The font's character width and line pitch, from a laid-out text.
    void Metrics(ISMediaText* text)
    {
        ASSERT_NE(nullptr, text->m_pFont);
        mChar = FTF_GetCharWidth(text->m_pFont, 'a');
        mPitch = FTF_GetFontHeight(text->m_pFont) + FTF_GetLineSpace(text->m_pFont) + text->m_nLeading;
        ASSERT_GT(mChar, 0);
        ASSERT_GT(mPitch, 0);
    }

    // The words that are narrated, in order.
    static std::vector<ISActiveText*> Narrated(const ISMediaText* text)
    {
        std::vector<ISActiveText*> words;
        for (ISActiveText* word : text->m_Words)
            if (!(word->m_Word.flags & Word::kNotNarrated))
                words.push_back(word);
        return words;
    }

    static ISActiveText* Token(const ISMediaText* text, const std::string& shown)
    {
        for (ISActiveText* word : text->m_Words)
            if (word->m_Word.text == shown)
                return word;
        return nullptr;
    }

    static int Shown(const ISActiveText* word) { return XuiElementIsShown(Outer(word)); }

    int mChar = 0;
    int mPitch = 0;
};

TEST_F(ISMediaTextTest, ANarrowTextIsCentredOnlyWithTheCentringFlag)
{
    for (const char* look : {"WordLook", "CentredLook"}) {
        ISMediaText* text = MakeText(look, 300, 100);
        ASSERT_NE(nullptr, text);
        text->ReflushContent(std::string("The cat"));
        Metrics(text);
        ASSERT_EQ(3u, text->m_Words.size());
        const float indent = std::string(look) == "CentredLook" ? float((300 - 7 * mChar) / 2) : 0.0f;
        EXPECT_FLOAT_EQ(indent, Position(text->m_Words[0]).x) << look;
        EXPECT_FLOAT_EQ(indent + float(4 * mChar), Position(text->m_Words[2]).x) << look;
        EXPECT_FLOAT_EQ(1.0f, Position(text->m_Words[2]).y) << look;
    }
}

TEST_F(ISMediaTextTest, PunctuationNeverStartsALineAndTakesTheBreakBehindIt)
{
    struct Case {
        const char* text;
        int boxChars;  // the box is just under this many characters wide
        const char* token;
        int line;
        int xChars;
    };
    const Case cases[] = {
        // "aaaa bbbb" fills the box; the mark that does not fit stays.
        {"aaaa bbbb, cc", 10, ", ", 0, 9},
        {"aaaa bbbb. cc", 10, ". ", 0, 9},
        {"aaaa bbbb? cc", 10, "? ", 0, 9},
        {"aaaa bbbb, cc", 10, "cc", 1, 0},
        // A token that does not fit goes down whole: here the blank before
        // "cc" opens line 1.
        {"aaaa bbbb cc", 10, "cc", 1, 1},
        // A first token wider than the box overflows line 0 rather than
        // leaving it empty.
        {"aaaaaaaaaaaa bb", 10, "aaaaaaaaaaaa", 0, 0},
        {"aaaaaaaaaaaa bb", 10, "bb", 1, 1},
        // The break after "one" moves behind the full stop.
        {"one|. two", 40, ". ", 0, 3},
        {"one|. two", 40, "two", 1, 0},
    };
    for (const Case& c : cases) {
        ISMediaText* text = MakeText("WordLook", 1, 100);
        text->ReflushContent(std::string(c.text));
        Metrics(text);
        XuiElementSetBounds(XuiGetOuter(text->m_hObj), float(c.boxChars * mChar - 1), 100.0f);
        text->ReflushPosition(0);
        ISActiveText* word = Token(text, c.token);
        ASSERT_NE(nullptr, word) << c.text << " " << c.token;
        EXPECT_EQ(c.line, word->m_nLine) << c.text << " " << c.token;
        EXPECT_FLOAT_EQ(float(c.xChars * mChar), Position(word).x) << c.text << " " << c.token;
    }
    ISMediaText* moved = MakeText("WordLook", 400, 100);
    moved->ReflushContent(std::string("one|. two"));
    EXPECT_FALSE(Token(moved, "one")->m_Word.flags & Word::kLineReturn);
    EXPECT_TRUE(Token(moved, ". ")->m_Word.flags & Word::kLineReturn);
}

TEST_F(ISMediaTextTest, SevenLinesInAThreeLineBoxTurnInPagesOfThree)
{
    ISMediaText* text = MakeText("WordLook", 300, 1, 0);
    Metrics(text);
    XuiElementSetBounds(XuiGetOuter(text->m_hObj), 300.0f, float(3 * mPitch + mPitch / 2));
    // The stage's own page and level: the text shows.
    text->m_nLevel = ISCore_GetReadLevel();
    text->m_nPage = ISCore_GetPageId();
    text->ReflushContent(std::string("a|b|c|d|e|f|g"));
    ASSERT_EQ(7u, text->m_Words.size());
    EXPECT_EQ(3, text->m_nLinesPerPage);
    EXPECT_EQ(7, text->m_nLineCount);
    EXPECT_EQ(0, text->m_nFirstLine);
    // Line 0 sits at y 1, the lines below at whole pitches.
    EXPECT_FLOAT_EQ(1.0f, Position(text->m_Words[0]).y);
    EXPECT_FLOAT_EQ(float(mPitch), Position(text->m_Words[1]).y);
    auto shownLines = [&] {
        std::string lines;
        for (ISActiveText* word : text->m_Words)
            if (Shown(word))
                lines += word->m_Word.text;
        return lines;
    };
    EXPECT_EQ("abc", shownLines());

    EXPECT_EQ(0, text->TurnBack());
    EXPECT_EQ(0, text->m_nFirstLine);
    EXPECT_EQ(1, text->TurnForward());
    EXPECT_EQ(3, text->m_nFirstLine);
    EXPECT_EQ("def", shownLines());
    // After a turn the first line shown sits at y 0.
    EXPECT_FLOAT_EQ(0.0f, Position(text->m_Words[3]).y);
    EXPECT_EQ(1, text->TurnForward());
    EXPECT_EQ(6, text->m_nFirstLine);
    EXPECT_EQ("g", shownLines());
    EXPECT_EQ(0, text->TurnForward());
    EXPECT_EQ(6, text->m_nFirstLine);
    EXPECT_EQ(1, text->TurnBack());
    EXPECT_EQ(3, text->m_nFirstLine);

    // TurnToByID goes to the line of the word with that id.
    text->m_Words[6]->m_nWordId = 42;
    text->TurnToByID(42);
    EXPECT_EQ(6, text->m_nFirstLine);
    text->TurnToByID(41);
    EXPECT_EQ(6, text->m_nFirstLine);
}

TEST_F(ISMediaTextTest, VisibilityFollowsTheStagesPageAndLevelUnlessTheLevelIsZero)
{
    struct Case {
        int levelOffset, pageOffset;
        bool everyLevel;
        int shown;
    };
    const Case cases[] = {{0, 0, false, 1}, {5, 0, false, 0}, {0, 5, false, 0}, {0, 0, true, 1}, {5, 5, true, 1}};
    for (const Case& c : cases) {
        ISMediaText* text = MakeText("WordLook", 300, 100);
        text->m_nLevel = c.everyLevel ? 0 : ISCore_GetReadLevel() + c.levelOffset;
        text->m_nPage = ISCore_GetPageId() + c.pageOffset;
        text->ReflushContent(std::string("The cat"));
        int32_t show = -1;
        XuiSendMessageData(XuiGetOuter(text->m_hObj), XM_GET_SHOW_STATE, &show, sizeof(show));
        EXPECT_EQ(c.shown, show) << c.levelOffset << c.pageOffset << c.everyLevel;
        EXPECT_EQ(c.shown, Shown(text->m_Words[0])) << c.levelOffset << c.pageOffset << c.everyLevel;
    }
}

TEST_F(ISMediaTextTest, BoxesThatCannotHoldALineShowNothingAndNeverTurn)
{
    ISMediaText* text = MakeText("WordLook", 300, 1, 0);
    Metrics(text);
    XuiElementSetBounds(XuiGetOuter(text->m_hObj), 300.0f, float(mPitch - 1));
    text->m_nLevel = ISCore_GetReadLevel();
    text->m_nPage = ISCore_GetPageId();
    text->ReflushContent(std::string("a|b|c|d"));
    EXPECT_EQ(0, text->m_nLinesPerPage);
    for (ISActiveText* word : text->m_Words)
        EXPECT_EQ(0, Shown(word));
    text->ReflushHighlight(std::vector<int>{100, 200, 300, 400});
    ASSERT_EQ(1, text->PlayStoryText());
    for (int e : {0, 150, 250, 350})
        text->UpdateHighlight(e);
    EXPECT_EQ(0, text->m_nFirstLine);
    EXPECT_EQ(0, text->TurnForward());

    // A line height of zero (font, line space and leading together) would
    // divide by zero: nothing is laid out, with a trace.
    ISMediaText* flat = MakeText("WordLook", 300, 100);
    flat->m_nLeading = -(FTF_GetFontHeight(flat->m_pFont) + FTF_GetLineSpace(flat->m_pFont));
    const int linesBefore = flat->m_nLinesPerPage;
    testing::internal::CaptureStdout();
    flat->ReflushContent(std::string("a|b"));
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, said.find("line height 0")) << said;
    EXPECT_EQ(linesBefore, flat->m_nLinesPerPage);
    for (ISActiveText* word : flat->m_Words)
        EXPECT_EQ(0, word->m_nLine);
    EXPECT_EQ(0, flat->ReflushPosition(0));
}

TEST_F(ISMediaTextTest, FindWordCountsMatchesAndSkipsPunctuation)
{
    ISMediaText* text = MakeText("WordLook", 400, 100);
    text->ReflushContent(std::string("The cat saw the dog."));
    struct Case {
        const char* word;
        int n, flag;
        const char* expected;  // the matching token's own text, null for none
        int which;             // among the tokens of that text
    };
    const Case cases[] = {
        {"the", 1, 0, "the", 0}, {"the", 5, 0, "the", 0}, {"the", 0, 1, "the", 0}, {"the", 0, 0, "The", 0},
        {"THE", 0, 1, nullptr, 0}, {".", 0, 0, nullptr, 0}, {" ", 0, 0, nullptr, 0},
    };
    for (const Case& c : cases) {
        ISActiveText* found = text->FindWord(c.word, c.n, c.flag);
        EXPECT_EQ(c.expected ? Token(text, c.expected) : nullptr, found) << c.word << " " << c.n << " " << c.flag;
    }
    int count = -1;
    ISActiveText** list = text->FindWordList("the", &count, 0);
    ASSERT_EQ(2, count);
    EXPECT_EQ(Token(text, "The"), list[0]);
    EXPECT_EQ(Token(text, "the"), list[1]);
    EXPECT_EQ(nullptr, text->FindWordList("cow", &count, 0));
    EXPECT_EQ(0, count);
    EXPECT_EQ(nullptr, text->FindWord(-1));
    text->m_Words[2]->m_nWordId = 7;
    EXPECT_EQ(text->m_Words[2], text->FindWord(7));
}

TEST(SplitStringByFilterTest, SeparatorsNeverMakeEmptyPieces)
{
    struct Case {
        const char* text;
        const char* filter;
        std::vector<std::string> pieces;
    };
    const Case cases[] = {
        {"1, 2,,3", " ,", {"1", "2", "3"}},
        {",, 0.5 \"1.5\",", " ,\"", {"0.5", "1.5"}},
        {"whole text", "", {"whole text"}},
        {"", "", {}},
        {"", " ,", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> pieces = {"stale"};
        IStage::SplitStringByFilter(c.text, pieces, c.filter);
        EXPECT_EQ(c.pieces, pieces) << c.text;
    }
}

TEST_F(ISMediaTextTest, TimesFromATextOfSeconds)
{
    ISMediaText* text = MakeText("WordLook", 400, 100);
    text->ReflushHighlight(std::string("0.5, 0.9 \"1.4\""));
    EXPECT_EQ((std::vector<int>{500, 900, 1400}), text->m_HighlightTimes);
    text->ReflushHighlight(std::string());
    EXPECT_TRUE(text->m_HighlightTimes.empty());
}

TEST_F(ISMediaTextTest, NarrationFocusesEachWordOnceAndFinishesAfterTheLastTime)
{
    ISMediaText* text = MakeText("WordLook", 400, 100);
    text->ReflushContent(std::string("one, two three"));
    text->ReflushHighlight(std::vector<int>{500, 900, 1400});
    XuiSetMessageFilter(&RecordStates);
    ASSERT_EQ(1, text->PlayStoryText());
    EXPECT_EQ((std::vector<int>{0}), g_States);
    const std::vector<ISActiveText*> words = Narrated(text);
    ASSERT_EQ(3u, words.size());
    ISActiveText* comma = Token(text, ", ");
    ASSERT_NE(nullptr, comma);

    // Each tick: the visual each word last played.
    struct Tick {
        int elapsed;
        const char* looks[3];
        int focused;  // the word with the highlight-on flag
    };
    const Tick ticks[] = {
        {0, {"Focus", "Normal", "Normal"}, 0},
        {499, {"Focus", "Normal", "Normal"}, 0},
        // The next word takes the focus; the one before lets go a tick later.
        {500, {"Focus", "Focus", "Normal"}, 1},
        {501, {"KillFocus", "Focus", "Normal"}, 1},
        {1400, {"KillFocus", "Focus", "Focus"}, 2},
        {1400, {"KillFocus", "KillFocus", "Focus"}, 2},
    };
    for (const Tick& t : ticks) {
        text->UpdateHighlight(t.elapsed);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(t.looks[i], words[size_t(i)]->m_CurrentVisual) << t.elapsed << " word " << i;
        EXPECT_EQ(1, words[size_t(t.focused)]->m_bHighlightOn) << t.elapsed;
        EXPECT_EQ("Normal", comma->m_CurrentVisual);
    }
    EXPECT_EQ(1, text->m_bPlaying);
    text->UpdateHighlight(1401);
    EXPECT_EQ(0, text->m_bPlaying);
    EXPECT_EQ((std::vector<int>{0, 1}), g_States);
    for (ISActiveText* word : words) {
        EXPECT_EQ("Normal", word->m_CurrentVisual);
        EXPECT_EQ(0, word->m_bReached);
    }

    // A first tick late in the narration passes the earlier words at once.
    ASSERT_EQ(1, text->PlayStoryText());
    text->UpdateHighlight(1000);
    EXPECT_EQ("KillFocus", words[0]->m_CurrentVisual);
    EXPECT_EQ("KillFocus", words[1]->m_CurrentVisual);
    EXPECT_EQ("Focus", words[2]->m_CurrentVisual);

    // Stop while idle reports nothing; while playing, state 2.
    g_States.clear();
    EXPECT_EQ(1, text->StopStoryText());
    EXPECT_EQ((std::vector<int>{2}), g_States);
    EXPECT_EQ(0, text->StopStoryText());
    EXPECT_EQ((std::vector<int>{2}), g_States);
    for (ISActiveText* word : words)
        EXPECT_EQ("Normal", word->m_CurrentVisual);
}

TEST_F(ISMediaTextTest, ASyncTimeGoingBackReplaysNoPlayedWord)
{
    ISMediaText* text = MakeText("WordLook", 400, 100);
    text->ReflushContent(std::string("one two three"));
    text->ReflushHighlight(std::vector<int>{500, 900, 1400});
    ASSERT_EQ(1, text->PlayStoryText());
    const std::vector<ISActiveText*> words = Narrated(text);
    for (int e : {0, 500, 1000, 100})
        text->UpdateHighlight(e);
    // Going back let the second word go; reaching it again shows no Focus.
    EXPECT_EQ("KillFocus", words[1]->m_CurrentVisual);
    text->UpdateHighlight(600);
    EXPECT_EQ("KillFocus", words[1]->m_CurrentVisual);
    EXPECT_EQ(0, words[1]->m_bHighlightOn);
}

TEST_F(ISMediaTextTest, NarrationTurnsToTheNextPageAtTheFirstWordOfLineThree)
{
    ISMediaText* text = MakeText("WordLook", 300, 1, 0);
    Metrics(text);
    XuiElementSetBounds(XuiGetOuter(text->m_hObj), 300.0f, float(3 * mPitch));
    text->ReflushContent(std::string("a|b|c|d|e|f|g"));
    text->ReflushHighlight(std::vector<int>{100, 200, 300, 400, 500, 600, 700});
    ASSERT_EQ(1, text->PlayStoryText());
    for (int e : {0, 100, 200, 299}) {
        text->UpdateHighlight(e);
        EXPECT_EQ(0, text->m_nFirstLine) << e;
    }
    text->UpdateHighlight(300);
    EXPECT_EQ(3, text->m_nFirstLine);
    text->UpdateHighlight(600);
    EXPECT_EQ(6, text->m_nFirstLine);
    // A new start goes back to the first page.
    ASSERT_EQ(1, text->PlayStoryText());
    EXPECT_EQ(0, text->m_nFirstLine);
}

TEST_F(ISMediaTextTest, UnusableTimeListsAreRefusedWithATrace)
{
    ISMediaText* text = MakeText("WordLook", 400, 100);
    text->ReflushContent(std::string("one two"));
    XuiSetMessageFilter(&RecordStates);
    for (const std::vector<int>& times : {std::vector<int>{}, std::vector<int>{500, 0}}) {
        text->ReflushHighlight(times);
        testing::internal::CaptureStdout();
        EXPECT_EQ(0, text->PlayStoryText());
        const std::string said = testing::internal::GetCapturedStdout();
        EXPECT_NE(std::string::npos, said.find("Highlight info end with zero")) << said;
        EXPECT_EQ(0, text->m_bPlaying);
    }
    EXPECT_TRUE(g_States.empty());
}

TEST_F(ISMediaTextTest, TheHighlightMessageHighlightsOneWordOrAll)
{
    ISMediaText* text = MakeText("WordLook", 400, 100);
    text->ReflushContent(std::string("one two"));
    const std::vector<ISActiveText*> words = Narrated(text);
    words[1]->m_nWordId = 5;
    _XUIOBJ* found = nullptr;
    EXPECT_EQ(1, ISText_Highlight(XuiGetOuter(text->m_hObj), 5, 1, &found, 0));
    EXPECT_EQ(Outer(words[1]), found);
    EXPECT_EQ("Focus", words[1]->m_CurrentVisual);
    EXPECT_NE(-1, words[1]->m_nHighlightInst);
    EXPECT_EQ(0, ISText_Highlight(XuiGetOuter(text->m_hObj), 6, 1, &found, 0));
    EXPECT_EQ(nullptr, found);
    EXPECT_EQ(1, text->HighlightWord(-1, 1, nullptr));
    for (ISActiveText* word : text->m_Words)
        EXPECT_EQ(1, word->m_bReached);
    EXPECT_EQ(1, text->HighlightWord(-1, 0, nullptr));
    EXPECT_EQ("KillFocus", words[1]->m_CurrentVisual);
    EXPECT_EQ(-1, words[1]->m_nHighlightInst);
    EXPECT_EQ(0, words[1]->m_bReached);
}

// ---- The words -------------------------------------------------------------

class ISActiveTextTest : public ISMediaTextTest {
protected:
    void SetUp() override
    {
        ISMediaTextTest::SetUp();
        ASSERT_EQ(rflx::ec_ok, rflx::initialize());
        mSliding.reset(new SlidingWord());
    }

    // The word "cat" of a story text at (x, y), with a sliding entry of its
    // own (no attached letters).
    ISActiveText* Cat(float x = 0, float y = 0)
    {
        ISMediaText* text = MakeText("WordLook", 300, 100, 0, x, y);
        text->ReflushContent(std::string("cat"));
        ISActiveText* word = text->m_Words.at(0);
        mSliding->name = "cat";
        word->m_pSlidingWord = mSliding.get();
        mChar = FTF_GetCharWidth(text->m_pFont, 'c');
        return word;
    }
    // The middle of letter i of the word at (x, y) on the screen.
    int LetterX(int i, float x = 0) const { return int(x) + i * mChar + mChar / 2; }

    std::unique_ptr<SlidingWord> mSliding;
};

// A layout sets every word again and the letters' regions are kept while the
// word's text, font, box and flags stay; a change of any of them measures
// the letters again, as a word that keeps nothing measures them.
TEST_F(ISActiveTextTest, LetterRegionsFollowEveryChangeOfWhatTheyAreMeasuredFrom)
{
    ISMediaText* big = MakeText("BigWordLook", 300, 100);
    big->ReflushContent(std::string("cat"));
    struct Case {
        const char* name;
        std::function<void(ISActiveText*)> change;
    };
    const Case cases[] = {
        {"another text", [](ISActiveText* w) { w->m_Word.text = "tiger"; }},
        {"a taller box", [](ISActiveText* w) { w->SetBounder(w->m_fBoundWidth, w->m_fBoundHeight * 3); }},
        {"a drop shadow", [](ISActiveText* w) { IStage::FindVisualTextLook(Outer(w))->m_TextStyle ^= FTF_DROPSHADOW; }},
        {"another font", [&](ISActiveText* w) { IStage::FindVisualTextLook(Outer(w))->m_pFont = big->m_pFont; }},
    };
    auto same = [](const std::vector<ISActiveText::Region>& a, const std::vector<ISActiveText::Region>& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const auto& x, const auto& y) {
                   return x.left == y.left && x.top == y.top && x.right == y.right && x.bottom == y.bottom;
               });
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ISActiveText* word = Cat();
        Xui::XuiTextLook* look = IStage::FindVisualTextLook(Outer(word));
        _FTFont* const own = look->m_pFont;
        // Laid out again as it stands: the regions kept are the same.
        word->SetText(word->m_Word.text.c_str());
        const std::vector<ISActiveText::Region> before = word->m_Regions;
        ASSERT_EQ(3u, before.size());
        c.change(word);
        word->SetText(word->m_Word.text.c_str());
        const std::vector<ISActiveText::Region> kept = word->m_Regions;
        word->m_Measured.valid = false;
        word->CalculateRegion();
        EXPECT_TRUE(same(word->m_Regions, kept));
        EXPECT_FALSE(same(before, kept)) << "the change does not show";
        // The look destroys the font it holds.
        look->m_pFont = own;
    }
}

// A word's bounds leave its presenter laid out for the text and box it ends
// with, whatever changed before: each case compares the presenter's box with
// a layout made afresh.
TEST_F(ISActiveTextTest, BoundsLeaveThePresenterLaidOutForItsTextAndBox)
{
    struct Case {
        const char* name;
        std::function<void(ISActiveText*, _XUIOBJ* presenter)> change;
        float width;  // times the word's width
    };
    const Case cases[] = {
        {"nothing", [](ISActiveText*, _XUIOBJ*) {}, 1.0f},
        {"a wider box", [](ISActiveText*, _XUIOBJ*) {}, 3.0f},
        {"another text", [](ISActiveText* w, _XUIOBJ*) { w->m_Word.text = "tiger"; }, 1.0f},
        {"the presenter resized alone", [](ISActiveText*, _XUIOBJ* p) { XuiElementSetBounds(p, 200.0f, 60.0f); }, 1.0f},
        {"a centred style", [](ISActiveText* w, _XUIOBJ*) {
             IStage::FindVisualTextLook(Outer(w))->m_TextStyle ^= FTF_ALIGN_HCENTER; }, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ISActiveText* word = Cat();
        ASSERT_NE(word->m_hTextElement, nullptr);
        _XUIOBJ* part = XuiDynamicCast(word->m_hTextElement, Xui::XuiTextPresenter::s_hClass);
        ASSERT_NE(part, nullptr);
        auto* presenter = static_cast<Xui::XuiTextPresenter*>(part->pInstance);
        const float width = word->m_fBoundWidth, height = word->m_fBoundHeight;
        c.change(word, word->m_hTextElement);
        word->SetBounder(width * c.width, height);
        EXPECT_EQ(presenter->m_Text, word->m_Word.text);
        const Xui::XuiTextBox kept = presenter->m_TextBox;
        presenter->m_LaidOut.valid = false;
        presenter->Layout(word->m_hTextElement, presenter->m_Text.c_str());
        EXPECT_EQ(kept.left, presenter->m_TextBox.left);
        EXPECT_EQ(kept.top, presenter->m_TextBox.top);
        EXPECT_EQ(kept.right, presenter->m_TextBox.right);
        EXPECT_EQ(kept.bottom, presenter->m_TextBox.bottom);
    }
}

TEST_F(ISActiveTextTest, EachCharacterHasItsRegionAndPunctuationNone)
{
    ISMediaText* text = MakeText("WordLook", 300, 100);
    text->ReflushContent(std::string("cat."));
    ASSERT_EQ(2u, text->m_Words.size());
    const ISActiveText* cat = text->m_Words[0];
    const int w = FTF_GetCharWidth(text->m_pFont, 'c');
    ASSERT_EQ(3u, cat->m_Regions.size());
    // Letters follow each other by their advance; the pen of a plain text
    // stands one pixel right of the word's corner.
    EXPECT_FLOAT_EQ(float(2 * w + 1), cat->m_Regions[2].left);
    EXPECT_FLOAT_EQ(float(3 * w + 1), cat->m_Regions[2].right);
    EXPECT_FLOAT_EQ(cat->m_Regions[1].right, cat->m_Regions[2].left);
    EXPECT_GE(cat->m_Regions[2].bottom, float(FTF_GetFontHeight(text->m_pFont)) - 2.0f);
    EXPECT_TRUE(text->m_Words[1]->m_Regions.empty());
}

// A drawn letter is found by its ink in the highlight colour (the drawing's
// own placing of that glyph); the middle of that ink answers for that letter
// and for no other word's, and so do the top and bottom of tall letters (the
// text is drawn lifted). Midway between two words no letter answers.
TEST_F(ISActiveTextTest, TheMiddleOfEachDrawnLetterHitsThatLetterInTwoSizes)
{
    const uint32_t white = ISActiveText::m_nSISIColorWhite;
    ISActiveText::m_nSISIColorWhite = 0xFFFF0000u;  // blue on the white text
    struct Ink {
        int count = 0, left = 480, right = -1, top = 272, bottom = -1;
        long sumX = 0, sumY = 0;
    };
    for (const char* look : {"WordLook", "BigWordLook"}) {
        ISMediaText* text = MakeText(look, 400, 120, 0, 30, 60);
        text->ReflushContent(std::string("dog swim hi"));
        std::vector<ISActiveText*> words;
        for (ISActiveText* word : text->m_Words)
            if (!word->m_Regions.empty())
                words.push_back(word);
        ASSERT_EQ(3u, words.size()) << look;
        ASSERT_EQ(Position(words[0]).y, Position(words[2]).y) << look << ": one line";
        std::vector<Ink> firstInk, lastInk;
        for (ISActiveText* word : words) {
            const int letters = int(word->m_Word.text.size());
            for (int i = 0; i < letters; ++i) {
                word->BeginGlobalHighlight(std::vector<int>{i});
                glEnable(GL_BLEND);
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                const std::vector<gltest::Rgba> pixels = stagetest::DrawAndReadScreen(XuiGetOuter(text->m_hObj));
                glDisable(GL_BLEND);
                word->EndGlobalHighlight();
                Ink ink;
                for (int y = 0; y < 272; ++y) {
                    for (int x = 0; x < 480; ++x) {
                        const gltest::Rgba& c = pixels[size_t(y) * 480 + size_t(x)];
                        if (c.b > 128 && c.r < 64 && c.g < 64) {
                            ++ink.count;
                            ink.sumX += x;
                            ink.sumY += y;
                            ink.left = std::min(ink.left, x);
                            ink.right = std::max(ink.right, x);
                            ink.top = std::min(ink.top, y);
                            ink.bottom = std::max(ink.bottom, y);
                        }
                    }
                }
                ASSERT_GT(ink.count, 5) << look << " " << word->m_Word.text << " " << i;
                const int x = int(ink.sumX / ink.count), y = int(ink.sumY / ink.count);
                for (ISActiveText* other : words)
                    EXPECT_EQ(other == word ? i : -1, other->CalculateSildingIndex(x, y))
                        << look << " " << word->m_Word.text << "[" << i << "] at " << x << "," << y << " asked of "
                        << other->m_Word.text;
                // Its ink from top to bottom answers too (across, a glyph's
                // ink may reach over its neighbour's cell).
                for (const auto& edge : {std::make_pair(x, ink.top), std::make_pair(x, ink.bottom)})
                    EXPECT_EQ(i, word->CalculateSildingIndex(edge.first, edge.second))
                        << look << " " << word->m_Word.text << "[" << i << "] edge " << edge.first << ","
                        << edge.second;
                if (i == 0)
                    firstInk.push_back(ink);
                if (i == letters - 1)
                    lastInk.push_back(ink);
            }
        }
        const int y = 60 + FTF_GetFontHeight(text->m_pFont) / 2;
        for (size_t gap = 0; gap + 1 < words.size(); ++gap) {
            const int x = (lastInk[gap].right + firstInk[gap + 1].left) / 2;
            for (ISActiveText* word : words)
                EXPECT_EQ(-1, word->CalculateSildingIndex(x, y)) << look << " gap " << gap << " at " << x;
        }
    }
    ISActiveText::m_nSISIColorWhite = white;
}

TEST_F(ISActiveTextTest, SlidingOverTheLettersInOrderCountsThem)
{
    ISActiveText* word = Cat(0, 0);
    for (int i = 0; i < 3; ++i) {
        word->CalculateSlidingHL(LetterX(i), 10);
        EXPECT_EQ(i, word->m_nSlidingIndex);
        EXPECT_EQ(i + 1, word->m_nSlidingRunCount) << i;
        EXPECT_EQ((std::vector<int>{i}), word->m_HighlightPositions);
        EXPECT_EQ(i > 0 ? 1 : 0, word->m_bNewLetter);
    }
    // Resting on a letter changes nothing.
    word->CalculateSlidingHL(LetterX(2), 12);
    EXPECT_EQ(3, word->m_nSlidingRunCount);

    // A skipped letter starts the count again.
    ISActiveText* skipping = Cat(0, 50);
    skipping->CalculateSlidingHL(LetterX(0), 60);
    EXPECT_EQ(1, skipping->m_nSlidingRunCount);
    skipping->CalculateSlidingHL(LetterX(2), 60);
    EXPECT_EQ(0, skipping->m_nSlidingRunCount);
    // Outside the word: no letter.
    EXPECT_EQ(-1, skipping->CalculateSildingIndex(LetterX(5), 60));
}

TEST_F(ISActiveTextTest, HighlightListsAndTheLooksOfHighlight)
{
    ISActiveText* word = Cat();
    word->HighlightFullWord();
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), word->m_HighlightPositions);
    word->AddHighlight(-1, 1);
    EXPECT_EQ(4u, word->m_HighlightPositions.size());
    word->AddHighlight(std::vector<int>{7, 8}, 0);
    EXPECT_EQ((std::vector<int>{7, 8, 0, 1, 2, 3}), word->m_HighlightPositions);
    word->EndSlidingHighlight(1);
    EXPECT_TRUE(word->m_HighlightPositions.empty());

    // DeHighlight after Focus lets go with KillFocus, else returns to Normal;
    // a stale instance is refused.
    int id = -1;
    ASSERT_EQ(1, word->Highlight(&id));
    EXPECT_EQ(0, word->DeHighlight(id + 100));
    EXPECT_EQ("Focus", word->m_CurrentVisual);
    EXPECT_EQ(1, word->DeHighlight(id));
    EXPECT_EQ("KillFocus", word->m_CurrentVisual);
    EXPECT_EQ(1, word->DeHighlight(-1));
    EXPECT_EQ("Normal", word->m_CurrentVisual);
    EXPECT_EQ(-1, word->m_nHighlightInst);
}

TEST(ISActiveTextColourTest, DarkTextTakesTheBlackHighlightColour)
{
    const uint32_t white = ISActiveText::m_nSISIColorWhite, black = ISActiveText::m_nSISIColorBlack;
    ISActiveText::m_nSISIColorWhite = 0xFF0000FFu;
    ISActiveText::m_nSISIColorBlack = 0xFFFF0000u;
    struct Case {
        uint32_t color;
        uint32_t highlight;
    };
    const Case cases[] = {
        {0xFF0D0D0Du, 0xFFFF0000u},  // grey 13
        {0xFF0E0E0Eu, 0xFF0000FFu},  // grey 14
        {0xFF000000u, 0xFFFF0000u},
        // 3 x 40 / 10 = 12: red alone reads dark.
        {0xFF000028u, 0xFFFF0000u},
        {0xFFFFFFFFu, 0xFF0000FFu},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.highlight, ISActiveText::HighlightColorFor(c.color)) << std::hex << c.color;
    ISActiveText::m_nSISIColorWhite = white;
    ISActiveText::m_nSISIColorBlack = black;
}

TEST_F(ISActiveTextTest, GlobalHighlightDrawsTheChosenLettersInTheSecondColour)
{
    const uint32_t white = ISActiveText::m_nSISIColorWhite;
    ISActiveText::m_nSISIColorWhite = 0xFFFF0000u;  // blue on the white text
    ISActiveText* word = Cat(100, 100);
    word->BeginGlobalHighlight(std::vector<int>{1, -1, 300});
    _XUIOBJ* text = nullptr;
    XuiElementGetParent(Outer(word), &text);

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const std::vector<gltest::Rgba> pixels = stagetest::DrawAndReadScreen(text);
    glDisable(GL_BLEND);

    // Blue ink only in the second letter's column, white ink in the others.
    int blue[3] = {0, 0, 0}, whiteInk[3] = {0, 0, 0};
    for (int y = 95; y < 140; ++y) {
        for (int x = 100; x < 100 + 3 * mChar; ++x) {
            const gltest::Rgba& c = pixels[size_t(y) * 480 + size_t(x)];
            const int letter = (x - 100) / mChar;
            blue[letter] += c.b > 128 && c.r < 64 && c.g < 64;
            whiteInk[letter] += c.r > 128 && c.g > 128 && c.b > 128;
        }
    }
    EXPECT_EQ(0, blue[0]);
    EXPECT_GT(blue[1], 10);
    EXPECT_EQ(0, blue[2]);
    EXPECT_GT(whiteInk[0], 10);
    EXPECT_EQ(0, whiteInk[1]);
    EXPECT_GT(whiteInk[2], 10);

    // A word longer than the colour buffer's 256 letters draws within it.
    ISMediaText* longText = MakeText("WordLook", 400, 100, 0, 0, 200);
    longText->ReflushContent(std::string(300, 'a'));
    ASSERT_EQ(1u, longText->m_Words.size());
    longText->m_Words[0]->BeginGlobalHighlight(std::vector<int>{0, 255, 256, 299});
    stagetest::DrawAndReadScreen(XuiGetOuter(longText->m_hObj));
    ISActiveText::m_nSISIColorWhite = white;
}

TEST_F(ISActiveTextTest, AGlossaryWordAsksTheEngineForItsEntry)
{
    ISMediaText* text = MakeText("WordLook", 300, 100);
    StoryText story;
    initStoryText("the Sun", story);
    story.words.back().flags |= Word::kVisualDictionary;
    text->ReflushContent(story);
    std::string sequence, word;
    sigc::connection connection = Tomora::QzEngine::instance().mSigVisualDictionary.connect(
        [&](const IStage::ISMBVisualDictionary* entry) {
            sequence = entry->mSequence;
            word = entry->mWord;
        });
    XUIMessageMouse mouse = {};
    XuiSendMessageData(Outer(text->m_Words.back()), XM_MOUSE_DOWN, &mouse, sizeof(mouse));
    connection.disconnect();
    EXPECT_EQ("sun_vd", sequence);
    EXPECT_EQ("Sun", word);
    // A glossary word does not take part in the letter highlight drawing.
    EXPECT_TRUE(text->m_Words.back()->m_nDrawFlags & 0x2000);
    ASSERT_EQ(1u, text->m_VDFrames.size());
}

// The story text hands a press to the word under it: the word's own handler
// runs (its touched signal fires), not only its base parts'.
TEST_F(ISActiveTextTest, APressOnTheStoryTextReachesTheWordUnderIt)
{
    ISActiveText* word = Cat(200, 200);
    _XUIOBJ* text = nullptr;
    XuiElementGetParent(Outer(word), &text);
    std::vector<ISActiveText*> touched;
    sigc::connection connection = word->m_SigTouched.connect([&](ISActiveText* w) { touched.push_back(w); });
    XUIMessageMouse mouse = {};
    mouse.x = float(LetterX(1, 200));
    mouse.y = 210.0f;
    // The word answers for that point (its placement is brought up to date).
    XUIMessageHittest hit = {mouse.x, mouse.y, 0};
    XuiSendMessageData(Outer(word), XM_HITTEST, &hit, sizeof(hit));
    EXPECT_EQ(1, hit.bHit);
    XuiSendMessageData(XuiGetOuter(text), XM_MOUSE_DOWN, &mouse, sizeof(mouse));
    connection.disconnect();
    EXPECT_EQ(std::vector<ISActiveText*>{word}, touched);
    EXPECT_EQ(1, word->m_bLeaveWatch);
}

TEST_F(ISActiveTextTest, AFingerThatLeftTheWordIsNoticedByTheLeaveCheck)
{
    ISActiveText* word = Cat(200, 200);
    XUIMessageMouse mouse = {};
    mouse.x = float(LetterX(1, 200));
    mouse.y = 210.0f;
    XuiSendMessageData(Outer(word), XM_MOUSE_MOVE, &mouse, sizeof(mouse));
    ASSERT_EQ(1, word->m_bLeaveWatch);
    word->m_nSlidingIndex = 1;
    word->m_nSlidingRunCount = 2;
    TouchScreen& touch = InputManager::instance().getTouchScreen();
    // Still on the word: nothing changes.
    touch.setTpData(TPData{LetterX(1, 200), 210, true});
    touch.update();
    mModule->RunFrame(ISActiveText::kLeaveTimerPeriodMs);
    EXPECT_EQ(1, word->m_bLeaveWatch);
    EXPECT_EQ(2, word->m_nSlidingRunCount);
    // Gone: the next check forgets the sliding state.
    touch.setTpData(TPData{10, 10, true});
    touch.update();
    mModule->RunFrame(ISActiveText::kLeaveTimerPeriodMs);
    EXPECT_EQ(0, word->m_bLeaveWatch);
    EXPECT_EQ(-1, word->m_nSlidingIndex);
    EXPECT_EQ(0, word->m_nSlidingRunCount);
    touch.reset();
}

TEST_F(ISActiveTextTest, AWordWithoutATextElementKeepsItsDefaults)
{
    _XUIOBJ* object = Make(ISActiveText::kClassName, 0, 0, 50, 20);
    ISActiveText* word = IStage::ISCastTo<ISActiveText>(object);
    word->m_Word.text = "cat";
    XuiSendMessageData(object, XM_INIT_RESOURCES, nullptr, 0);
    EXPECT_EQ(nullptr, word->m_pFont);
    EXPECT_TRUE(word->m_Regions.empty());
    EXPECT_EQ(0xFFAAAAAAu, word->m_nColor);
    EXPECT_EQ(0x120u, word->m_nDrawFlags);
    EXPECT_EQ(0, word->Highlight(nullptr));
    EXPECT_EQ(-1, word->m_nHighlightInst);
}

TEST_F(ISMediaTextTest, CreatedFromCodeUnderAParent)
{
    _XUIOBJ* scene = Make("XuiScene", 0, 0, 480, 272);
    IStage::ISMediaTextInfo info = {300.0f, 60.0f, 0, "A red ball.", "WordLook", scene, {20.0f, 30.0f, 0.0f}};
    ISMediaText* text = nullptr;
    EXPECT_EQ(0, ISUI_CreateMediaText(&text, &info));
    ASSERT_NE(nullptr, text);
    _XUIOBJ* parent = nullptr;
    XuiElementGetParent(XuiGetOuter(text->m_hObj), &parent);
    EXPECT_EQ(scene, XuiGetOuter(parent));
    EXPECT_EQ("A red ball.", text->m_ContentText);
    EXPECT_EQ(3u, Narrated(text).size());
    ASSERT_NE(nullptr, text->m_pFont);
    XUIVector position = {};
    XuiElementGetPosition(XuiGetOuter(text->m_hObj), &position);
    EXPECT_FLOAT_EQ(30.0f, position.y);
    EXPECT_EQ(0, text->m_Words[0]->m_nLine);
}

}  // namespace

namespace {

// The screen after a drawing of the story text, and after a drawing of it
// that keeps nothing from the drawings before.
struct KeptAndFresh {
    std::vector<gltest::Rgba> kept, fresh;
};

KeptAndFresh DrawKeptAndFresh(ISMediaText* text)
{
    KeptAndFresh screens;
    screens.kept = stagetest::DrawAndReadScreen(XuiGetOuter(text->m_hObj));
    text->m_WordQuads.complete = false;
    screens.fresh = stagetest::DrawAndReadScreen(XuiGetOuter(text->m_hObj));
    return screens;
}

}  // namespace

// The story text keeps its words' quads while they show the same; any change
// of what they show is drawn at once, as a text that keeps nothing draws it.
TEST_F(ISActiveTextTest, KeptWordQuadsFollowEveryChangeOfWhatTheWordsShow)
{
    struct Case {
        const char* name;
        std::function<void(ISMediaText*)> prepare, change;
    };
    auto word = [](ISMediaText* text, size_t i) { return text->m_Words.at(i); };
    auto moveTo = [](_XUIOBJ* object, float x, float y) {
        const XUIVector position = {x, y, 0.0f};
        XuiElementSetPosition(object, &position);
    };
    const auto none = [](ISMediaText*) {};
    const Case cases[] = {
        {"letters highlighted", none, [&](ISMediaText* t) { word(t, 0)->BeginGlobalHighlight({1}); }},
        {"highlight moves", [&](ISMediaText* t) { word(t, 0)->BeginGlobalHighlight({1}); },
         [&](ISMediaText* t) { word(t, 0)->AddHighlight(std::vector<int>{2}, 1); }},
        {"highlight ends", [&](ISMediaText* t) { word(t, 0)->BeginGlobalHighlight({1}); },
         [&](ISMediaText* t) { word(t, 0)->EndGlobalHighlight(); }},
        {"narration focus colour",
         none, [&](ISMediaText* t) { IStage::FindVisualTextLook(Outer(word(t, 2)))->m_TextColor = {1, 0, 0, 1}; }},
        {"text edited", none, [](ISMediaText* t) { t->ReflushContent(std::string("cow, dog")); }},
        {"text moved", none, [&](ISMediaText* t) { moveTo(XuiGetOuter(t->m_hObj), 60, 50); }},
        {"word moved", none, [&](ISMediaText* t) { moveTo(Outer(word(t, 2)), 150, 0); }},
        {"text faded", none, [](ISMediaText* t) { XuiElementSetOpacity(XuiGetOuter(t->m_hObj), 0.5f); }},
        {"word hidden", none, [&](ISMediaText* t) { XuiElementSetShow(Outer(word(t, 2)), 0); }},
        // Each value the words draw from, changed alone.
        {"word scaled", none,
         [&](ISMediaText* t) {
             const XUIVector scale = {2.0f, 2.0f, 1.0f};
             XuiElementSetScale(Outer(word(t, 2)), &scale);
         }},
        {"word turned", none,
         [&](ISMediaText* t) {
             const XUIQuaternion turn = {0.0f, 0.0f, 0.7071068f, 0.7071068f};
             XuiElementSetRotation(Outer(word(t, 2)), &turn);
         }},
        // Fading sets no transform change: only the element's own values show it.
        {"word faded", none, [&](ISMediaText* t) { XuiElementSetOpacity(Outer(word(t, 2)), 0.5f); }},
        {"word's visual faded", none,
         [&](ISMediaText* t) { XuiElementSetOpacity(word(t, 2)->ControlPart()->m_hVisual, 0.5f); }},
        {"word's visual moved", none, [&](ISMediaText* t) { moveTo(word(t, 2)->ControlPart()->m_hVisual, 20, 10); }},
        {"word's text element moved", none,
         [&](ISMediaText* t) {
             _XUIOBJ* presenter = nullptr;
             XuiElementGetFirstChild(word(t, 2)->ControlPart()->m_hVisual, &presenter);
             ASSERT_NE(nullptr, presenter);
             moveTo(presenter, 20, 10);
         }},
        {"word's letters drawn", [&](ISMediaText* t) { word(t, 0)->BeginGlobalHighlight({1}); },
         [&](ISMediaText* t) { word(t, 0)->m_Word.text = "cot"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ISMediaText* text = MakeText("WordLook", 300, 100, 0, 40, 40);
        text->ReflushContent(std::string("cat, dog"));
        ASSERT_EQ(3u, text->m_Words.size());
        c.prepare(text);
        const KeptAndFresh before = DrawKeptAndFresh(text);
        // The second drawing put the kept quads in.
        const std::vector<gltest::Rgba> again = stagetest::DrawAndReadScreen(XuiGetOuter(text->m_hObj));
        EXPECT_TRUE(text->m_WordQuads.complete);
        EXPECT_TRUE(again == before.fresh);
        c.change(text);
        const KeptAndFresh after = DrawKeptAndFresh(text);
        EXPECT_FALSE(after.fresh == before.fresh) << "the change does not show";
        EXPECT_TRUE(after.kept == after.fresh);
        XuiDestroyObject(XuiGetOuter(text->m_hObj));
    }
}

// A word's letters are read whatever its length: a change of its first,
// middle or last letter is drawn at once.
TEST_F(ISActiveTextTest, KeptWordQuadsFollowEveryLetterOfWordsOfAnyLength)
{
    const std::string letters = "abcdefghijklmnopqrst";
    for (size_t length : {1, 2, 3, 4, 5, 7, 8, 9, 13, 16, 17, 20}) {
        SCOPED_TRACE(length);
        ISMediaText* text = MakeText("WordLook", 460, 100, 0, 10, 40);
        text->ReflushContent(letters.substr(0, length));
        ASSERT_EQ(1u, text->m_Words.size());
        ISActiveText* word = text->m_Words[0];
        // Highlighted, the word draws its own letters.
        word->BeginGlobalHighlight({0});
        KeptAndFresh before = DrawKeptAndFresh(text);
        stagetest::DrawAndReadScreen(XuiGetOuter(text->m_hObj));
        ASSERT_TRUE(text->m_WordQuads.complete);
        for (size_t at : {size_t(0), length / 2, length - 1}) {
            SCOPED_TRACE(at);
            if (word->m_Word.text[at] == 'x')
                continue;
            word->m_Word.text[at] = 'x';
            const KeptAndFresh after = DrawKeptAndFresh(text);
            EXPECT_FALSE(after.fresh == before.fresh) << "the change does not show";
            EXPECT_TRUE(after.kept == after.fresh);
            before = after;
        }
        XuiDestroyObject(XuiGetOuter(text->m_hObj));
    }
}

// A page turn shows other words: the kept quads of the page before are not
// drawn again.
TEST_F(ISMediaTextTest, KeptWordQuadsFollowAPageTurn)
{
    ISMediaText* text = MakeText("WordLook", 300, 1, 0);
    Metrics(text);
    XuiElementSetBounds(XuiGetOuter(text->m_hObj), 300.0f, float(mPitch + mPitch / 2));
    text->m_nLevel = ISCore_GetReadLevel();
    text->m_nPage = ISCore_GetPageId();
    text->ReflushContent(std::string("ab|cd"));
    const KeptAndFresh first = DrawKeptAndFresh(text);
    stagetest::DrawAndReadScreen(XuiGetOuter(text->m_hObj));
    ASSERT_TRUE(text->m_WordQuads.complete);
    ASSERT_EQ(1, text->TurnForward());
    const KeptAndFresh second = DrawKeptAndFresh(text);
    EXPECT_FALSE(second.fresh == first.fresh);
    EXPECT_TRUE(second.kept == second.fresh);
}

// Drawn one by one (render mode 0, as during a check of dragged words), the
// words show as they show in the batched drawing.
TEST_F(ISMediaTextTest, WordsDrawnOneByOneShowAsInTheBatch)
{
    ISMediaText* text = MakeText("WordLook", 300, 100, 0, 40, 60);
    text->ReflushContent(std::string("The cat sat"));
    struct Ink {
        int count = 0, left = 480, right = -1, top = 272, bottom = -1;
    };
    auto ink = [&] {
        const std::vector<gltest::Rgba> pixels = stagetest::DrawAndReadScreen(XuiGetOuter(text->m_hObj));
        Ink found;
        for (int y = 0; y < 272; ++y)
            for (int x = 0; x < 480; ++x) {
                const gltest::Rgba& c = pixels[size_t(y) * 480 + size_t(x)];
                if (c.r > 128 && c.g > 128 && c.b > 128) {
                    ++found.count;
                    found.left = std::min(found.left, x);
                    found.right = std::max(found.right, x);
                    found.top = std::min(found.top, y);
                    found.bottom = std::max(found.bottom, y);
                }
            }
        return found;
    };
    const Ink batched = ink();
    ASSERT_GT(batched.count, 50);
    text->SetRenderMode(FTF_RENDER_MODE_SELF);
    const Ink single = ink();
    EXPECT_NEAR(single.count, batched.count, batched.count / 10);
    EXPECT_NEAR(single.left, batched.left, 1);
    EXPECT_NEAR(single.right, batched.right, 1);
    EXPECT_NEAR(single.top, batched.top, 1);
    EXPECT_NEAR(single.bottom, batched.bottom, 1);
}
