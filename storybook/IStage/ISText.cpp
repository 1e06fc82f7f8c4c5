/*
 * Finds story text and word controls in the XUI tree and forwards play, stop, search and highlight
 * requests to them. Functions working on the current story go through ISText_GetCurrentStory,
 * which supplies the stage's page and reading level to ISText_FindStoryText and its recursive
 * walk. The others take a handle and cast it with ISObjectCast, and a failed cast becomes a 0
 * result. Word handles go back to the caller as outer handles, while the group functions walk an
 * array in order and treat its first element specially.
 */
#include "IStage/ISText.h"

#include "IStage/ISActiveText.h"
#include "IStage/ISCore.h"
#include "IStage/ISMediaText.h"
#include "IStage/ISMessageIds.h"
#include "IStage/ISObjectCast.h"
#include "IStage/ISSound.h"
#include "IStage/IStageModule.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XuiMessage.h"

#include <vector>

using IStage::ISActiveText;
using IStage::ISMediaText;
using IStage::ISObjectCast;

namespace {

// A text id overrides page and level altogether. Without one, a level 0 text fits every request:
// asked for page 3 at level 2, a text with level 0 and page 7 still matches.
bool Matches(const ISMediaText& text, int page, int level, int textId)
{
    if (textId != -1)
        return text.m_nTextId == textId;
    return (text.m_nLevel == level && text.m_nPage == page) || text.m_nLevel == 0;
}

// Depth first, a child before its own children.
ISMediaText* FindUnder(_XUIOBJ* parent, int page, int level, int textId)
{
    _XUIOBJ* child = nullptr;
    XuiElementGetFirstChild(parent, &child);
    for (; child; XuiElementGetNext(child, &child)) {
        ISMediaText* text = ISObjectCast<ISMediaText>(child);
        if (text && Matches(*text, page, level, textId))
            return text;
        // Runs for a story text that did not match as well, so nested texts are still reached. The
        // parent passed in is itself not tested.
        if (ISMediaText* found = FindUnder(child, page, level, textId))
            return found;
    }
    return nullptr;
}

}  // namespace

ISMediaText* ISText_FindStoryText(int page, int level, int textId, _XUIOBJ* scene)
{
    _XUIOBJ* start = scene ? scene : ISCore_GetTopmostScene();
    return start ? FindUnder(start, page, level, textId) : nullptr;
}

ISMediaText* ISText_GetCurrentStory(int textId, _XUIOBJ* scene)
{
    return ISText_FindStoryText(ISCore_GetPageId(), ISCore_GetReadLevel(), textId, scene);
}

ISMediaText* ISText_GetPageStory()
{
    _XUIOBJ* book = ISCore_CurrentScene(IStage::NavID_Book);
    // The null check cannot be left to the callee, which would take a null scene as a request for
    // the topmost one.
    return book ? ISText_GetCurrentStory(-1, book) : nullptr;
}

int ISText_IsCurrentStoryValid()
{
    const ISMediaText* text = ISText_GetCurrentStory(-1, nullptr);
    return text && text->m_nLevel != 0 ? 1 : 0;
}

int ISText_PlayStory(int textId, _XUIOBJ* scene)
{
    ISMediaText* text = ISText_GetCurrentStory(textId, scene);
    if (!text)
        return 0;
    text->PlayStoryText();
    return 1;
}

int ISText_StopStory(int textId, _XUIOBJ* scene)
{
    // Comes before the lookup, so it runs even when no story text is found and 0 is returned.
    ISSnd_EndSync();
    ISMediaText* text = ISText_GetCurrentStory(textId, scene);
    if (!text)
        return 0;
    text->StopStoryText();
    return 1;
}

int ISText_PlayStoryHighlight(_XUIOBJ* text)
{
    ISMediaText* media = ISObjectCast<ISMediaText>(text);
    return media ? media->PlayStoryText() : 0;
}

int ISText_StopStoryHighlight(_XUIOBJ* text)
{
    ISMediaText* media = ISObjectCast<ISMediaText>(text);
    return media ? media->StopStoryText() : 0;
}

