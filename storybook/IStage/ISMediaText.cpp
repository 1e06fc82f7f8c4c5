/*
 * Shows a story text as one child control per word and works on those words for narration, for a
 * drag exercise and for editing the text box. ReflushContent creates the words, ReflushPosition
 * breaks them into lines and rebuilds the drag and dictionary frames, and ReflushVisibility shows
 * the lines of the current page. One timer moves the narration highlight along by the list of
 * times, another carries dropped words to their places below the box. The order of m_Words is
 * shared by layout, highlight and drawing, and m_DragIndices holds positions in it. OnRender draws
 * the words in one batch and replays the recorded quads while a reading of the words' state stays
 * the same.
 */
#include "IStage/ISMediaText.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "DataBase/Curriculum/Curricular_ShakeAndDrag.h"
#include "DataBase/StoryTextBase.h"
#include "GEBase/Math/tRandom.h"
#include "GEBase/sys.h"
#include "GEBase/trace.h"
#include "GERender/GLDynamicRender.h"
#include "GERender/GLPort.h"
#include "GERender/RHI.h"
#include "GERender/Render2D.h"
#include "HUD/ZuziDorHUD_Mini.h"
#include "IStage/ISActiveText.h"
#include "IStage/ISCore.h"
#include "IStage/ISMessageIds.h"
#include "IStage/ISObjectCast.h"
#include "IStage/ISShakeAndDrag.h"
#include "IStage/ISSound.h"
#include "IStage/ISText.h"
#include "IStage/ISStageContext.h"
#include "Tomora/ActivityState/ShakeAndDragState.h"
#include "Tomora/QzEngine.h"
#include "ZuziDor/ZuziDorConfig.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Class/XuiTextClass.h"
#include "xui/Class/XuiTextPresenterClass.h"
#include "xui/Class/XuiVisualClass.h"
#include "xui/Core/XuiFocus.h"
#include "xui/Core/XuiModule.h"
#include "xui/Core/XuiProperty.h"
#include "xui/Core/XuiRender.h"
#include "xui/Core/XuiRender_GL.h"
#include "xui/Core/XuiTimer.h"

using namespace Xui;

