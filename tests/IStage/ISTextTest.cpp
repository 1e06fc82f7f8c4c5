// The stage's story-text functions over story text and word controls built
// by class name: finding the current story text, words, the highlight
// message, word groups and the letter highlight.
#include "IStage/ISActiveText.h"
#include "IStage/ISCore.h"
#include "IStage/ISMediaText.h"
#include "IStage/ISText.h"
#include "RunningStageTestSupport.h"
#include "StoryTextTestSupport.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Core/XuiTestSupport.h"

#include <string>
#include <vector>

namespace {

using IStage::ISCastTo;
using IStage::ISMediaText;
using stagetest::StoryTextTest;

ISMediaText* MediaText(_XUIOBJ* obj) { return ISCastTo<ISMediaText>(obj); }

// The arguments run id, level, page, while ISText_FindStoryText takes page, level, id. A failed
// ASSERT_NE leaves only this helper, so the calling test carries on without the fields being set.
void SetStory(_XUIOBJ* text, int id, int level, int page)
{
    ISMediaText* media = MediaText(text);
    ASSERT_NE(nullptr, media);
    media->m_nTextId = id;
    media->m_nLevel = level;
    media->m_nPage = page;
}

class ISTextTest : public StoryTextTest {
protected:
    // A word control with the skin's word look.
    _XUIOBJ* Word(_XUIOBJ* parent, const char* text)
    {
        // The visual name and the word's text are both in place before XM_INIT_RESOURCES goes out,
        // so whatever handles that message already sees them.
        _XUIOBJ* word = Make("ISActiveText", 0, 0, 10, 10, parent);
        Xui::XuiControlFromHandle(word)->m_Visual = "WordLook";
        ISCastTo<IStage::ISActiveText>(word)->m_Word.text = text;
        XuiSendMessageData(word, XM_INIT_RESOURCES, nullptr, 0);
        return word;
    }
    // -1 means the word is not highlighted; otherwise this is the id that ISText_PlayHighlight
    // hands out.
    static int HighlightId(_XUIOBJ* word) { return ISCastTo<IStage::ISActiveText>(word)->m_nHighlightInst; }
};

TEST_F(ISTextTest, StoryTextsAreFoundDepthFirstByIdOrPageAndLevel)
{
    _XUIOBJ* scene = Make("ISScene", 0, 0, 480, 272);
    _XUIOBJ* group = Make("XuiGroup", 0, 0, 480, 272, scene);
    _XUIOBJ* nested = Make("ISMediaText", 0, 0, 100, 20, group);
    _XUIOBJ* later = Make("ISMediaText", 0, 0, 100, 20, scene);
    SetStory(nested, 4, 2, 1);
    SetStory(later, 5, 1, 1);

    // A child comes before its own children, which come before its siblings.
    EXPECT_EQ(MediaText(later), ISText_FindStoryText(1, 1, -1, scene));
    // Page 1, level 2: both texts are on page 1, so the level alone picks the nested one.
    EXPECT_EQ(MediaText(nested), ISText_FindStoryText(1, 2, -1, scene));
    // An id other than -1 decides alone: the text with id 5 is on page 1 at level 1, yet it is
    // found when page 9 and level 9 are asked for.
    EXPECT_EQ(MediaText(later), ISText_FindStoryText(9, 9, 5, scene));
    EXPECT_EQ(nullptr, ISText_FindStoryText(2, 1, -1, scene));
    // There is no fallback from an unknown id to page and level, although the second text would
    // match both.
    EXPECT_EQ(nullptr, ISText_FindStoryText(1, 1, 6, scene));
    // A text of every level matches any page and level.
    SetStory(nested, 4, 0, 7);
    // The nested text now has level 0 and page 7. It is reached before the exact match for page 1
    // and level 1, so it wins.
    EXPECT_EQ(MediaText(nested), ISText_FindStoryText(1, 1, -1, scene));
}

TEST_F(ISTextTest, FindWordGivesTheNthMatchOrTheLast)
{
    _XUIOBJ* text = Make("ISMediaText", 0, 0, 200, 20);
    MediaText(text)->ReflushContent(std::string("The cat the dog"));
    std::vector<_XUIOBJ*> words;
    // Entries flagged kNotNarrated are left out, so the expected indexes below count spoken words
    // only: The 0, cat 1, the 2, dog 3.
    for (IStage::ISActiveText* word : MediaText(text)->m_Words)
        if (!(word->m_Word.flags & ::Word::kNotNarrated))
            words.push_back(XuiGetOuter(word->m_hObj));
    ASSERT_EQ(4u, words.size());

    struct Case {
        const char* word;
        int n, caseSensitive;
        int expected;   // index into words, -1 none
    };
    // n counts matches from zero. Without case, "the" matches words 0 and 2, so n = 1 gives word 2
    // and n = 2, past the end, stays on word 2. With case, "the" skips word 0, and "The" has only
    // word 0 to give, even for n = 5.
    const Case cases[] = {
        {"the", 0, 0, 0}, {"the", 1, 0, 2}, {"the", 2, 0, 2}, {"the", 0, 1, 2},
        {"The", 5, 1, 0}, {"dog", 0, 1, 3}, {"cow", 0, 0, -1},
    };
    for (const Case& c : cases) {
        // The value 1 is a marker that is only compared, never followed. For "cow" it must come
        // back unchanged, which shows that a miss returns 1 and leaves the output alone.
        _XUIOBJ* found = reinterpret_cast<_XUIOBJ*>(1);
        EXPECT_EQ(1, ISText_FindWord(text, c.word, c.n, &found, c.caseSensitive)) << c.word << c.n;
        EXPECT_EQ(c.expected < 0 ? reinterpret_cast<_XUIOBJ*>(1) : words[c.expected], found) << c.word << c.n;
    }
    _XUIOBJ* out = nullptr;
    // A word control is not a story text, so it is refused with 0, unlike a word that is merely
    // not found.
    EXPECT_EQ(0, ISText_FindWord(words[0], "the", 0, &out, 0));
    EXPECT_EQ(0, ISText_FindWord(nullptr, "the", 0, &out, 0));
    EXPECT_EQ(1, ISText_GetWord(text, -1, &out));
    EXPECT_EQ(nullptr, out);
    EXPECT_EQ(0, ISText_GetWord(nullptr, 1, &out));
    EXPECT_EQ(0, ISText_IsPlaying(nullptr));
    EXPECT_EQ(0, ISText_PlayStoryHighlight(words[0]));
}

TEST_F(ISTextTest, WordGroupsHighlightAndStopByTheFirstWordsId)
{
    _XUIOBJ* text = Make("ISMediaText", 0, 0, 200, 20);
    std::vector<_XUIOBJ*> words = {Word(text, "a"), Word(text, "b"), Word(text, "c")};
    int id = -1;
    EXPECT_EQ(1, ISText_PlayHighlight(words.data(), 3, &id));
    EXPECT_EQ(id, HighlightId(words[0]));
    EXPECT_EQ(1, ISText_IsHighlighting(words.data(), 3, id));
    // Passing -1 as the id asks for any highlight, whichever call started it.
    EXPECT_EQ(1, ISText_IsHighlighting(words.data(), 3, -1));
    EXPECT_EQ(0, ISText_IsHighlighting(words.data(), 0, -1));

    // Another id: the first word refuses, all three stay highlighted.
    EXPECT_EQ(0, ISText_StopHighlight(words.data(), 3, id + 1));
    for (_XUIOBJ* word : words)
        EXPECT_NE(-1, HighlightId(word));
    EXPECT_EQ(1, ISText_StopHighlight(words.data(), 3, id));
    for (_XUIOBJ* word : words)
        EXPECT_EQ(-1, HighlightId(word));
    EXPECT_EQ(0, ISText_IsHighlighting(words.data(), 3, -1));

    // A handle of another class stops the walk; earlier words keep theirs.
    std::vector<_XUIOBJ*> mixed = {words[0], text, words[2]};
    // The id output is optional, so null is accepted here. The return of 0 does not mean nothing
    // happened: the first word is already highlighted when the second entry fails.
    EXPECT_EQ(0, ISText_PlayHighlight(mixed.data(), 3, nullptr));
    EXPECT_NE(-1, HighlightId(words[0]));
    EXPECT_EQ(-1, HighlightId(words[2]));
    std::vector<_XUIOBJ*> withNull = {nullptr, words[2]};
    EXPECT_EQ(0, ISText_PlayHighlight(withNull.data(), 2, nullptr));
    EXPECT_EQ(0, ISText_IsHighlighting(withNull.data(), 2, -1));

    int times[] = {100, 200};
    // A zero count, a null time array and a handle that is no word are each refused before the
    // valid call with two times succeeds.
    EXPECT_EQ(0, ISText_PlaySisi(words[1], times, 0));
    EXPECT_EQ(0, ISText_PlaySisi(words[1], nullptr, 2));
    EXPECT_EQ(0, ISText_PlaySisi(text, times, 2));
    EXPECT_EQ(1, ISText_PlaySisi(words[1], times, 2));
    EXPECT_EQ(1, ISText_StopSisi(words[1]));
    EXPECT_EQ(0, ISText_StopSisi(nullptr));
}

// A control that answers the highlight message as a story text does.
XUIRESULT AnswerHighlight(_XUIOBJ* hObj, XUIMessage* message)
{
    if (message->dwMessage == XM_IS_HIGHLIGHT_WORD) {
        auto* data = static_cast<ISHighlightWord*>(message->pvData);
        // Only word index 2 with start 1 is answered. Any other request leaves bHandled untouched
        // and still returns XUI_S_OK, so the sender must tell the cases apart by the data, not the
        // result.
        if (message->cbData == sizeof(ISHighlightWord) && data->wordIndex == 2 && data->start == 1) {
            data->word = hObj;
            message->bHandled = 1;
        }
    }
    return XUI_S_OK;
}

TEST_F(ISTextTest, HighlightSendsTheMessageAndReturnsTheWordHandle)
{
    _XUIOBJ* text = Make("ISMediaText", 0, 0, 200, 20);
    PFN_XUIMESSAGEFILTER old = XuiSetMessageFilter(&AnswerHighlight);
    _XUIOBJ* word = reinterpret_cast<_XUIOBJ*>(1);
    EXPECT_EQ(1, ISText_Highlight(text, 2, 1, &word, 0));
    EXPECT_EQ(XuiGetOuter(text), word);
    // Setting the marker again proves that a failed call clears the output to null, in contrast to
    // ISText_FindWord.
    word = reinterpret_cast<_XUIOBJ*>(1);
    EXPECT_EQ(0, ISText_Highlight(text, 3, 1, &word, 0));
    EXPECT_EQ(nullptr, word);
    // The filter sees every message sent, so the old one goes back before the test ends. The
    // checks above are EXPECTs, which do not return early and skip this.
    XuiSetMessageFilter(old);
    word = reinterpret_cast<_XUIOBJ*>(1);
    EXPECT_EQ(0, ISText_Highlight(nullptr, 2, 1, &word, 0));
    EXPECT_EQ(nullptr, word);
}

using ISTextStage = stagetest::ISCoreStage;

TEST_F(ISTextStage, ALevelZeroTextBeforeTheLevelTextsIsTheCurrentStory)
{
    _XUIOBJ* spread = ISCore_CurrentScene(IStage::NavID_Book);
    ASSERT_NE(nullptr, spread);
    ASSERT_EQ(spread, ISCore_GetTopmostScene());
    EXPECT_EQ(nullptr, ISText_GetCurrentStory(-1, nullptr));
    EXPECT_EQ(0, ISText_IsCurrentStoryValid());
    EXPECT_EQ(0, ISText_PlayStory(-1, nullptr));
    EXPECT_EQ(0, ISText_StopStory(-1, nullptr));

    const int page = ISCore_GetPageId();
    const int level = ISCore_GetReadLevel();
    _XUIOBJ* levelText = nullptr;
    ASSERT_EQ(XUI_S_OK, XuiCreateObject("ISMediaText", &levelText));
    ASSERT_EQ(XUI_S_OK, XuiElementAddChild(spread, levelText));
    // A text of level 0 would match every level, so level 1 stands in when the stage reads at
    // level 0. That text then does not match the read level, which is why the next checks are
    // skipped in that case.
    SetStory(levelText, 1, level == 0 ? 1 : level, page);
    if (level != 0) {
        EXPECT_EQ(MediaText(levelText), ISText_GetCurrentStory(-1, nullptr));
        EXPECT_EQ(1, ISText_IsCurrentStoryValid());
    }

    _XUIOBJ* everyLevel = nullptr;
    ASSERT_EQ(XUI_S_OK, XuiCreateObject("ISMediaText", &everyLevel));
    // Placed before the level text, this one is met first in the depth-first search.
    ASSERT_EQ(XUI_S_OK, XuiElementInsertChild(spread, everyLevel, nullptr, levelText));
    SetStory(everyLevel, 2, 0, page + 5);
    EXPECT_EQ(MediaText(everyLevel), ISText_GetCurrentStory(-1, nullptr));
    // Being found is not enough to be valid: this text has level 0 and a page five past the
    // current one.
    EXPECT_EQ(0, ISText_IsCurrentStoryValid());
    // Asking by id reaches the level text although the level 0 text still precedes it.
    EXPECT_EQ(MediaText(levelText), ISText_GetCurrentStory(1, nullptr));
    EXPECT_EQ(1, ISText_PlayStory(1, nullptr));
    EXPECT_EQ(1, ISText_StopStory(2, nullptr));

    // A popup child above the spread becomes the topmost scene.
    _XUIOBJ* popupChild = nullptr;
    ASSERT_EQ(XUI_S_OK, XuiCreateObject("XuiScene", &popupChild));
    ASSERT_EQ(XUI_S_OK, XuiElementAddChild(ISCore_CurrentScene(IStage::NavID_PopUp), popupChild));
    EXPECT_EQ(popupChild, ISCore_GetTopmostScene());
    // The search starts at the topmost scene. The popup child holds no story text, so nothing is
    // found even though the spread still has both.
    EXPECT_EQ(nullptr, ISText_GetCurrentStory(-1, nullptr));
}

}  // namespace