int ISText_IsPlaying(_XUIOBJ* text)
{
    const ISMediaText* media = ISObjectCast<ISMediaText>(text);
    return media && media->m_bPlaying ? 1 : 0;
}

int ISText_FindWord(_XUIOBJ* text, const char* word, int n, _XUIOBJ** outWord, int caseSensitive)
{
    ISMediaText* media = ISObjectCast<ISMediaText>(text);
    if (!media)
        return 0;
    // A null word skips the search but still returns 1, so callers must preset outWord to tell a
    // miss from a hit.
    ISActiveText* found = word ? media->FindWord(word, n, caseSensitive) : nullptr;
    if (found && outWord)
        *outWord = XuiGetOuter(found->m_hObj);
    return 1;
}

int ISText_GetWord(_XUIOBJ* text, int wordId, _XUIOBJ** outWord)
{
    ISMediaText* media = ISObjectCast<ISMediaText>(text);
    if (!media)
        return 0;
    // Id -1 counts as no word: the result is 1 and outWord keeps its value.
    ISActiveText* found = wordId == -1 ? nullptr : media->FindWord(wordId);
    if (found && outWord)
        *outWord = XuiGetOuter(found->m_hObj);
    return 1;
}

int ISText_Highlight(_XUIOBJ* text, int wordIndex, int start, _XUIOBJ** outWord, int allWords)
{
    if (outWord)
        *outWord = nullptr;
    if (!text)
        return 0;
    // The receiver writes the word's handle into this local record, which is read back once the
    // send returns.
    ISHighlightWord data = {wordIndex, nullptr, start, allWords};
    XUIMessage message;
    XuiMessage(&message, XM_IS_HIGHLIGHT_WORD);
    message.cbData = sizeof data;
    message.pvData = &data;
    if (XUI_FAILED(XuiSendMessage(XuiGetOuter(text), &message)))
        return 0;
    if (outWord)
        *outWord = data.word;
    return message.bHandled;
}

int ISText_PlayHighlight(_XUIOBJ** words, int count, int* outId)
{
    // A null array or a count of 0 skips the loop and succeeds. Only the first word reports its
    // highlight id, which then stands for the group.
    for (int i = 0; words && i < count; ++i) {
        ISActiveText* word = ISObjectCast<ISActiveText>(words[i]);
        if (!word || !word->Highlight(i == 0 ? outId : nullptr))
            return 0;
    }
    return 1;
}

int ISText_StopHighlight(_XUIOBJ** words, int count, int id)
{
    for (int i = 0; words && i < count; ++i) {
        ISActiveText* word = ISObjectCast<ISActiveText>(words[i]);
        // The id belongs to the first word alone, so the others get -1, which removes a highlight
        // under any id.
        if (!word || !word->DeHighlight(i == 0 ? id : -1))
            return 0;
    }
    return 1;
}

int ISText_IsHighlighting(_XUIOBJ** words, int count, int id)
{
    for (int i = 0; words && i < count; ++i) {
        const ISActiveText* word = ISObjectCast<ISActiveText>(words[i]);
        if (!word)
            return 0;
        // With id -1 any running highlight counts, since a word without one holds -1 in
        // m_nHighlightInst.
        if (id == -1 ? word->m_nHighlightInst != -1 : word->m_nHighlightInst == id)
            return 1;
    }
    return 0;
}

int ISText_PlaySisi(_XUIOBJ* word, int* times, int count)
{
    ISActiveText* active = ISObjectCast<ISActiveText>(word);
    if (!active || !times || count <= 0)
        return 0;
    // The times are copied into a vector, so the caller's array is not needed after the call.
    active->BeginGlobalHighlight(std::vector<int>(times, times + count));
    return 1;
}

int ISText_StopSisi(_XUIOBJ* word)
{
    ISActiveText* active = ISObjectCast<ISActiveText>(word);
    if (!active)
        return 0;
    active->EndGlobalHighlight();
    return 1;
}