namespace IStage {

// Static, so switching edit mode on or off applies to every media text at once.
bool ISMediaText::m_bCanEdit = false;

namespace {

constexpr const char* kSource = "IStage/ISMediaText.cpp";
// The batch of the words: positions, texture coordinates and colours.
constexpr unsigned kWordBatchMode = 11;
constexpr float kEpsilon = 1.1920929e-7f;
constexpr float kHUDRefreshOpacity = 0.5f;
// The side of an edit-mode handle, in pixels.
constexpr float kHandleSize = 10.0f;
constexpr int kAnswerFrameTop = 20;
// With a word at y = 100 and a font height of 30, the answer frame reaches from 100 - 20 = 80 to
// 100 + 30 - 4 = 126.
constexpr int kAnswerFrameBottom = 4;
constexpr int kVDFrameTop = 4;
// The navigation layer of the compact book HUD.
constexpr unsigned kHUDLayer = 1;

bool IsNarrated(const ISActiveText* word)
{
    return !(word->m_Word.flags & Word::kNotNarrated);
}

// True for a token that begins with one of these marks. The layout keeps such a token on the line
// of the word before it, even past the box edge.
bool BreakHeld(const std::string& text)
{
    return !text.empty() && (text[0] == ',' || text[0] == '.' || text[0] == '?');
}

}  // namespace

// Properties

XUIRESULT ISMediaText_SetCanBeDraged(uint32_t, void* instance, const XUIElementPropVal* value)
{
    ISMediaText* text = static_cast<ISMediaText*>(instance);
    if (!text || !value)
        return XUI_E_POINTER;
    text->m_bCanBeDraged = value->boolVal ? 1 : 0;
    // The property is copied into the flags of the words that exist now; words created afterwards
    // bring their own flags from the story.
    for (ISActiveText* word : text->m_Words) {
        if (text->m_bCanBeDraged)
            word->m_Word.flags |= Word::kDragged;
        else
            word->m_Word.flags &= uint8_t(~Word::kDragged);
    }
    return XUI_S_OK;
}

const XUIElementPropDef* ISMediaText::_GetPropDef(uint32_t* count)
{
    static XUIElementPropDef table[6];
    static bool filled = false;
    if (!filled) {
        table[0] = XuiPropDef<ISMediaText>("CanBeDraged", XUI_EPT_BOOL, &ISMediaText::m_bCanBeDraged,
                                           XuiDefault_False(), "checkbox bool");
        // Has to be set before the sort below, which may move the entry to another place in the
        // table.
        table[0].pfnSetProp = &ISMediaText_SetCanBeDraged;
        table[1] = XuiPropDef<ISMediaText>("Level", XUI_EPT_INTEGER, &ISMediaText::m_nLevel, XuiDefault_IntegerOne(),
                                           "lineedit integer");
        table[2] = XuiPropDef<ISMediaText>("PageID", XUI_EPT_INTEGER, &ISMediaText::m_nPage, XuiDefault_IntegerOne(),
                                           "lineedit integer");
        table[3] = XuiPropDef<ISMediaText>("Play", XUI_EPT_BOOL, &ISMediaText::m_bPlay, XuiDefault_False(),
                                           "checkbox bool");
        table[4] = XuiPropDef<ISMediaText>("XSpace", XUI_EPT_INTEGER, &ISMediaText::m_nXSpace,
                                           XuiDefault_IntegerZero(), "lineedit integer");
        table[5] = XuiPropDef<ISMediaText>("YSpace", XUI_EPT_INTEGER, &ISMediaText::m_nYSpace,
                                           XuiDefault_IntegerZero(), "lineedit integer");
        filled = true;
    }
    XuiSortPropDefs(table, 6);
    *count = 6;
    return table;
}

XUIRESULT ISMediaText::OnCreate()
{
    // Rendering is bound straight to OnRender of this object, so the delegate holds a pointer to
    // this instance.
    m_hObj->renderDelegate.Bind<ISMediaText, &ISMediaText::OnRender>(this);
    const XUIRESULT hr = XuiSetDefaultProps(this, &_GetPropDef);
    m_nDrawFlags = 0x120;
    return hr;
}

// Words

XuiTextLook* FindVisualTextLook(_XUIOBJ* control)
{
    _XUIOBJ* visual = nullptr;
    if (XUI_FAILED(XuiControlGetVisual(XuiGetOuter(control), &visual)) || !visual)
        return nullptr;
    // Looks at the direct children of the visual in order and takes the first one that is a text
    // presenter or a text; deeper levels are not searched.
    _XUIOBJ* child = nullptr;
    for (XuiElementGetFirstChild(visual, &child); child; XuiElementGetNext(child, &child)) {
        if (_XUIOBJ* part = XuiDynamicCast(child, XuiTextPresenter::s_hClass))
            return static_cast<XuiTextPresenter*>(part->pInstance);
        if (_XUIOBJ* text = XuiDynamicCast(child, XuiText::s_hClass))
            return static_cast<XuiText*>(text->pInstance);
    }
    return nullptr;
}

void ISMediaText::FindFontInfo()
{
    // When the visual has no text part, the font and draw flags from before are kept.
    if (const XuiTextLook* look = FindVisualTextLook(m_hObj)) {
        m_pFont = look->m_pFont;
        m_nDrawFlags = look->m_TextStyle;
    }
}

// Creates a word control under this text and fills it from the record. The output stays null on
// failure, and callers leave such a word out of their list.
void ISMediaText::InitActiveText(ISActiveText** out, const Word& word)
{
    *out = nullptr;
    _XUIOBJ* object = nullptr;
    if (XUI_FAILED(XuiCreateObject(ISActiveText::kClassName, &object)) || !object)
        return;
    if (XUI_FAILED(XuiElementAddChild(XuiGetOuter(m_hObj), object))) {
        // The object has no parent yet, so it has to be destroyed here or nothing would hold it.
        XuiDestroyObject(object);
        return;
    }
    XuiSendMessageData(object, XM_INIT, nullptr, 0);
    ISActiveText* active = ISObjectCast<ISActiveText>(object);
    if (!active)
        return;
    active->m_Word.text = word.text;
    active->m_Word.time = word.time;
    // Goes through the flags one bit at a time, from kICanRead up to kPlaceholder, and copies both
    // set and cleared ones. Bits outside that range keep what the new word started with.
    for (uint8_t bit = Word::kICanRead; bit <= Word::kPlaceholder; bit = uint8_t(bit << 1)) {
        if (word.flags & bit)
            active->m_Word.flags |= bit;
        else
            active->m_Word.flags &= uint8_t(~bit);
    }
    active->m_Word.extra = word.extra;
    active->m_Word.vpw = word.vpw;
    active->SetText(word.text.c_str());
    XuiControl* own = XuiControlFromHandle(m_hObj);
    XuiControl* control = XuiControlFromHandle(object);
    // The word takes over this text's visual name before XM_INIT_RESOURCES is sent, so the name is
    // in place when the word handles that message.
    if (own && control)
        control->m_Visual = own->m_Visual;
    XuiSendMessageData(object, XM_INIT_RESOURCES, nullptr, 0);
    XuiElementSetShow(object, 1);
    *out = active;
}

void ISMediaText::ResetActiveVector()
{
    for (ISActiveText* word : m_Words) {
        _XUIOBJ* outer = XuiGetOuter(word->m_hObj);
        // Taken out of the element tree before it is destroyed, so that the parent keeps no link
        // to a freed child.
        XuiElementUnlink(outer);
        XuiDestroyObject(outer);
    }
    m_Words.clear();
    // The drag records point at the words just destroyed, so they have to go together with them.
    m_DragInfos.clear();
    m_bWordsDropped = false;
}

// Replaces the whole content. The signal comes after the layout, so listeners find the new words
// already placed.
void ISMediaText::ReflushContent(const StoryText& story)
{
    ResetActiveVector();
    m_ContentText = story.text;
    for (const Word& word : story.words) {
        ISActiveText* active = nullptr;
        InitActiveText(&active, word);
        if (active)
            m_Words.push_back(active);
    }
    ReflushPosition(0);
    m_SigContentChanged.emit(this);
}

void ISMediaText::ReflushContent(const std::string& text)
{
    StoryText story;
    initStoryText(text, story);
    ReflushContent(story);
}

// Layout

int ISMediaText::GetActiveTextTotallength()
{
    if (!m_pFont)
        return 0;
    int total = 0;
    for (ISActiveText* word : m_Words)
        total += FTF_GetStringWidth(m_pFont, word->m_Word.text.c_str());
    return total;
}

int ISMediaText::GetMaxDragWordLength()
{
    // Without a font the answer is -1, while 0 means that there is a font but no drag word with a
    // width.
    if (!m_pFont)
        return -1;
    int widest = 0;
    for (ISActiveText* word : m_Words) {
        if (word->m_Word.flags & Word::kDragged)
            widest = std::max(widest, FTF_GetStringWidth(m_pFont, word->m_Word.text.c_str()));
    }
    return widest;
}

// Breaks the words into lines with line "start" at the top and rebuilds all frames that depend on
// positions. Returns 0 when nothing can be laid out, else the result of ReflushVisibility.
int ISMediaText::ReflushPosition(int start)
{
    // Emptied before the early returns, so a layout that fails leaves no frames from the previous
    // one.
    m_VDFrames.clear();
    m_DragInfos.clear();
    FindFontInfo();
    if (!m_pFont)
        return 0;
    const int fontHeight = FTF_GetFontHeight(m_pFont);
    const int pitch = fontHeight + FTF_GetLineSpace(m_pFont) + m_nLeading;
    // A font and leading that give no line height would divide by zero.
    if (pitch <= 0) {
        TraceCategoryGuard guard(kTraceCategoryAll);
        trace(kSource, __LINE__, false, false, false, "[ISMediaText] %s: line height %d, nothing laid out\n",
              XuiObjectId(m_hObj), pitch);
        return 0;
    }
    float boxWidth = 0.0f, boxHeight = 0.0f;
    ISQueryBounds(XuiGetOuter(m_hObj), &boxWidth, &boxHeight);
    // Whole lines only: a box 200 high with a pitch of 48 holds 4. A box lower than one pitch
    // gives 0.
    m_nLinesPerPage = static_cast<int>(boxHeight) / pitch;

    // Each word is measured once a layout: the indent, the slot and the
    // placing below all read these widths.
    m_WordWidths.resize(m_Words.size());
    int total = 0;
    int dragWidth = 0;
    for (size_t i = 0; i < m_Words.size(); ++i) {
        const Word& record = m_Words[i]->m_Word;
        const int width = FTF_GetStringWidth(m_pFont, record.text.c_str());
        m_WordWidths[i] = width;
        total += width;
        if (record.flags & Word::kDragged)
            dragWidth = std::max(dragWidth, width);
    }
    int x = 0;
    // The indent is used only when the whole text fits on one line: 300 of text in a box of 400
    // starts at 50. Longer text starts at the left edge.
    if (total < boxWidth && (m_nDrawFlags & FTF_ALIGN_HCENTER))
        x = static_cast<int>((boxWidth - float(total)) * 0.5f);

    if (start >= m_nLineCount)
        start = m_nFirstLine;
    if (start < 0)
        start = 0;
    m_nFirstLine = start;

    // Drag words sit in slots a whole number of underscores wide.
    const int underscore = FTF_GetStringWidth(m_pFont, "_");
    int slotChars = 0;
    int slot = 0;
    if (dragWidth > 0) {
        if (underscore > 0) {
            // Rounds up to whole underscores: a widest drag word of 95 with an underscore of 10
            // gives 10 characters and a slot of 100.
            slotChars = (dragWidth + underscore - 1) / underscore;
            slot = slotChars * underscore;
        } else {
            // A font without "_" gives the slot the widest drag word.
            slotChars = 1;
            slot = dragWidth;
        }
    }

    // A word's width as measured above; the list is read again each step, so
    // a word added while the words are set is measured here.
    auto widthAt = [this](size_t i) {
        return i < m_WordWidths.size() ? m_WordWidths[i] : FTF_GetStringWidth(m_pFont, m_Words[i]->m_Word.text.c_str());
    };
    int line = 0;
    int y = 1;
    for (size_t i = 0; i < m_Words.size(); ++i) {
        ISActiveText* word = m_Words[i];
        ISActiveText* prev = i > 0 ? m_Words[i - 1] : nullptr;
        ISActiveText* next = i + 1 < m_Words.size() ? m_Words[i + 1] : nullptr;
        Word& record = word->m_Word;
        const bool blank = (record.flags & Word::kPlaceholder) != 0;
        const bool dragged = (record.flags & Word::kDragged) != 0;
        // An empty placeholder is filled with underscores for the slot, and its width is measured
        // again because the stored one belonged to the empty text. The filled text stays in the
        // record for later layouts.
        if (blank && record.text.empty()) {
            record.text.assign(size_t(slotChars), '_');
            if (i < m_WordWidths.size())
                m_WordWidths[i] = FTF_GetStringWidth(m_pFont, record.text.c_str());
        }
        const float width = float(widthAt(i));
        const float height = float(fontHeight);
        // A drag word sits in the middle of its slot. For the first word nothing before it has
        // added the left half of the gap: a slot of 100 and a width of 60 start it at 20.
        if (i == 0 && dragged)
            x += static_cast<int>(float(slot) - width) / 2;
        word->SetBounder(width, height);

        // The right end decides on the line break. For a drag word it is the end of its slot, and
        // x already includes the left gap: x = 20, slot 100 and width 60 give 120 - 20 = 100.
        int right;
        if (blank)
            right = x + slot;
        else if (dragged)
            right = static_cast<int>(float(x + slot) - (float(slot) - width) / 2.0f);
        else
            right = x + static_cast<int>(width);
        const bool prevBreaks = prev && (prev->m_Word.flags & Word::kLineReturn);
        // The first token has no line to leave: an over-wide one overflows
        // line 0 instead of leaving it empty.
        if ((prev && float(right) >= boxWidth) || prevBreaks) {
            if (BreakHeld(record.text)) {
                // A line return before a punctuation mark is moved onto the mark. In "end" with a
                // return followed by ".", the full stop stays on the line and the word after it
                // starts the new one.
                if (prevBreaks) {
                    prev->m_Word.flags &= uint8_t(~Word::kLineReturn);
                    record.flags |= Word::kLineReturn;
                }
            } else {
                ++line;
                y = (line - start) * pitch;
                x = dragged ? static_cast<int>((float(slot) - width) * 0.5f) : 0;
            }
        }
        word->m_nLine = line;
        const XUIVector position = {float(x), float(y), 0.0f};
        XuiElementSetPosition(XuiGetOuter(word->m_hObj), &position);

        if (blank) {
            // A placeholder takes no width of its own. It moves x by half the gap of the next
            // word, so that this word comes to stand in the middle of the underscores.
            if (next)
                x += static_cast<int>(float(slot) - float(widthAt(i + 1))) / 2;
        } else if (dragged) {
            // The left gap is already part of x and is taken off again for the frame. With x =
            // 120, slot 100 and width 60, the frame runs from 100 to 200 and the next word starts
            // at 200.
            const int off = x == 0 ? 0 : static_cast<int>((float(slot) - width) * 0.5f);
            DragTextInfo info = {};
            info.word = word;
            info.frame[0] = float(x - off);
            info.frame[1] = float(y - kAnswerFrameTop);
            info.frame[2] = float(x + slot - off);
            info.frame[3] = float(y) + height - float(kAnswerFrameBottom);
            m_DragInfos.push_back(info);
            x = x + slot - off;
        } else if (record.flags & Word::kVisualDictionary) {
            m_VDFrames.push_back(Frame{float(x + 1), float(y - kVDFrameTop), float(x + 1) + width,
                                       float(y - kVDFrameTop) + height});
            x += static_cast<int>(width);
        } else if (next && (next->m_Word.flags & Word::kDragged)) {
            // A drag word without a placeholder before it gets its left gap from the word in front
            // of it.
            const float nextWidth = float(widthAt(i + 1));
            x += static_cast<int>(width) + static_cast<int>(float(slot) - nextWidth) / 2;
        } else {
            x += static_cast<int>(width);
        }
    }
    // At least 1, also for a text without words.
    m_nLineCount = line + 1;
    return ReflushVisibility(start);
}

int ISMediaText::ReflushVisibility(int start)
{
    // Level 0 ties the text to no page: the show state of the words is left as it is.
    if (m_nLevel == 0)
        return 1;
    const bool match = m_nPage == ISCore_GetPageId() && m_nLevel == ISCore_GetReadLevel();
    for (ISActiveText* word : m_Words) {
        const bool onPage = word->m_nLine >= start && word->m_nLine <= start + m_nLinesPerPage - 1;
        XuiElementSetShow(XuiGetOuter(word->m_hObj), match && onPage ? 1 : 0);
    }
    m_bVisible = match ? 1 : 0;
    return m_bVisible;
}

int ISMediaText::IsVisiable()
{
    XuiElement* element = XuiElementFromHandle(m_hObj);
    // Needs the page match, the element's own show property and its show state together.
    return m_bVisible && element && element->m_Show && element->m_bShowState ? 1 : 0;
}

int ISMediaText::TurnBack()
{
    const int before = m_nFirstLine;
    // The new start may be negative; ReflushPosition raises it to 0. Comparing the first line
    // afterwards tells whether the page really turned.
    ReflushPosition(m_nFirstLine - m_nLinesPerPage);
    return m_nFirstLine != before ? 1 : 0;
}

int ISMediaText::TurnForward()
{
    const int before = m_nFirstLine;
    ReflushPosition(m_nFirstLine + m_nLinesPerPage);
    return m_nFirstLine != before ? 1 : 0;
}

void ISMediaText::TurnToByID(int id)
{
    if (ISActiveText* word = FindWord(id))
        ReflushPosition(word->m_nLine);
}

// Finding words

ISActiveText* ISMediaText::FindWord(const char* text, int n, int flag)
{
    if (!text)
        return nullptr;
    // n counts matches from 0. If there are fewer, the last match is returned: with two matches, n
    // = 5 gives the second. A non-zero flag makes the comparison case-sensitive.
    ISActiveText* found = nullptr;
    int seen = 0;
    for (ISActiveText* word : m_Words) {
        if (!IsNarrated(word))
            continue;
        const char* own = word->m_Word.text.c_str();
        if (flag ? std::strcmp(own, text) != 0 : strcasecmp(own, text) != 0)
            continue;
        found = word;
        if (seen++ == n)
            break;
    }
    return found;
}

// The returned array belongs to m_FoundWords and is valid until the next call, which refills it.
// Without a match the result is null and the count 0.
ISActiveText** ISMediaText::FindWordList(const char* text, int* count, int flag)
{
    m_FoundWords.clear();
    for (ISActiveText* word : m_Words) {
        if (!text || !IsNarrated(word))
            continue;
        const char* own = word->m_Word.text.c_str();
        if (flag ? std::strcmp(own, text) == 0 : strcasecmp(own, text) == 0)
            m_FoundWords.push_back(word);
    }
    if (count)
        *count = static_cast<int>(m_FoundWords.size());
    return m_FoundWords.empty() ? nullptr : m_FoundWords.data();
}

ISActiveText* ISMediaText::FindWord(int id)
{
    // -1 stands for no word, so words that carry this id themselves are not found by it.
    if (id == -1)
        return nullptr;
    for (ISActiveText* word : m_Words) {
        if (word->m_nWordId == id)
            return word;
    }
    return nullptr;
}

// Cuts at each character of the filter and drops empty pieces: "1.2, 3.4" cut at spaces and commas
// gives "1.2" and "3.4". An empty filter keeps the text whole.
void SplitStringByFilter(const std::string& text, std::vector<std::string>& pieces, const std::string& filter)
{
    pieces.clear();
    if (filter.empty()) {
        if (!text.empty())
            pieces.push_back(text);
        return;
    }
    size_t from = 0;
    while (from < text.size()) {
        const size_t cut = text.find_first_of(filter, from);
        const size_t end = cut == std::string::npos ? text.size() : cut;
        if (end > from)
            pieces.push_back(text.substr(from, end - from));
        from = end + 1;
    }
}

// Narration

void ISMediaText::ReflushHighlight(const std::vector<int>& times)
{
    m_HighlightTimes = times;
}

void ISMediaText::ReflushHighlight(const std::string& text)
{
    m_HighlightTimes.clear();
    if (text.empty())
        return;
    std::vector<std::string> pieces;
    SplitStringByFilter(text, pieces, " ,\"");
    // Times come in as seconds and are kept as whole milliseconds: "0.5,1.25" gives 500 and 1250.
    // A piece that is not a number becomes 0.
    for (const std::string& piece : pieces)
        m_HighlightTimes.push_back(static_cast<int>(std::atof(piece.c_str()) * 1000.0));
}

void ISMediaText::BubbleState(NarrationState state)
{
    // The record lives on the stack of this call, so a handler has to copy what it wants to keep.
    ISMediaTextStateChanged record = {XuiGetOuter(m_hObj), state};
    XUIMessage message;
    XuiMessage(&message, XM_IS_MEDIA_TEXT_STATE_CHANGED);
    message.cbData = sizeof(record);
    message.pvData = &record;
    XuiBubbleMessage(XuiGetOuter(m_hObj), &message);
}

void ISMediaText::ResizePlayedBits()
{
    // One bit per word in units of 32, rounded up: 40 words need 2 units. An empty text still gets
    // one, so the first unit exists at any time after this.
    const size_t length = std::max<size_t>(1, (m_Words.size() + 31) / 32);
    if (m_PlayedBits.size() != length)
        m_PlayedBits.assign(length, 0u);
    std::fill(m_PlayedBits.begin(), m_PlayedBits.end(), 0u);
}

void ISMediaText::ResetText()
{
    for (ISActiveText* word : m_Words) {
        // Clears the narration marks of a word together with its look; a mark left set would keep
        // the word from lighting up in the next run.
        word->m_bReached = 0;
        word->m_bHighlightOn = 0;
        word->PlayVisual("Normal", "EndNormal");
    }
}

// Starts the highlight from the first line. Returns 0 without changing anything when there are no
// times or the last one is zero, since such a list would be over at once.
int ISMediaText::PlayStoryText()
{
    if (m_HighlightTimes.empty() || m_HighlightTimes.back() == 0) {
        TraceCategoryGuard guard(kTraceCategoryAll);
        trace(kSource, __LINE__, false, false, false,
              "[ISMediaText] Page %d, MediaText %s, Highlight info end with zero, No Text Highlight Played!\n",
              m_nPage, XuiObjectId(m_hObj));
        return 0;
    }
    XuiKillTimer(m_hObj, kHighlightTimer);
    ReflushPosition(0);
    XuiSetTimer(m_hObj, kHighlightTimer, 0);
    m_nStartTime = sys::getTimeMS();
    ResizePlayedBits();
    // Set to -1 so that word 0 counts as newly reached on the first step.
    m_nLastIndex = -1;
    ResetText();
    BubbleState(NARRATION_STARTED);
    m_bPlaying = 1;
    return 1;
}

int ISMediaText::StopStoryText()
{
    // Does nothing unless narration is running, so repeated calls send the stopped message once.
    if (m_bPlaying != 1)
        return 0;
    if (XUI_SUCCEEDED(XuiKillTimer(m_hObj, kHighlightTimer)))
        BubbleState(NARRATION_STOPPED);
    ResetText();
    // Shrinks the marks to one unit; UpdateHighlight makes room again if a longer text needs it.
    m_PlayedBits.assign(1, 0u);
    m_bPlaying = 0;
    return 1;
}

// Moves the highlight to the word being spoken at "elapsed" milliseconds. Each entry of the list
// is the time at which the narrated word with the same index ends.
void ISMediaText::UpdateHighlight(int elapsed)
{
    const int count = static_cast<int>(m_HighlightTimes.size());
    if (count == 0)
        return;
    // With ends at 500, 900 and 1400, an elapsed time of 600 gives word 1. At exactly 1400 no
    // entry is later and the last index stays.
    int current = count - 1;
    for (int i = 0; i < count; ++i) {
        if (elapsed < m_HighlightTimes[size_t(i)]) {
            current = i;
            break;
        }
    }
    // Past the last end the run is over. The playing flag and the timer are cleared before the
    // message, so a handler that starts a new narration does not find the old one running.
    if (elapsed > m_HighlightTimes.back()) {
        m_bPlaying = 0;
        XuiKillTimer(m_hObj, kHighlightTimer);
        BubbleState(NARRATION_FINISHED);
        m_nLastIndex = -1;
        ResetText();
        return;
    }
    // The word list can have grown since narration began, and the marks are indexed by word
    // position below.
    if (m_PlayedBits.size() * 32 < m_Words.size())
        ResizePlayedBits();
    // k counts narrated words and matches the list of times, while j counts all words and selects
    // the mark. Words that are not narrated must not advance k.
    int k = 0;
    for (size_t j = 0; j < m_Words.size(); ++j) {
        ISActiveText* word = m_Words[j];
        if (!IsNarrated(word))
            continue;
        uint32_t& bits = m_PlayedBits[j / 32];
        const uint32_t bit = 1u << (j % 32);
        // Takes in the words passed since the last step. Going from word 1 to word 3, word 2 gets
        // the look of a finished word at once and word 3 lights up.
        if (m_nLastIndex < k && k <= current) {
            const int line = word->m_nLine;
            // A box lower than one line never turns by itself.
            if (line != 0 && m_nLinesPerPage > 0 && line % m_nLinesPerPage == 0 && line != m_nFirstLine)
                TurnForward();
            if (!word->m_bReached) {
                if (!(bits & bit)) {
                    if (k == current) {
                        word->PlayVisual("Focus", "EndFocus");
                        word->m_bHighlightOn = 1;
                    } else {
                        word->PlayVisual("KillFocus", "EndKillFocus");
                        word->m_bHighlightOn = 0;
                    }
                }
                word->m_bReached = 1;
            }
        } else if (k < m_nLastIndex && word->m_bReached) {
            // A word fades out one step after its successor lit up, because m_nLastIndex moves on
            // at the end of a step. The mark then keeps it dark if the clock steps back and
            // reaches it again.
            word->PlayVisual("KillFocus", "EndKillFocus");
            word->m_bHighlightOn = 0;
            word->m_bReached = 0;
            bits |= bit;
        }
        ++k;
    }
    m_nLastIndex = current;
}

// Highlights one word by id, or all of them for a negative id. Returns 0 when the id is not found;
// the word handle is filled in for a single word only.
int ISMediaText::HighlightWord(int id, int on, _XUIOBJ** word)
{
    if (word)
        *word = nullptr;
    // With no name set, a word look that ends is not taken for the end of a shake or an answer
    // marking.
    m_DragStateName.clear();
    if (id >= 0) {
        ISActiveText* found = FindWord(id);
        if (!found)
            return 0;
        if (on)
            found->Highlight(nullptr);
        else
            found->DeHighlight(-1);
        if (word)
            *word = XuiGetOuter(found->m_hObj);
        return 1;
    }
    for (ISActiveText* each : m_Words) {
        if (on) {
            // Marking the word as reached keeps UpdateHighlight from playing its look a second
            // time.
            each->m_bReached = 1;
            each->Highlight(nullptr);
        } else {
            each->m_bReached = 0;
            each->m_bHighlightOn = 0;
            each->DeHighlight(-1);
        }
    }
    return 1;
}

// Drag words

namespace {

// The longest word a drag word can match, as the comparison buffer holds it.
constexpr size_t kDragWordRoom = 64;
// Pixels between dropped words, and the words per row below the box.
constexpr int kDropSpacing = 10;
constexpr int kWordsPerDropRow = 4;
constexpr int kDragTimerPeriodMs = 10;
constexpr float kReturnMs = 300.0f;
// The pull back of the return animation before it heads home.
constexpr float kReturnPullBack = -1.5318282f;

bool IsDraggable(const ISActiveText* word) { return word && (word->m_Word.flags & Word::kDragged); }

void MoveTo(ISActiveText* word, float x, float y)
{
    const XUIVector position = {x, y, 0.0f};
    XuiElementSetPosition(XuiGetOuter(word->m_hObj), &position);
}

void CopyRect(float to[4], const float from[4]) { std::copy(from, from + 4, to); }

}  // namespace

// Marks the words to be dragged and puts a placeholder in front of each. Their slots and positions
// come with the next ReflushPosition.
void ISMediaText::SetDragIndex(const std::vector<ShakeAndDrag_DragWord>& words)
{
    m_DragIndices.clear();
    for (const ShakeAndDrag_DragWord& drag : words) {
        int seen = 0;
        for (size_t i = 0; i < m_Words.size(); ++i) {
            ISActiveText* word = m_Words[i];
            if (word->m_Word.flags & Word::kNotNarrated)
                continue;
            const std::string& text = word->m_Word.text;
            // Longer words never match: the comparison copy has room for 63.
            if (text.size() >= kDragWordRoom)
                continue;
            char lower[kDragWordRoom];
            // Runs one step past the last letter to copy the terminator too. Only the letters A to
            // Z are lowered, and the drag word is expected in lower case already.
            for (size_t k = 0; k <= text.size(); ++k) {
                const char c = k < text.size() ? text[k] : '\0';
                lower[k] = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
            }
            // mIndex counts from 1 among equal words: "cat" with index 2 marks the second "cat" of
            // the text.
            if (std::strcmp(lower, drag.mWord.c_str()) != 0 || ++seen != drag.mIndex)
                continue;
            word->m_Word.flags |= Word::kDragged;
            Word blank;
            // Not narrated, so the placeholder is skipped when words are searched and when the
            // highlight counts them.
            blank.flags = Word::kPlaceholder | Word::kNotNarrated;
            ISActiveText* slot = nullptr;
            InitActiveText(&slot, blank);
            // Inserting shifts the positions of all later words, which is why the search stops
            // here and m_DragIndices is collected only after the last insertion.
            if (slot)
                m_Words.insert(m_Words.begin() + std::ptrdiff_t(i), slot);
            break;
        }
    }
    // The answers are drawn last, over the other words.
    for (size_t i = 0; i < m_Words.size(); ++i)
        if (IsDraggable(m_Words[i]))
            m_DragIndices.push_back(int(i));
}

void ISMediaText::SwapFrameInfo(DragTextInfo& a, DragTextInfo& b) { std::swap(a, b); }

// The pointer leads into m_DragInfos, so it is valid only until the next layout rebuilds that
// list.
DragTextInfo* ISMediaText::FindDragTextInfo(ISActiveText* word)
{
    for (DragTextInfo& info : m_DragInfos)
        if (info.word == word)
            return &info;
    return nullptr;
}

int ISMediaText::IsAllRectangleFull()
{
    // An empty list counts as full. Whether the right word is in a frame is not looked at here.
    for (const DragTextInfo& info : m_DragInfos)
        if (!info.occupant)
            return 0;
    return 1;
}

// Starts the exercise: shuffles the drag words, gives each a home below the box and plays the
// shake. The homes follow the shuffled order, so they do not give the answer away.
void ISMediaText::DropText()
{
    if (m_DragInfos.empty())
        return;
    if (!m_pFont)
        FindFontInfo();
    if (!m_pFont)
        return;
    float boxWidth = 0.0f, boxHeight = 0.0f;
    ISQueryBounds(XuiGetOuter(m_hObj), &boxWidth, &boxHeight);
    int total = 0;
    // The spacing is added after the last word as well, so the row is centred with one spacing too
    // many on its right.
    for (const DragTextInfo& info : m_DragInfos)
        total += FTF_GetStringWidth(m_pFont, info.word->m_Word.text.c_str()) + kDropSpacing;
    int offset = 0;
    ZuziDorConfig::GetBookParam(offset, "ShakeAndDragOffSetY", ISCore_GetBookName());

    // The words leave their gaps: a check button that was up goes down.
    if (ISShakeAndDrag* popup = ISShakeAndDrag::Current())
        popup->PopDownButton();

    const size_t n = m_DragInfos.size();
    // Mixes by swapping random pairs n times. The cast to an unsigned type before the remainder
    // keeps the index below n for a negative random number too.
    for (size_t k = 0; k < n; ++k)
        SwapFrameInfo(m_DragInfos[size_t(tMath::iRandom()) % n], m_DragInfos[size_t(tMath::iRandom()) % n]);

    m_bWordsDropped = true;
    const int top = static_cast<int>(float(offset) + boxHeight);
    int x = static_cast<int>((boxWidth - float(total)) * 0.5f);
    const int height = FTF_GetFontHeight(m_pFont);
    bool shaking = false;
    for (size_t k = 0; k < n; ++k) {
        DragTextInfo& info = m_DragInfos[k];
        const int width = FTF_GetStringWidth(m_pFont, info.word->m_Word.text.c_str());
        // Four words to a row: word 3 is in row 0, word 4 in row 1. Only the height depends on the
        // row, x runs on from word to word.
        const int row = int(k) / kWordsPerDropRow;
        const float home[4] = {float(x), float(top + row * height), float(x + width), float(top + (row + 1) * height)};
        CopyRect(info.home, home);
        info.word->m_Word.flags |= Word::kDragged;
        info.occupant = nullptr;
        // The way home starts at the word's own frame, so this is what StepReturn moves it from.
        CopyRect(info.current, info.frame);
        // The call stands first in the condition so that every word plays its shake, also after
        // one has succeeded.
        shaking = info.word->PlayVisual("Shake", "EndShake") || shaking;
        m_DragStateName = "Shake";
        x = x + width + kDropSpacing;
    }
    // Without a shake look no look ends: the words go home at once.
    if (!shaking)
        JumpBegin();
}

void ISMediaText::JumpBegin()
{
    // Time starts from zero before the first tick, so StepReturn begins its curve at the word's
    // current place.
    m_nDragAnimTime = 0;
    // A running timer runs on; the animation restarts from 0.
    XuiSetTimer(m_hObj, kDragTimer, kDragTimerPeriodMs);
    for (DragTextInfo& info : m_DragInfos) {
        // Words already marked right have lost the drag flag and stay where they are.
        if (!IsDraggable(info.word))
            continue;
        info.word->PlayVisual("Scale", "EndScale");
        m_DragStateName = "Scale";
    }
}

void ISMediaText::CheckAnswer()
{
    Tomora::ShakeAndDragState::playSequence(Tomora::sSequenceConfirm, true);
    // The marked words are drawn one by one until they go back home.
    m_nRenderMode = FTF_RENDER_MODE_SELF;
    // Taken as right until one frame turns out wrong; DealWithActiveTextTimelineEnd reads the
    // result when the marking looks end.
    m_bAllRight = 1;
    int right = 0;
    bool looked = false;
    for (DragTextInfo& info : m_DragInfos) {
        // An empty frame is a wrong answer.
        const bool equal = info.occupant && info.occupant->m_Word.text == info.word->m_Word.text;
        if (!equal) {
            looked = info.word->PlayVisual("Wrong", "EndWrong") || looked;
            m_DragStateName = "Wrong";
            m_bAllRight = 0;
            // Empties the frame, so the wrong word can be placed again after it has gone home.
            info.occupant = nullptr;
        } else {
            looked = info.word->PlayVisual("Right", "EndRight") || looked;
            m_DragStateName = "Right";
            // Without the drag flag the word is fixed: neither the return home nor a new scale
            // look touches it.
            info.word->m_Word.flags &= uint8_t(~Word::kDragged);
            ++right;
        }
    }
    // Three results are told apart: none right, some right, and all right. The last one also hides
    // the activity menu.
    if (right == 0) {
        Tomora::ShakeAndDragState::playSequence("WA", true);
    } else if (!m_bAllRight) {
        Tomora::ShakeAndDragState::playSequence("SCA", true);
    } else {
        ISUI_ShowActivityMenu(0, AM_Auto);
        Tomora::ShakeAndDragState::playSequence(Tomora::sSequenceCA, false);
    }
    // Without the marking looks no look ends: the next step comes at once.
    if (!looked && !m_DragInfos.empty())
        DealWithActiveTextTimelineEnd(nullptr);
}

// Decides on the next step by the look started last. JumpBegin renames it to "Scale" once a
// draggable word is there, so the looks of other words ending later do not start the return again.
void ISMediaText::DealWithActiveTextTimelineEnd(ISActiveText*)
{
    if (m_DragStateName == "Wrong" || m_DragStateName == "Right") {
        if (!m_bAllRight) {
            JumpBegin();
            m_nRenderMode = FTF_RENDER_MODE_BATCHED;
        }
    } else if (m_DragStateName == "Shake") {
        JumpBegin();
    }
}

void ISMediaText::StepReturn()
{
    // Counts ticks of 10 ms and not real time, so the return needs 30 ticks to reach t = 1 and
    // gets slower when ticks come late.
    m_nDragAnimTime += kDragTimerPeriodMs;
    if (m_DragInfos.empty())
        return;
    const float t = float(m_nDragAnimTime) / kReturnMs;
    // A cubic curve from 0 to 1 that first goes below zero. At t = 0.5 it is 0.125 - 0.574 =
    // -0.449, so the word has swung away from home by nearly half the distance before it turns.
    const float eased = t * t * t + 3.0f * kReturnPullBack * t * t * (1.0f - t);
    // A set without draggable words has nothing to bring home: it ends when
    // the time is up.
    bool ended = t >= 1.0f;
    for (DragTextInfo& info : m_DragInfos) {
        if (!IsDraggable(info.word))
            continue;
        const float x = info.current[0] + eased * (info.home[0] - info.current[0]);
        const float y = info.current[1] + eased * (info.home[1] - info.current[1]);
        MoveTo(info.word, x, y);
        // One word within a pixel of its home height ends the return for the whole set, which
        // keeps the words in step.
        if (std::fabs(y - info.home[1]) < 1.0f)
            ended = true;
    }
    if (!ended)
        return;
    for (DragTextInfo& info : m_DragInfos) {
        if (!IsDraggable(info.word))
            continue;
        info.word->PlayVisual("Jump", "EndJump");
        m_DragStateName = "Jump";
    }
    if (ISShakeAndDrag* popup = ISShakeAndDrag::Current()) {
        // A finished exercise hands control back to the normal reading state. Otherwise the first
        // prompt is spoken, once, after the words have come to rest.
        if (popup->IsOver()) {
            Tomora::QzEngine::instance().switchTo(Tomora::ESS_Interacting);
        } else if (m_bPromptOnce) {
            m_bPromptOnce = 0;
            Tomora::ShakeAndDragState::playSequence("Q1_Prompt", true);
        }
    }
    XuiKillTimer(m_hObj, kDragTimer);
}

// Messages

XUIRESULT ISMediaText::OnTimer(XUIMessageTimer* timer, int32_t& handled)
{
    if (timer && timer->nId == kDragTimer) {
        StepReturn();
        return XUI_S_OK;
    }
    if (!timer || timer->nId != kHighlightTimer)
        return XUI_S_OK;
    handled = 1;
    // With no times there is no last entry to compare with, so the step is left out.
    if (m_HighlightTimes.empty())
        return XUI_S_OK;
    int elapsed = 0;
    // While sound sync is on, the elapsed time comes from the sync signal, so that the highlight
    // follows the voice; otherwise it is measured from the start of PlayStoryText.
    if (ISSnd_IsSyncEnabled())
        ISSnd_WaitForSyncSignal(&elapsed, nullptr);
    else
        elapsed = static_cast<int>(sys::getTimeMS() - m_nStartTime);
    UpdateHighlight(elapsed);
    return XUI_S_OK;
}

XUIRESULT ISMediaText::OnTimelineStart(_XUIOBJ*, int32_t&)
{
    for (DragTextInfo& info : m_DragInfos)
        info.word->PlayVisual("Focus", "EndFocus");
    return XUI_S_OK;
}

XUIRESULT ISMediaText::OnOtherMessage(XUIMessage* message)
{
    switch (message->dwMessage) {
    case XM_IS_STAGE_LEVEL_CHANGED:
    case XM_IS_STAGE_PAGE_CHANGED:
        // Goes back to the first line and decides anew whether the text belongs to the page and
        // level now shown.
        ReflushPosition(0);
        return XUI_S_OK;
    case XM_IS_HIGHLIGHT_WORD: {
        // The size is checked before the cast, so a shorter record is not read past its end.
        if (!message->pvData || message->cbData < sizeof(ISHighlightWord))
            return XUI_S_OK;
        ISHighlightWord* data = static_cast<ISHighlightWord*>(message->pvData);
        if (data->allWords == 0) {
            // Reports through bHandled whether the word exists, and returns its handle in the
            // sender's record.
            message->bHandled = HighlightWord(data->wordIndex, data->start, &data->word);
        } else {
            HighlightWord(0, data->start, nullptr);
            message->bHandled = 1;
        }
        return XUI_S_OK;
    }
    default:
        return XUI_S_OK;
    }
}

XUIRESULT ISMediaText::OnDestroy()
{
    ResetActiveVector();
    XuiKillTimer(m_hObj, kHighlightTimer);
    XuiKillTimer(m_hObj, kDragTimer);
    return XUI_S_OK;
}

XUIRESULT ISMediaText::OnWantFocus(int32_t* want, int32_t& handled)
{
    if (want)
        *want = 1;
    handled = 1;
    return XUI_S_OK;
}

XUIRESULT ISMediaText::OnGetShowState(int32_t* show, int32_t& handled)
{
    if (show)
        *show = IsVisiable();
    handled = 1;
    return XUI_S_OK;
}

XUIRESULT ISMediaText::OnDiscardResources(XUIMessageDiscardResources*, int32_t&)
{
    // Layout and drawing both stop at a null font, so nothing uses it until FindFontInfo has
    // fetched it again.
    m_pFont = nullptr;
    return XUI_S_OK;
}

XUIRESULT ISMediaText::OnInitResources(XUIMessage* message, int32_t& handled)
{
    handled = 1;
    // The base goes first, because the layout after it takes its font from the visual.
    const XUIRESULT hr = XuiSendMessageToBase(m_hObj, message);
    ReflushPosition(0);
    return hr;
}

XUIRESULT ISMediaText::OnVisualChanged(XUIVisualChanged* changed, int32_t& handled)
{
    handled = 1;
    FindFontInfo();
    for (ISActiveText* word : m_Words) {
        // Each word gets a record of its own, so a handler that writes to it cannot alter what the
        // next word receives.
        XUIVisualChanged copy = {changed ? changed->szVisual : nullptr};
        XuiSendMessageData(XuiGetOuter(word->m_hObj), XM_VISUAL_CHANGED, &copy, sizeof(copy));
    }
    return XUI_S_OK;
}

// Pointer input

_XUIOBJ* ISMediaText::PickChild(const tMath::tVector<float, 2>& point)
{
    _XUIOBJ* child = nullptr;
    for (XuiElementGetFirstChild(XuiGetOuter(m_hObj), &child); child; XuiElementGetNext(child, &child)) {
        // Children are asked in tree order and the first hit wins, so of two overlapping words the
        // earlier one is picked.
        XUIMessageHittest hit = {point.x, point.y, 0};
        if (XUI_SUCCEEDED(XuiSendMessageData(child, XM_HITTEST, &hit, sizeof(hit))) && hit.bHit)
            return child;
    }
    return nullptr;
}

XUIRESULT ISMediaText::SendMouseMessage(XUIMessageMouse* mouse, uint32_t id)
{
    if (!mouse)
        return XUI_S_OK;
    _XUIOBJ* child = PickChild(tMath::tVector<float, 2>(mouse->x, mouse->y));
    if (!child)
        return XUI_S_OK;
    // The word gets a copy with coordinates cut to whole numbers, 12.7 becoming 12; the sender's
    // message stays unchanged.
    XUIMessageMouse copy = {};
    copy.dwButton = mouse->dwButton;
    copy.reserved0 = mouse->reserved0;
    copy.x = std::trunc(mouse->x);
    copy.y = std::trunc(mouse->y);
    return XuiSendMessageData(XuiGetOuter(child), id, &copy, sizeof(copy));
}

XUIRESULT ISMediaText::OnHittest(XUIMessageHittest* hit, int32_t& handled)
{
    if (!hit)
        return XUI_S_OK;
    const tMath::tVector<float, 2> point(hit->x, hit->y);
    // Outside edit mode the gaps between words do not count as hit. In edit mode the handles do as
    // well, otherwise they could not be grabbed.
    if (PickChild(point) || (m_bCanEdit && PickRectFrame(point) >= 0)) {
        hit->bHit = 1;
        handled = 1;
    }
    return XUI_S_OK;
}

XUIRESULT ISMediaText::OnMouseDown(XUIMessageMouse* mouse, int32_t& handled)
{
    handled = 1;
    XuiElement* element = XuiElementFromHandle(m_hObj);
    if (m_bCanEdit && mouse && element) {
        m_LastPointer = tMath::tVector<float, 2>(mouse->x, mouse->y);
        m_nPickedFrame = PickRectFrame(m_LastPointer);
        // A press beside the handles moves the box as a whole, a press on one resizes it.
        if (m_nPickedFrame == ScaleNone)
            m_bDragWhole = 1;
        // Moves and resizes add to this copy of the position, so it has to be taken afresh at the
        // start of a press.
        m_EditPosition = tMath::tVector<float, 3>(element->m_Position.x, element->m_Position.y, element->m_Position.z);
    }
    return SendMouseMessage(mouse, XM_MOUSE_DOWN);
}

XUIRESULT ISMediaText::OnMouseUp(XUIMessageMouse* mouse, int32_t& handled)
{
    handled = 1;
    if (m_bCanEdit) {
        if (m_bDragWhole) {
            if (XuiElement* element = XuiElementFromHandle(m_hObj))
                element->SetTransfromInfoChangeBits(XUI_XFORM_ROTATION);
        }
        // A resize ends with the finger too, or the next move would go on.
        m_bDragWhole = 0;
        m_nPickedFrame = ScaleNone;
    }
    const uint32_t user = XuiGetMouseUser();
    // Focus is given up only if this text holds it, so that a release does not take it away from
    // another control.
    if (XuiElementGetUserFocus(user) == XuiGetOuter(m_hObj))
        XuiElementSetUserFocus(nullptr, user);
    return SendMouseMessage(mouse, XM_MOUSE_UP);
}

XUIRESULT ISMediaText::OnMouseMove(XUIMessageMouse* mouse, int32_t& handled)
{
    handled = 1;
    if (m_bCanEdit && mouse) {
        const tMath::tVector<float, 2> pointer(mouse->x, mouse->y);
        // The step since the last event. m_LastPointer has to be advanced after each use, or the
        // same distance would be added again.
        const float dx = pointer.x - m_LastPointer.x;
        const float dy = pointer.y - m_LastPointer.y;
        if (m_bDragWhole) {
            m_EditPosition.x += dx;
            m_EditPosition.y += dy;
            m_LastPointer = pointer;
            const XUIVector position = {m_EditPosition.x, m_EditPosition.y, m_EditPosition.z};
            XuiElementSetPosition(XuiGetOuter(m_hObj), &position);
            Tomora::QzEngine::instance().setStoryTextDirty(true);
        } else if (m_nPickedFrame != ScaleNone) {
            ScaleControl(ScaleType(m_nPickedFrame), pointer, tMath::tVector<float, 3>(dx, dy, 0.0f));
            m_LastPointer = pointer;
        }
    }
    return SendMouseMessage(mouse, XM_MOUSE_MOVE);
}

// Edit mode

int ISMediaText::EnableEdit(int on)
{
    m_bCanEdit = on != 0;
    return m_bCanEdit ? 1 : 0;
}

void ISMediaText::ComputeRectFrame()
{
    const XuiElement* element = XuiElementFromHandle(m_hObj);
    const float w = element ? element->m_Width : 0.0f;
    const float h = element ? element->m_Height : 0.0f;
    const float half = kHandleSize * 0.5f;
    // Clockwise from the top left corner. The index serves as ScaleType and selects the row in
    // ScaleControl, so the order must match there. For a box of 200 by 100, handle 3 is centred at
    // (200, 50) and covers 195 to 205.
    const float centres[8][2] = {{0, 0}, {w / 2, 0}, {w, 0}, {w, h / 2}, {w, h}, {w / 2, h}, {0, h}, {0, h / 2}};
    m_RectFrames.clear();
    for (const auto& c : centres)
        m_RectFrames.push_back(Frame{c[0] - half, c[1] - half, c[0] + half, c[1] + half});
}

void ISMediaText::DrawBounder()
{
    XuiElement* element = XuiElementFromHandle(m_hObj);
    if (!m_bCanEdit || !element)
        return;
    // Rebuilt with each drawing. PickRectFrame tests against this list, so the handles can be
    // picked only once they have been drawn.
    ComputeRectFrame();
    RHI::SetMatrix(RHI::MM_World, &element->m_FullXForm[0][0]);
    GLDynamicRender::instance().DrawRectangle(0.0f, 0.0f, element->m_Width, element->m_Height,
                                              tMath::tVector<float, 4>(0.0f, 0.0f, 1.0f, 1.0f));
    for (const Frame& f : m_RectFrames)
        XuiDrawQuad(f.left, f.top, f.right - f.left, f.bottom - f.top, 0xFFFFFFFFu);
    // The words set no matrix of their own in the batch.
    RHI::SetMatrixIdentity(RHI::MM_World);
}

int ISMediaText::PickRectFrame(tMath::tVector<float, 2> point)
{
    XuiElement* element = XuiElementFromHandle(m_hObj);
    if (!element || m_RectFrames.empty())
        return ScaleNone;
    // The pointer is brought into the box's own space with the inverse matrix, because the frames
    // are stored relative to the box.
    const XUIVector local =
        XuiTransformCoord(XUIVector{point.x, point.y, 0.0f}, tMath::tMatrixInvert(element->m_FullXForm));
    for (size_t i = 0; i < m_RectFrames.size() && i < 8; ++i) {
        const Frame& f = m_RectFrames[i];
        if (local.x >= f.left && local.x <= f.right && local.y >= f.top && local.y <= f.bottom)
            return int(i);
    }
    return ScaleNone;
}

void ISMediaText::ScaleControl(ScaleType type, tMath::tVector<float, 2>, tMath::tVector<float, 3> delta)
{
    // Also turns away ScaleNone, before the type is used as an index.
    if (type < ScaleTopLeft || type > ScaleLeftMiddle)
        return;
    XUIMessageGetBounds bounds = {0.0f, 0.0f};
    _XUIOBJ* outer = XuiGetOuter(m_hObj);
    if (XUI_FAILED(XuiSendMessageData(outer, XM_GET_BOUNDS, &bounds, sizeof(bounds))))
        bounds = XUIMessageGetBounds{0.0f, 0.0f};
    const float dx = delta.x, dy = delta.y;
    // Which edges each handle moves: the left and top ones move the box and
    // take from its size, the right and bottom ones add to it.
    const struct {
        int left, top, right, bottom;
    } edges[8] = {{1, 1, 0, 0}, {0, 1, 0, 0}, {0, 1, 1, 0}, {0, 0, 1, 0},
                  {0, 0, 1, 1}, {0, 0, 0, 1}, {1, 0, 0, 1}, {1, 0, 0, 0}};
    // Dragging the left middle handle by dx = -10 moves the box 10 to the left and adds 10 to its
    // width, so the right edge stays in place.
    const auto& e = edges[type];
    float w = bounds.width, h = bounds.height;
    if (e.left) {
        m_EditPosition.x += dx;
        w -= dx;
    }
    if (e.top) {
        m_EditPosition.y += dy;
        h -= dy;
    }
    if (e.right)
        w += dx;
    if (e.bottom)
        h += dy;
    const XUIVector position = {m_EditPosition.x, m_EditPosition.y, m_EditPosition.z};
    XuiElementSetPosition(outer, &position);
    XuiElementSetBounds(outer, w, h);
    // A new width breaks the lines differently, so the text is laid out again from its first line.
    ReflushPosition(0);
}

// Drawing

namespace {

// Writes the raw words of what the batched words draw from into a record,
// one element at a time: an element's fixed values go in with plain stores
// after one check for room, so a reading costs little more than the copy,
// and a reading that shows the same as the last compares equal in one memcmp.
class WordStateReader {
public:
    explicit WordStateReader(std::vector<uint32_t>& words)
        : m_Words(words), m_At(words.data()), m_End(words.data() + words.size())
    {
    }

    // The element, its children and, for a word, its visual; false for a
    // part this record cannot follow. Inline levels below this one are
    // compiled into it (a word, its visual and the visual's text in one
    // piece of code); deeper ones are calls.
    template <int Inline>
    __attribute__((always_inline)) bool element(XuiElement* element, int depth)
    {
        // A false here ends the reading of the whole text: the words are then drawn afresh and no
        // quads are kept for them.
        if (!element || !element->m_hObj || depth > kMaxDepth)
            return false;
        _XUIOBJ* outer = XuiGetOuter(element->m_hObj);
        _XUICLASS* type = outer ? outer->hClass : nullptr;
        if (!type || !outer->pInstance)
            return false;
        // Guards the block copy below: if the members between opacity and effects switch take up
        // more or less than 24 words, nothing is read.
        if (reinterpret_cast<const char*>(&element->m_EnableEffects + 1) -
                reinterpret_cast<const char*>(&element->m_Opacity) !=
            std::ptrdiff_t(kElementPropertyWords * sizeof(uint32_t)))
            return false;
        // One check covers all the fixed stores that follow. The writer's place has to be put back
        // into m_At before text() or another room() call, which start from there.
        Writer w = room(kElementMostWords);
        w.add(element);
        w.add(type);
        w.add(element->GetTransfromInfoChangeBits());
        w.add(uint32_t(element->m_bShowState));
        // From the opacity to the effects switch the element's properties are
        // four-byte values side by side: position, pivot, scale, rotation,
        // size, anchor, blend mode, colour writes, clipping, show.
        w.addWords(&element->m_Opacity, kElementPropertyWords);
        if (const XuiElementLocalModifier* mod = element->m_pLocalModifier) {
            // Values are stored only when a modifier exists; the flags tell which of them count.
            w.add(uint32_t(mod->flags));
            w.addWords(&mod->tx, kModifierWords);
        }
        // Compares the class exactly instead of casting, so a derived class that may draw from
        // further values ends up in the refusing branch.
        if (type == ISActiveText::s_hClass) {
            ISActiveText* word = static_cast<ISActiveText*>(outer->pInstance);
            const XuiControl* control = word->ControlPart();
            if (!control)
                return false;
            w.add(uint32_t(word->m_nShowMode));
            w.add(uint32_t(word->m_bHighlightOn));
            w.add(word->m_nColor);
            w.add(word->m_nDrawFlags);
            w.add(uint32_t(word->m_Word.flags));
            w.font(word->m_pFont);
            w.add(control->m_hVisual);
            m_At = w.at;
            text(word->m_Word.text);
            const std::vector<int>& positions = word->m_HighlightPositions;
            // A fresh writer is needed, because text() may have enlarged the buffer and moved it;
            // the old place would point into freed memory.
            w = room(1 + positions.size());
            w.add(uint32_t(positions.size()));
            w.addWords(positions.data(), positions.size());
            m_At = w.at;
            // The visual is reached through the control and not through the child list, so it
            // needs a step of its own.
            if (control->m_hVisual && !below<Inline>(XuiElementFromHandle(control->m_hVisual), depth + 1))
                return false;
        } else if (type == XuiTextPresenter::s_hClass) {
            const XuiTextPresenter* presenter = static_cast<const XuiTextPresenter*>(outer->pInstance);
            w.add(uint32_t(presenter->m_HasText));
            w.look(*presenter);
            m_At = w.at;
            text(presenter->m_Text);
        } else if (type == XuiText::s_hClass) {
            const XuiText* plain = static_cast<const XuiText*>(outer->pInstance);
            w.look(*plain);
            m_At = w.at;
            text(plain->m_Text);
        } else if (type == XuiVisual::s_hClass) {
            w.add(static_cast<const XuiVisual*>(outer->pInstance)->m_hOwner);
            m_At = w.at;
        } else if (type == XuiElement::s_hClass) {
            m_At = w.at;
        } else {
            // Images, controls and the like draw from more than this reads.
            return false;
        }
        for (XuiElement* child = element->m_pFirstChild; child; child = child->m_pNext)
            if (!below<Inline>(child, depth + 1))
                return false;
        // The end of the children.
        Writer end = room(1);
        end.add(0u);
        advance(end);
        return true;
    }

    // An element one level below a level Inline: compiled in while inline
    // levels are left, else a call of a piece that compiles in kCallLevels
    // levels below its own (a word's visual and the visual's text). One
    // piece for all three levels spills more than the call costs.
    template <int Inline>
    __attribute__((always_inline)) bool below(XuiElement* element, int depth)
    {
        if constexpr (Inline > 0)
            return this->template element<Inline - 1>(element, depth);
        else
            return elementCall(element, depth);
    }
    __attribute__((noinline)) bool elementCall(XuiElement* element, int depth)
    {
        return this->template element<kCallLevels>(element, depth);
    }

    // The text's length, then its bytes four at a time, the last word
    // zero-filled.
    __attribute__((always_inline)) void text(const std::string& text)
    {
        const size_t size = text.size(), whole = size / 4;
        // Room for the length, the whole words and one partly filled word. For "cat" that is 2:
        // the length 3, then one word of three letters and a zero.
        Writer w = room(2 + whole);
        w.add(uint32_t(size));
        // The buffer still holds an older reading. Clearing the last word before the copy keeps
        // leftover bytes from making equal texts differ.
        w.at[whole] = 0;
        copyBytes(w.at, text.data(), size);
        m_At = w.at + whole + (size % 4 ? 1 : 0);
    }

    // Copies size bytes; a text of up to sixteen (a word's letters) is
    // copied in two overlapping fixed-size moves instead of a call. The
    // shortest first: most of a story's texts are a few letters.
    __attribute__((always_inline)) static void copyBytes(void* to, const char* from, size_t size)
    {
        char* bytes = static_cast<char*>(to);
        if (size < 4) {
            // Three stores cover one to three bytes without a loop: size 1 writes byte 0 three
            // times, size 2 uses 0, 1, 1 and size 3 uses 0, 1, 2.
            if (size > 0) {
                bytes[0] = from[0];
                bytes[size / 2] = from[size / 2];
                bytes[size - 1] = from[size - 1];
            }
        } else if (size < 8) {
            std::memcpy(bytes, from, 4);
            // The second move ends at the last byte and overlaps the first: with size 6 they cover
            // bytes 0 to 3 and 2 to 5.
            std::memcpy(bytes + size - 4, from + size - 4, 4);
        } else if (size <= 16) {
            std::memcpy(bytes, from, 8);
            std::memcpy(bytes + size - 8, from + size - 8, 8);
        } else {
            std::memcpy(bytes, from, size);
        }
    }

    // Stores for the room one step asked for.
    struct Writer {
        uint32_t* at;

        __attribute__((always_inline)) void add(uint32_t value) { *at++ = value; }
        __attribute__((always_inline)) void add(const void* pointer)
        {
            // Widened to 64 bits so that a pointer takes two words on every platform; memcpy is
            // used because the place may not be aligned for eight bytes.
            const uint64_t value = uint64_t(reinterpret_cast<uintptr_t>(pointer));
            std::memcpy(at, &value, sizeof value);
            at += 2;
        }
        __attribute__((always_inline)) void addWords(const void* from, size_t n)
        {
            // An empty vector may hand in a null pointer, which memcpy must not be given even for
            // zero bytes.
            if (n)
                std::memcpy(at, from, n * sizeof(uint32_t));
            at += n;
        }
        __attribute__((always_inline)) void add(const XUIColor& c) { addWords(&c, 4); }
        __attribute__((always_inline)) void font(_FTFont* font)
        {
            // The address alone is not enough, since another font may later be created at the same
            // place; serial and atlas tell the two apart.
            const FTF_Internal::FTFInfo* info = FTF_Internal::_info(font);
            add(static_cast<const void*>(font));
            add(info ? info->serial : 0u);
            add(static_cast<const void*>(info ? info->atlas : nullptr));
        }
        __attribute__((always_inline)) void look(const XuiTextLook& look)
        {
            add(look.m_DropShadowColor);
            add(look.m_TextColor);
            add(look.m_TextStyle);
            font(look.m_pFont);
        }
    };

    // Room for count more words from the current place.
    __attribute__((always_inline)) Writer room(size_t count)
    {
        if (size_t(m_End - m_At) < count)
            grow(count);
        return Writer{m_At};
    }
    void advance(const Writer& w) { m_At = w.at; }
    // The words written so far.
    size_t used() const { return size_t(m_At - m_Words.data()); }

    static constexpr size_t kElementPropertyWords = 24;
    static constexpr size_t kModifierWords = 10;
    // The word itself is compiled into the reading; its visual is a call.
    static constexpr int kWordLevels = 0;
    static constexpr int kCallLevels = 1;

private:
    __attribute__((noinline)) void grow(size_t count)
    {
        // The place is kept as an offset, because resizing moves the storage and both pointers
        // have to be set again from it. An empty buffer asked for 22 words grows to 0 + 22 + 256 =
        // 278.
        const size_t at = used();
        m_Words.resize(std::max(m_Words.size() * 2, at + count + 256));
        m_At = m_Words.data() + at;
        m_End = m_Words.data() + m_Words.size();
    }

    // Bounds the recursion; a tree deeper than this is treated as one that cannot be followed.
    static constexpr int kMaxDepth = 16;
    // An element's fixed values, a modifier and a word's or a look's values.
    static constexpr size_t kElementMostWords = 6 + kElementPropertyWords + 1 + kModifierWords + 16;
    static_assert(sizeof(XUIVector) == 3 * sizeof(float) && sizeof(XUIQuaternion) == 4 * sizeof(float) &&
                      sizeof(XUIMatrix) == 16 * sizeof(float) && sizeof(XUIColor) == 4 * sizeof(float),
                  "element properties are read as raw four-byte words");
    static_assert(offsetof(XuiElementLocalModifier, sz) - offsetof(XuiElementLocalModifier, tx) ==
                      (kModifierWords - 1) * sizeof(float),
                  "a modifier's values are read as one block");
    // A reference to the caller's vector, so its grown size is kept for the next reading; the two
    // pointers below lead into it.
    std::vector<uint32_t>& m_Words;
    uint32_t* m_At;
    uint32_t* m_End;
};

}  // namespace

// Records what the words are drawn from and compares it with the last reading. Returns false when
// the state cannot be read in full; "changed" is then left true, and the last reading is not
// replaced.
bool ISMediaText::ReadWordState(bool& changed)
{
    changed = true;
    XuiElement* element = XuiElementFromHandle(m_hObj);
    if (!element)
        return false;
    WordStateReader reader(m_WordStateNext.words);
    // 4 colour values, 16 matrix values, the blend mode and the word count make up the 22 words
    // asked for.
    WordStateReader::Writer w = reader.room(22);
    w.addWords(GLPort::tglGetColor4(), 4);
    w.addWords(element->m_FullXForm.data(), 16);
    w.add(element->m_BlendMode);
    w.add(uint32_t(m_Words.size()));
    reader.advance(w);
    for (const ISActiveText* word : m_Words) {
        if (!word || !reader.element<WordStateReader::kWordLevels>(XuiElementFromHandle(word->m_hObj), 0))
            return false;
    }
    const size_t used = reader.used();
    // The lengths are compared first, so memcmp runs only when both readings hold "used" words.
    changed = used != m_WordState.used ||
              std::memcmp(m_WordStateNext.words.data(), m_WordState.words.data(), used * sizeof(uint32_t)) != 0;
    m_WordStateNext.used = used;
    // The new reading becomes the one to compare with, and the old storage is reused for the next.
    std::swap(m_WordState, m_WordStateNext);
    return true;
}

XUIRESULT ISMediaText::OnRender(XUIMessageRender* render, int32_t& handled)
{
    handled = 1;
    XuiElement* element = XuiElementFromHandle(m_hObj);
    if (!element)
        return XUI_S_OK;
    const bool visible = IsVisiable() != 0;
    // Refreshes the HUD once for each time the text appears. The flag takes the result of the
    // update, so a refusal is tried again on the next drawing, and fading below half opacity arms
    // it anew.
    if (visible && element->m_Opacity > kHUDRefreshOpacity) {
        if (!m_bHUDRefreshed) {
            if (ZuziDorHUD_Mini* hud = ISObjectCast<ZuziDorHUD_Mini>(ISCore_CurrentScene(kHUDLayer)))
                m_bHUDRefreshed = hud->UpdateUIEx();
        }
    } else {
        m_bHUDRefreshed = 0;
    }
    if (!visible || std::fabs(element->m_Opacity) < kEpsilon || !m_pFont || m_Words.empty())
        return XUI_S_OK;
    // The matrix has to be current before the visibility test, and both the edit frame and the
    // state reading use it afterwards.
    element->UpdateXForm(nullptr, 0, nullptr);
    if (!XuiIsElementVisible(render, m_hObj))
        return XUI_S_OK;
    RHI::SetMatrixIdentity(RHI::MM_World);
    DrawBounder();
    // Pushed here and popped at the end; from this point on there must be no early return, or the
    // opacity would stay on the stack.
    GLPort::tglPushMulAlpha(element->m_Opacity);
    if (render && render->hDC)
        XuiSetBlendMode(static_cast<_XUIDC*>(render->hDC), element->m_BlendMode);
    XUIRESULT hr = XUI_S_OK;
    auto renderWord = [&](_XUIOBJ* word) {
        XUIMessage message;
        XUIMessageRender data;
        XuiMessageRender(&message, &data, render ? render->hDC : nullptr, 0xFFFFFFFFu, element->m_BlendMode);
        // The result is kept in hr, so the first word that fails ends its loop and its error is
        // what the drawing returns.
        hr = XuiInvokeRender(word, &message);
        return XUI_SUCCEEDED(hr);
    };
    if (m_nRenderMode == FTF_RENDER_MODE_BATCHED) {
        Render2D& batch = Render2D::instance();
        const bool fresh = batch.begin(kWordBatchMode) != 0;
        FTF_SetRenderMode(FTF_RENDER_MODE_BATCHED);
        bool ok = true;
        // Words that show what they showed last time put their kept quads
        // into the new batch; any change draws them again and keeps that.
        bool changed = true;
        // The state is read only for a newly begun batch without drag words. A batch already under
        // way holds other quads too, and the drag words are drawn outside it.
        const bool keep = fresh && m_DragIndices.empty() && ReadWordState(changed);
        if (keep && m_WordQuads.complete && !changed) {
            batch.replay(m_WordQuads);
        } else {
            // Marked incomplete before drawing, so an interrupted recording is not replayed next
            // time.
            m_WordQuads.complete = false;
            if (keep)
                batch.startRecording(&m_WordQuads);
            for (size_t i = 0; ok && i < m_Words.size(); ++i) {
                if (std::find(m_DragIndices.begin(), m_DragIndices.end(), int(i)) == m_DragIndices.end())
                    ok = renderWord(XuiGetOuter(m_Words[i]->m_hObj));
            }
            batch.stopRecording();
            // The record already holds what these words were drawn from.
            if (!keep || !ok)
                m_WordQuads.complete = false;
        }
        RHI::SetMatrixIdentity(RHI::MM_World);
        // The batch is closed before the drag words are drawn one by one, otherwise its quads
        // could come out on top of them.
        batch.end();
        FTF_SetRenderMode(FTF_RENDER_MODE_SELF);
        // The dragged words come last, over the others.
        for (size_t i = 0; ok && i < m_DragIndices.size(); ++i) {
            const int index = m_DragIndices[i];
            // The indices were collected earlier and the word list may have become shorter since,
            // so each one is checked before use.
            if (index >= 0 && size_t(index) < m_Words.size())
                ok = renderWord(XuiGetOuter(m_Words[size_t(index)]->m_hObj));
        }
    } else {
        _XUIOBJ* child = nullptr;
        // The tree links the children's element parts: rendered there, a
        // word would skip its own control and look and draw nothing.
        for (XuiElementGetFirstChild(XuiGetOuter(m_hObj), &child); child; XuiElementGetNext(child, &child)) {
            if (!renderWord(XuiGetOuter(child)))
                break;
        }
    }
    GLPort::tglPopAlpha();
    return hr;
}

}  // namespace IStage

// Creation from code

int ISUI_CreateMediaText(IStage::ISMediaText** out, const IStage::ISMediaTextInfo* info)
{
    // The new text is handed back through "out" alone, which is cleared first so that a failure
    // leaves null there. The return value is 0 on every path.
    if (out)
        *out = nullptr;
    if (!info)
        return 0;
    _XUIOBJ* object = nullptr;
    if (XUI_FAILED(XuiCreateObject(IStage::ISMediaText::kClassName, &object)) || !object)
        return 0;
    // Without a parent the text is created on its own. If adding it to the parent fails, it is
    // destroyed here, as nobody else holds it yet.
    if (info->parent && XUI_FAILED(XuiElementAddChild(info->parent, object))) {
        XuiDestroyObject(object);
        return 0;
    }
    XuiSendMessageData(object, XM_INIT, nullptr, 0);
    IStage::ISMediaText* text = IStage::ISObjectCast<IStage::ISMediaText>(object);
    if (out)
        *out = text;
    if (Xui::XuiControl* control = Xui::XuiControlFromHandle(object)) {
        // Text and visual name are stored before XM_INIT_RESOURCES, so both are in place when the
        // control handles that message; null strings become empty ones.
        control->m_Text = info->text ? info->text : "";
        control->m_Visual = info->visual ? info->visual : "";
    }
    XuiSendMessageData(object, XM_INIT_RESOURCES, nullptr, 0);
    int32_t show = 1;
    XuiSendMessageData(object, XM_SET_SHOW_STATE, &show, sizeof(show));
    Xui::XuiControlSetVisual(object, info->visual);
    const XUIVector position = {info->position[0], info->position[1], info->position[2]};
    XuiElementSetPosition(object, &position);
    // The size has to be set before ReflushContent, because the layout breaks the lines at the
    // width of the box.
    XuiElementSetBounds(object, info->width, info->height);
    if (text)
        text->ReflushContent(std::string(info->text ? info->text : ""));
    return 0;
}
