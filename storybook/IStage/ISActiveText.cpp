/*
 * Runs one word of a story text: it measures the letters, draws them in two colours and answers
 * touches. SetText hands the text to the outer control, FindFontInfo then copies the look of the
 * visual's text element, and CalculateRegion needs that font to box the characters. Touches are
 * looked up in those boxes and end up in m_HighlightPositions, which callers can also fill
 * directly; OnRender lights these positions while a highlight mode is on. A dragged word follows
 * the pointer and on release goes into a frame or back home.
 */
#include "IStage/ISActiveText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "DataBase/SlidingWord.h"
#include "GEBase/trace.h"
#include "GERender/FTFont.h"
#include "GERender/GLPort.h"
#include "GERender/RHI.h"
#include "GESound/GESoundAPI.h"
#include "GeneralLibrary/InputSystem/InputManager.h"
#include "IStage/ISMediaText.h"
#include "IStage/ISMessageBox.h"
#include "IStage/ISObjectCast.h"
#include "IStage/ISScene.h"
#include "IStage/ISShakeAndDrag.h"
#include "Tomora/ActivityState/ShakeAndDragState.h"
#include "Tomora/QzEngine.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Class/XuiTextClass.h"
#include "xui/Class/XuiTextPresenterClass.h"
#include "xui/Core/XuiFocus.h"
#include "xui/Core/XuiModule.h"
#include "xui/Core/XuiTimer.h"

using namespace Xui;

namespace IStage {

// Packed with red in the lowest byte, so 0xFF228B22 is red 0x22, green 0x8B, blue 0x22 at full
// alpha. Both start out equal, so HighlightColorFor gives the same colour for light and dark text
// until one of them is set.
uint32_t ISActiveText::m_nSISIColorWhite = 0xFF228B22u;
uint32_t ISActiveText::m_nSISIColorBlack = 0xFF228B22u;
uint32_t ISActiveText::m_nICRWordColor = 0;

namespace {

// FindFontInfo adds this to the text element's style, from where it reaches the draw flags used
// for measuring and drawing.
constexpr uint32_t kVisualDictionaryFlags = 0x2000;
// The colour buffer's length: the characters of one word that can be lit.
constexpr size_t kColorBufferLength = 256;
// Text at or below this grey is dark: it takes the "black" highlight colour.
constexpr int kDarkGrey = 13;
// Measuring and drawing must raise the text by the same amount, or the touch boxes drift away from
// the letters.
constexpr float kTextLift = 2.0f;
// The book's SISI types.
constexpr int kGlobalSisi = 0;
constexpr int kSlidingSisi = 1;

int SisiType()
{
    return Tomora::QzEngine::instance().getSISIType();
}

bool Contains(const std::vector<int>& list, int value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Rounded to nearest, halves away from zero, in 20.12 fixed point.
Fixed ToFixedRounded(float value)
{
    // One unit is 4096 raw, so 1.5 becomes 6144. The whole part has to stay below 524288 either
    // way to fit 32 bits.
    return Fixed::fromRaw(static_cast<int32_t>(std::lround(static_cast<double>(value) * 4096.0)));
}

uint32_t ColorByte(float component, float scale)
{
    // The product is cut, not rounded: 0.5 at scale 1 gives 127. Negative values and NaN give 0,
    // and the cap at 255 keeps a shifted byte from spilling into the next channel.
    const float v = component * 255.0f * scale;
    return v > 0.0f ? static_cast<uint32_t>(std::min(v, 255.0f)) : 0u;
}

}  // namespace

void ISQueryBounds(_XUIOBJ* hObj, float* width, float* height)
{
    XUIMessageGetBounds bounds = {0.0f, 0.0f};
    // Zeroed again on failure, so a half-written answer is not taken for a size.
    if (XUI_FAILED(XuiSendMessageData(hObj, XM_GET_BOUNDS, &bounds, sizeof(bounds))))
        bounds = {0.0f, 0.0f};
    *width = bounds.width;
    *height = bounds.height;
}

XUIRESULT ISActiveText::OnCreate()
{
    // The delegate keeps this object's address, so the object has to stay in place while it can
    // still be asked to draw.
    m_hObj->renderDelegate.Bind<ISActiveText, &ISActiveText::OnRender>(this);
    m_nColor = 0xFFAAAAAAu;
    m_nDrawFlags = 0x120;
    m_nSlidingIndex = -1;
    m_nHighlightInst = -1;
    return XUI_S_OK;
}

Xui::XuiControl* ISActiveText::FindControlPart()
{
    // A null result is not remembered as an answer: ControlPart comes back here until the outer
    // object yields a control.
    m_pControlPart = XuiControlFromHandle(XuiGetOuter(m_hObj));
    return m_pControlPart;
}

XUIRESULT ISActiveText::OnDestroy()
{
    if (m_bLeaveWatch)
        XuiKillTimer(m_hObj, kLeaveTimer);
    return XUI_S_OK;
}

// Highlight

int ISActiveText::PlayVisual(const char* name, const char* end)
{
    if (!name || XUI_FAILED(XuiControlPlayVisualRange(XuiGetOuter(m_hObj), name, name, end)))
        return 0;
    // Written only after the look was accepted. A refused look leaves the old name, which
    // DeHighlight uses to choose the way out.
    m_CurrentVisual = name;
    return 1;
}

int ISActiveText::Highlight(int* instance)
{
    if (!PlayVisual("Focus", "EndFocus"))
        return 0;
    // A fresh id for each highlight lets DeHighlight tell a late end of an older highlight from
    // the end of this one.
    m_nHighlightInst = ISGenAnimInst();
    if (instance)
        *instance = m_nHighlightInst;
    return 1;
}

int ISActiveText::DeHighlight(int instance)
{
    // With id 7 running, a call with 6 returns 0 and changes nothing, while -1 ends whichever
    // highlight runs.
    if (instance != -1 && instance != m_nHighlightInst)
        return 0;
    // Only a word showing Focus leaves through KillFocus; from another look it goes straight to
    // Normal.
    const bool focused = m_CurrentVisual == "Focus";
    if (!(focused ? PlayVisual("KillFocus", "EndKillFocus") : PlayVisual("Normal", "EndNormal")))
        return 0;
    // Reached only when the closing look plays. After a failure the id stays, so the same caller
    // can try again.
    m_nHighlightInst = -1;
    return 1;
}

void ISActiveText::BeginGlobalHighlight(const std::vector<int>& positions)
{
    // The old positions are cleared first, so letters of an earlier highlight do not light up with
    // the new ones.
    AddHighlight(positions, 1);
    SwitchToState(SHOW_GLOBAL_HIGHLIGHT);
}

void ISActiveText::EndGlobalHighlight()
{
    // The positions stay in the list; it is the mode alone that stops OnRender from colouring
    // them.
    SwitchToState(SHOW_NORMAL);
}

void ISActiveText::BeginSlidingHighlight()
{
    // Letters still in the list show at once, as nothing is cleared here.
    SwitchToState(SHOW_SLIDING_HIGHLIGHT);
}

void ISActiveText::EndSlidingHighlight(int clear)
{
    SwitchToState(SHOW_NORMAL);
    // Without clear, the same letters light again at the next BeginSlidingHighlight, and the last
    // letter under the finger still counts as the previous one.
    if (clear) {
        m_HighlightPositions.clear();
        m_nSlidingIndex = -1;
    }
}

void ISActiveText::HighlightFullWord()
{
    m_HighlightPositions.clear();
    // The bound is inclusive: "cat" gives 0, 1, 2 and 3.
    for (int i = 0; i <= static_cast<int>(m_Word.text.size()); ++i)
        m_HighlightPositions.push_back(i);
}

void ISActiveText::AddHighlight(const std::vector<int>& positions, int clear)
{
    if (clear)
        m_HighlightPositions.clear();
    // Order and duplicates do not matter, since the list is only searched or turned into flags.
    // The argument must not be m_HighlightPositions itself: clearing would empty it before the
    // copy.
    m_HighlightPositions.insert(m_HighlightPositions.begin(), positions.begin(), positions.end());
}

void ISActiveText::AddHighlight(int position, int clear)
{
    // Checked before the clear, so a position of -1 leaves the lit letters as they are even when
    // clear is set.
    if (position < 0)
        return;
    if (clear)
        m_HighlightPositions.clear();
    m_HighlightPositions.push_back(position);
}

uint32_t ISActiveText::HighlightColorFor(uint32_t color)
{
    // Grey weighs red 3, green 6 and blue 1 in tenths, and alpha is ignored. 0xFFAAAAAA gives (510
    // + 1020 + 170) / 10 = 170, well above 13, so it takes the "white" colour; black gives 0 and
    // takes the "black" one.
    const int red = color & 0xFF, green = (color >> 8) & 0xFF, blue = (color >> 16) & 0xFF;
    const int grey = (3 * red + 6 * green + blue) / 10;
    return grey <= kDarkGrey ? m_nSISIColorBlack : m_nSISIColorWhite;
}

// Text and measures

void ISActiveText::FindFontInfo()
{
    // When there is no visual or no text element in it, the function returns early and the font,
    // flags and colour of the last successful call stay in force.
    _XUIOBJ* visual = nullptr;
    if (XUI_FAILED(XuiControlGetVisual(XuiGetOuter(m_hObj), &visual)) || !visual)
        return;
    XuiTextLook* look = nullptr;
    _XUIOBJ* found = nullptr;
    _XUIOBJ* child = nullptr;
    for (XuiElementGetFirstChild(visual, &child); child; XuiElementGetNext(child, &child)) {
        // A presenter ends the search at once, even if a plain text element came before it.
        if (_XUIOBJ* part = XuiDynamicCast(child, XuiTextPresenter::s_hClass)) {
            look = static_cast<XuiTextPresenter*>(part->pInstance);
            found = child;
            break;
        }
        // The last text element wins when no presenter comes.
        if (_XUIOBJ* part = XuiDynamicCast(child, XuiText::s_hClass)) {
            look = static_cast<XuiText*>(part->pInstance);
            found = child;
        }
    }
    if (!look)
        return;
    // Set on the element's own style before the copy below, so the element and this word use the
    // same flags.
    if (m_Word.flags & Word::kVisualDictionary)
        look->m_TextStyle |= kVisualDictionaryFlags;
    // Keeps the child's handle, not that of the cast part: bounds are set on the element, and
    // SetBounder casts it again when it needs the presenter.
    m_hTextElement = found;
    m_pFont = look->m_pFont;
    m_nDrawFlags = look->m_TextStyle;
    const XUIColor& c = look->m_TextColor;
    // Only alpha is scaled by the current global alpha: opaque white at 0.5 becomes 0x7FFFFFFF.
    // The packed value is a snapshot, so it follows a fade only as often as this function runs.
    m_nColor = ColorByte(c.r, 1.0f) | ColorByte(c.g, 1.0f) << 8 | ColorByte(c.b, 1.0f) << 16 |
               ColorByte(c.a, GLPort::tglGetAlpha()) << 24;
}

// Each letter answers where it is drawn: its box comes from the layout the
// drawing uses (draw flags, the lift, the pen's offset), as wide as its
// advance; it reaches from the word's top to its bottom and over the drawn
// line where that sticks out.
void ISActiveText::CalculateRegion()
{
    // Without a font the boxes of the last measuring are kept.
    if (!m_pFont)
        return;
    float width = 0.0f, height = 0.0f;
    ISQueryBounds(XuiGetOuter(m_hObj), &width, &height);
    // The fraction is dropped so that the boxes reach down to the same whole height the layout is
    // given.
    height = static_cast<float>(static_cast<int>(height));
    const char* text = m_Word.text.c_str();
    // A layout sets every word again, mostly as it was.
    if (m_Measured.Matches(m_pFont, text, int(width), int(height), m_nDrawFlags))
        return;
    std::vector<FTCharBox> boxes;
    // The pen, size and flags have to match those of the draw call in OnRender, or a touch would
    // answer for a neighbouring letter.
    FTF_GetCharBoxes(m_pFont, text, Fixed(0), Fixed(-kTextLift), int(width), int(height), m_nDrawFlags, &boxes);
    std::vector<Region> regions;
    regions.reserve(boxes.size());
    // In a word 40 high, a letter from 5 to 30 is stretched to 0 to 40, while one from -3 to 44
    // keeps its own edges. The order of the boxes is kept, so a box's index is the position that
    // gets highlighted.
    for (const FTCharBox& box : boxes)
        regions.push_back(Region{box.left, std::min(0.0f, box.top), box.right, std::max(height, box.bottom)});
    m_Regions.swap(regions);
    // Stored after the boxes are in place, so a match means that m_Regions belongs to exactly
    // these inputs.
    m_Measured.Keep(m_pFont, text, int(width), int(height), m_nDrawFlags);
}

// CalculateRegion measures m_Word.text, not the argument, so the two have to agree for touches to
// find the right letters.
void ISActiveText::SetText(const char* text)
{
    const std::string shown = text ? text : "";
    XUIMessageSourceText source = {shown.c_str()};
    XuiSendMessageData(XuiGetOuter(m_hObj), XM_SET_SOURCE_DATA_TEXT, &source, sizeof(source));
    // Text that is not narrated needs no boxes and no sliding data, so it stops once the control
    // has its text.
    if (!IsWord())
        return;
    FindFontInfo();
    CalculateRegion();
    if (SisiType() != kSlidingSisi)
        return;
    // A non-empty vpw takes the place of the shown text as the key for the book's sliding data.
    const std::string& key = m_Word.vpw.empty() ? shown : m_Word.vpw;
    const SlidingWord* word = nullptr;
    if (Tomora::QzEngine::instance().getSlidingWord(key, word) && word) {
        m_pSlidingWord = word;
        return;
    }
    // Cleared so that a word given new text does not keep the sliding data of its old one.
    m_pSlidingWord = nullptr;
    // Every layout sets the words again: a word the book lacks is told once.
    static std::set<std::string> reported;
    // The set is shared by all words and keyed like the lookup, so a second word with the same key
    // stays silent too.
    if (!reported.insert(key).second)
        return;
    TraceCategoryGuard guard(kTraceCategoryAll);
    trace("IStage/ISActiveText.cpp", __LINE__, false, false, false, "Can not find sliding info of the word \"%s\"\n",
          shown.c_str());
}

void ISActiveText::SetBounder(float width, float height)
{
    // The outer bounds come first: SetText measures the letters from them.
    XuiElementSetBounds(XuiGetOuter(m_hObj), width, height);
    SetText(m_Word.text.c_str());
    if (!m_hTextElement)
        return;
    XuiElementSetBounds(m_hTextElement, width, height);
    // Remembered so that OnInitResources can size the text element again.
    m_fBoundWidth = width;
    m_fBoundHeight = height;
    if (_XUIOBJ* part = XuiDynamicCast(m_hTextElement, XuiTextPresenter::s_hClass)) {
        XuiTextPresenter* presenter = static_cast<XuiTextPresenter*>(part->pInstance);
        // Setting the text again after the resize keeps a presenter's own text; one that has none
        // gets the word's.
        presenter->SetText(presenter->m_HasText ? presenter->m_Text.c_str() : m_Word.text.c_str());
    }
}

// Drawing

XUIRESULT ISActiveText::OnRender(XUIMessageRender*, int32_t& handled)
{
    XuiElement* element = XuiElementFromHandle(m_hObj);
    if (!element)
        return XUI_S_OK;
    // The matrix read below is only current after this update, which has to come first.
    element->UpdateXForm(nullptr, 0, nullptr);
    if (FTF_GetRenderMode() == FTF_RENDER_MODE_SELF)
        RHI::SetMatrix(RHI::MM_World, element->m_FullXForm.data());
    // The look follows the visual's animation while the narration leaves it.
    if (!m_bHighlightOn)
        FindFontInfo();
    // In these cases handled is left as it came, so nothing is claimed for a word that is not
    // drawn here.
    if ((m_nShowMode != SHOW_GLOBAL_HIGHLIGHT && m_nShowMode != SHOW_SLIDING_HIGHLIGHT) ||
        (m_Word.flags & (Word::kNotNarrated | Word::kVisualDictionary)) || !m_pFont)
        return XUI_S_OK;
    handled = 1;
    // The buffer entries choose between these two: 0 is the word's own colour, 1 the highlight.
    const uint32_t colors[2] = {m_nColor, HighlightColorFor(m_nColor)};
    // One entry per character; longer words get a longer buffer, so the
    // renderer never reads past it.
    std::vector<uint16_t> indices(std::max(kColorBufferLength, m_Word.text.size() + 1), 0);
    // Positions of -1 or from 256 up are skipped, so letters past that point keep the word's own
    // colour.
    for (int position : m_HighlightPositions) {
        if (position >= 0 && static_cast<size_t>(position) < kColorBufferLength)
            indices[static_cast<size_t>(position)] = 1;
    }
    const FTFontColorBuffer buffer = {indices.data(), colors};
    FTF_SetColorBuffer(&buffer);
    float width = 0.0f, height = 0.0f;
    ISQueryBounds(XuiGetOuter(m_hObj), &width, &height);
    // Has to be paired with the pop after drawing, or later elements would inherit this word's
    // opacity.
    GLPort::tglPushMulAlpha(element->m_Opacity);
    const bool batched = FTF_GetRenderMode() == FTF_RENDER_MODE_BATCHED;
    FTMatrix matrix;
    const float* world = element->m_FullXForm.data();
    Fixed* placed = matrix.data();
    for (int i = 0; i < 16; ++i)
        placed[i] = ToFixedRounded(world[i]);
    // Element 13 is the vertical translation: a word at 100 is placed at 98.
    placed[13] = placed[13] - Fixed(kTextLift);
    // Drawn on its own, the world matrix is already loaded: only the lift.
    if (!m_pTextMesh)
        m_pTextMesh = std::make_shared<FTTextMesh>();
    // Just one of the two carries the lift: the matrix in batched mode, the pen otherwise. Using
    // both would raise the text twice. The mesh is kept between frames so that unchanged text need
    // not be built anew.
    FTF_DrawTextKept(m_pTextMesh.get(), m_pFont, m_Word.text.c_str(), m_Word.text.size(), Fixed(0),
                     batched ? Fixed(0) : Fixed(-kTextLift), nullptr, static_cast<int>(width),
                     static_cast<int>(height), m_nDrawFlags, batched ? &matrix : nullptr);
    GLPort::tglPopAlpha();
    // The indices and colours are locals, so the renderer has to let go of them before they go out
    // of scope.
    FTF_SetColorBuffer(nullptr);
    return XUI_S_OK;
}

// Sliding highlight

int ISActiveText::CalculateSildingIndex(int x, int y)
{
    XuiElement* element = XuiElementFromHandle(m_hObj);
    if (!element)
        return -1;
    // A word moved since its last drawing answers where it is now.
    element->UpdateXForm(nullptr, 0, nullptr);
    const XUIVector local = element->TransToLocalCoord(XUIVector{float(x), float(y), 0.0f});
    for (size_t i = 0; i < m_Regions.size(); ++i) {
        const Region& r = m_Regions[i];
        // Edges count as inside and the first hit wins, so a point on the line shared by letters 2
        // and 3 answers 2.
        if (local.x >= r.left && local.x <= r.right && local.y >= r.top && local.y <= r.bottom)
            return static_cast<int>(i);
    }
    return -1;
}

void ISActiveText::CalculateSlidingHL(int x, int y)
{
    if (!m_pSlidingWord)
        return;
    const int index = CalculateSildingIndex(x, y);
    const int previous = m_nSlidingIndex;
    // Stored before the early return, so that gliding inside a lit group still moves the previous
    // letter along. An index of -1 goes on like a letter: it resets the run, and OnRender skips
    // it.
    m_nSlidingIndex = index;
    if (index == previous || Contains(m_HighlightPositions, index))
        return;
    std::vector<int> group;
    m_pSlidingWord->findAttachPhoneme(index, group);
    group.push_back(index);
    // Walks back to the first letter of the group: with group 2, 3 and the finger on 3, start is
    // 2.
    int start = index;
    while (start > 0 && Contains(group, start - 1))
        --start;
    if (start == 0 && !Contains(group, start - 1))
        m_nSlidingRunCount = 0;
    // The run goes on only when the finger came from the letter right before the group. From
    // letter 1 into group 2, 3 the count grows by 2; from letter 0 it falls back to 0.
    if (previous + 1 == start) {
        for (int j = start; Contains(group, j); ++j) {
            // m_HighlightPositions still holds the old group here, so letters already lit are not
            // counted again. AddHighlight must therefore stay below this loop.
            if (!Contains(m_HighlightPositions, j))
                ++m_nSlidingRunCount;
        }
    } else {
        m_nSlidingRunCount = 0;
    }
    // Read before the list is replaced. The very first group of a slide does not count as moving
    // on to new letters.
    const bool hadLetters = !m_HighlightPositions.empty();
    AddHighlight(group, 1);
    if (hadLetters && !Contains(group, previous))
        m_bNewLetter = 1;
}

// Touch

void ISActiveText::StartLeaveWatch()
{
    // Moves call this again and again; the flag keeps them from setting a timer that is already
    // being watched.
    if (m_bLeaveWatch)
        return;
    m_bLeaveWatch = 1;
    XuiSetTimer(m_hObj, kLeaveTimer, kLeaveTimerPeriodMs);
}

void ISActiveText::BubbleMessage(SHOW_MODE mode)
{
    uint8_t user = XuiGetMouseUser();
    _XUIOBJ* outer = XuiGetOuter(m_hObj);
    // The press notification goes out in either mode and before the signal, so the page hears of
    // it even when no one listens to the signals.
    XuiBubbleNotify(outer, XN_PRESS, outer, 1, &user);
    if (mode == SHOW_GLOBAL_HIGHLIGHT && !m_SigGlobalPress.empty())
        m_SigGlobalPress.emit(this);
    else if (mode == SHOW_SLIDING_HIGHLIGHT && !m_SigSlidingPress.empty())
        m_SigSlidingPress.emit(this);
}

namespace {

// Room for "Word_" and a word's text.
constexpr size_t kWordSequenceRoom = 256;

ISMediaText* StoryTextOf(ISActiveText* word)
{
    _XUIOBJ* parent = nullptr;
    if (XUI_FAILED(XuiElementGetParent(XuiGetOuter(word->m_hObj), &parent)))
        return nullptr;
    return ISObjectCast<ISMediaText>(parent);
}

// An answer of a sentence whose words have not dropped yet: it stands in the
// sentence, has no home to go back to and is not dragged.
bool HeldInSentence(ISActiveText* word)
{
    ISMediaText* text = StoryTextOf(word);
    return text && !text->m_bWordsDropped && text->FindDragTextInfo(word);
}

void MoveWord(ISActiveText* word, float x, float y)
{
    const XUIVector position = {x, y, 0.0f};
    XuiElementSetPosition(XuiGetOuter(word->m_hObj), &position);
}

void MoveHome(ISMediaText& text, ISActiveText* word)
{
    // A word without a record has no home and stays where it is.
    if (DragTextInfo* own = text.FindDragTextInfo(word))
        MoveWord(word, own->home[0], own->home[1]);
}

void MoveIntoFrame(ISActiveText* word, const float frame[4])
{
    float width = 0.0f, height = 0.0f;
    // Centred by width: for a frame from 100 to 200 with its top at 50, a word 60 wide lands at x
    // 120 and y 70.
    ISQueryBounds(XuiGetOuter(word->m_hObj), &width, &height);
    // The frame's top lies 20 above the line of the words.
    MoveWord(word, frame[0] + (frame[2] - frame[0]) * 0.5f - width * 0.5f, frame[1] + 20.0f);
}

}  // namespace

void ISActiveText::DealDragActiveText(tMath::tVector<float, 2> point)
{
    ISMediaText* text = StoryTextOf(this);
    if (!text)
        return;
    for (DragTextInfo& frame : text->m_DragInfos) {
        // The point must be in the story text's own space, as the frames are. Edges count as
        // inside, and the first frame that holds the point decides.
        if (point.x < frame.frame[0] || point.x > frame.frame[2] || point.y < frame.frame[1] ||
            point.y > frame.frame[3])
            continue;
        if (ISActiveText* held = frame.occupant) {
            // A locked right answer keeps its frame; a draggable one gives way.
            const bool locked = !(held->m_Word.flags & Word::kDragged);
            // One word ends up in the frame and the other goes home, so a frame never has two
            // occupants.
            ISActiveText* in = locked ? held : this;
            ISActiveText* back = locked ? this : held;
            frame.occupant = in;
            MoveHome(*text, back);
            MoveIntoFrame(in, frame.frame);
            // A locked word did not move under the finger, so it gets no landing look.
            if (in->m_Word.flags & Word::kDragged)
                in->PlayVisual("Jump", "EndJump");
            DragTextInfo* inRecord = text->FindDragTextInfo(in);
            DragTextInfo* backRecord = text->FindDragTextInfo(back);
            if (inRecord && backRecord)
                std::copy(backRecord->current, backRecord->current + 4, inRecord->current);
            Tomora::ShakeAndDragState::playSequence(Tomora::sSequenceFIB, false);
            return;
        }
        frame.occupant = this;
        MoveIntoFrame(this, frame.frame);
        PlayVisual("Jump", "EndJump");
        if (DragTextInfo* own = text->FindDragTextInfo(this))
            std::copy(frame.frame, frame.frame + 4, own->current);
        char name[kWordSequenceRoom];
        // A word landing in an empty frame plays a sequence of its own, made of the common name
        // and its text; a name too long for the buffer is cut.
        std::snprintf(name, sizeof(name), "%s%s", Tomora::sSequenceFIB, m_Word.text.c_str());
        Tomora::ShakeAndDragState::playSequence(name, false);
        ISShakeAndDrag* popup = ISShakeAndDrag::Current();
        // The occupant was set above, so the test already counts this word.
        if (popup && text->IsAllRectangleFull())
            popup->PopUpButton();
        return;
    }
    // Reached only when no frame holds the point.
    MoveHome(*text, this);
}

XUIRESULT ISActiveText::OnMouseDown(XUIMessageMouse* mouse, int32_t& handled)
{
    handled = 1;
    // OnMouseMove measures its steps from here; without it the first step would jump from an older
    // touch.
    if (mouse)
        m_LastPosition = tMath::tVector<float, 2>(mouse->x, mouse->y);
    const int x = mouse ? static_cast<int>(mouse->x) : 0;
    const int y = mouse ? static_cast<int>(mouse->y) : 0;
    if (m_Word.flags & Word::kVisualDictionary) {
        // The record outlives the call: the popup keeps its texts.
        static std::string sequence, word;
        static ISMBVisualDictionary record;
        sequence = m_Word.text + "_vd";
        // Only the letters A to Z are lowered: "Cat" asks for "cat_vd".
        std::transform(sequence.begin(), sequence.end(), sequence.begin(),
                       [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
        word = m_Word.text;
        // The pointers are taken anew on each press, because assigning to the strings may move
        // their storage. The strings and the record are shared by all words, so the next press
        // overwrites them.
        record.mSequence = sequence.c_str();
        record.mWord = word.c_str();
        const StoryText* description = Tomora::QzEngine::instance().getVDDescription(word);
        record.mDescription = description ? description->text.c_str() : nullptr;
        Tomora::QzEngine::instance().mSigVisualDictionary.emit(&record);
    } else if (!m_SigTouched.empty()) {
        // With a listener on m_SigTouched, the word's audio plays instead of the letter colouring
        // and press reports below.
        if (m_pSlidingWord) {
            GESound::PlayParams params;
            params.volume = m_pSlidingWord->wordAudio.volume;
            GESound::sndPlayByFileName(SlidingPhoneme::getFilePath(m_pSlidingWord->wordAudio.fileName).c_str(),
                                       &params, nullptr, 0, 0, 0, 0, -1, nullptr);
        }
    } else if (SisiType() == kSlidingSisi) {
        // Letters are coloured before the press is reported, so listeners find the new positions
        // in place.
        CalculateSlidingHL(x, y);
        BubbleMessage(SHOW_SLIDING_HIGHLIGHT);
    } else if (SisiType() == kGlobalSisi) {
        BubbleMessage(SHOW_GLOBAL_HIGHLIGHT);
    }
    if (!m_SigTouched.empty())
        m_SigTouched.emit(this);
    StartLeaveWatch();
    if ((m_Word.flags & Word::kDragged) && !HeldInSentence(this)) {
        m_bDragging = 1;
        XUIVector position = {0.0f, 0.0f, 0.0f};
        XuiElementGetPosition(XuiGetOuter(m_hObj), &position);
        m_DragPosition = tMath::tVector<float, 3>(position.x, position.y, position.z);
        // The word leaves the frame it was in; a full set loses its check
        // button.
        if (ISMediaText* text = StoryTextOf(this)) {
            for (DragTextInfo& frame : text->m_DragInfos) {
                if (frame.occupant != this)
                    continue;
                // Asked before the occupant is cleared, as afterwards the set is no longer full
                // and the button would stay up.
                if (text->IsAllRectangleFull()) {
                    if (ISShakeAndDrag* popup = ISShakeAndDrag::Current())
                        popup->PopDownButton();
                }
                frame.occupant = nullptr;
            }
        }
        PlayVisual("Focus", "EndFocus");
    }
    return XUI_S_OK;
}

XUIRESULT ISActiveText::OnMouseMove(XUIMessageMouse* mouse, int32_t& handled)
{
    handled = 1;
    if (!mouse)
        return XUI_S_OK;
    if (m_bDragging && (m_Word.flags & Word::kDragged)) {
        // Steps are added to the word's own position, so it keeps its distance to the finger: a
        // move from (100, 50) to (110, 45) shifts it by 10 and -5.
        m_DragPosition.x += mouse->x - m_LastPosition.x;
        m_DragPosition.y += mouse->y - m_LastPosition.y;
        const XUIVector position = {m_DragPosition.x, m_DragPosition.y, m_DragPosition.z};
        XuiElementSetPosition(XuiGetOuter(m_hObj), &position);
        m_LastPosition = tMath::tVector<float, 2>(mouse->x, mouse->y);
        return XUI_S_OK;
    }
    m_LastPosition = tMath::tVector<float, 2>(mouse->x, mouse->y);
    // A sight word is coloured by the press alone; sliding over it changes nothing.
    if (SisiType() == kSlidingSisi && m_pSlidingWord && !m_pSlidingWord->bSightWord)
        CalculateSlidingHL(static_cast<int>(mouse->x), static_cast<int>(mouse->y));
    StartLeaveWatch();
    return XUI_S_OK;
}

XUIRESULT ISActiveText::OnMouseUp(XUIMessageMouse* mouse, int32_t& handled)
{
    handled = 1;
    m_nSlidingRunCount = 0;
    // The timer runs on until its next check finds the finger gone.
    m_bLeaveWatch = 0;
    _XUIOBJ* outer = XuiGetOuter(m_hObj);
    const uint32_t user = XuiGetMouseUser();
    // Focus is given up only if this word holds it, so another element's focus is left alone.
    if (XuiElementGetUserFocus(user) == outer)
        XuiElementSetUserFocus(nullptr, user);
    if (!(m_Word.flags & Word::kDragged) || HeldInSentence(this))
        return XUI_S_OK;
    _XUIOBJ* parent = nullptr;
    if (XUI_FAILED(XuiElementGetParent(outer, &parent)) || !ISObjectCast<ISMediaText>(parent))
        return XUI_S_OK;
    m_bDragging = 0;
    XuiElement* parentElement = XuiElementFromHandle(parent);
    if (mouse && parentElement) {
        // Screen coordinates become the story text's own, which the frames are given in. Without a
        // mouse record the word stays where the drag left it.
        const XUIVector local = parentElement->TransToLocalCoord(XUIVector{mouse->x, mouse->y, 0.0f});
        DealDragActiveText(tMath::tVector<float, 2>(local.x, local.y));
        parentElement->SetTransfromInfoChangeBits(XUI_XFORM_ROTATION);
    }
    return XUI_S_OK;
}

XUIRESULT ISActiveText::OnTimer(XUIMessageTimer* timer, int32_t& handled)
{
    if (!timer || timer->nId != kLeaveTimer)
        return XUI_S_OK;
    handled = 1;
    int32_t px = 0, py = 0;
    // The pointer is polled, since a finger that has left the word need not send it further
    // messages.
    InputManager::instance().getTouchScreen().getPointerPosition(px, py);
    tMath::tVector<float, 2> point{float(px), float(py)};
    XuiTransformMousePosition_ISSceneWithCamera(point, XuiGetOuter(m_hObj));
    if (XuiElement* element = XuiElementFromHandle(m_hObj)) {
        element->UpdateXForm(nullptr, 0, nullptr);
        const XUIVector local = element->TransToLocalCoord(XUIVector{point.x, point.y, 0.0f});
        // Still inside, edges included: the timer goes on and checks again at its next tick.
        if (local.x >= 0.0f && local.x <= element->m_Width && local.y >= 0.0f && local.y <= element->m_Height)
            return XUI_S_OK;
    }
    // With -1 as the previous letter, a slide that starts again at letter 0 follows on directly,
    // as -1 + 1 is 0.
    m_nSlidingIndex = -1;
    m_bLeaveWatch = 0;
    m_nSlidingRunCount = 0;
    XuiKillTimer(m_hObj, kLeaveTimer);
    return XUI_S_OK;
}

// Other messages

XUIRESULT ISActiveText::OnWantFocus(int32_t* want, int32_t& handled)
{
    // Dragged and glossary words leave the question to the default handling; other words refuse
    // the focus.
    if (m_Word.flags & (Word::kDragged | Word::kVisualDictionary))
        return XUI_S_OK;
    if (want)
        *want = 0;
    handled = 1;
    return XUI_S_OK;
}

XUIRESULT ISActiveText::OnTimelineEnd(_XUIOBJ*, int32_t&)
{
    // The drag words of a story text follow the end of a word's look.
    _XUIOBJ* parent = nullptr;
    if (XUI_SUCCEEDED(XuiElementGetParent(XuiGetOuter(m_hObj), &parent))) {
        if (ISMediaText* text = ISObjectCast<ISMediaText>(parent))
            text->DealWithActiveTextTimelineEnd(this);
    }
    return XUI_S_OK;
}

XUIRESULT ISActiveText::OnTimelineStart(_XUIOBJ*, int32_t&)
{
    // A look can start without Highlight, and then it gets its id here. An id already given is
    // kept, so its owner can still end the highlight.
    if (m_nHighlightInst == -1)
        m_nHighlightInst = ISGenAnimInst();
    return XUI_S_OK;
}

XUIRESULT ISActiveText::OnDiscardResources(XUIMessageDiscardResources*, int32_t&)
{
    // OnRender and CalculateRegion do nothing more with a null font until FindFontInfo supplies
    // one again.
    m_pFont = nullptr;
    return XUI_S_OK;
}

XUIRESULT ISActiveText::OnInitResources(XUIMessage* message, int32_t& handled)
{
    handled = 1;
    // The base class goes first, so that SetText looks for its font after the base has handled the
    // message.
    const XUIRESULT hr = XuiSendMessageToBase(m_hObj, message);
    SetText(m_Word.text.c_str());
    if (m_hTextElement)
        XuiElementSetBounds(m_hTextElement, m_fBoundWidth, m_fBoundHeight);
    return hr;
}

XUIRESULT ISActiveText::OnVisualChanged(XUIVisualChanged* changed, int32_t& handled)
{
    handled = 1;
    // The old visual's text element goes with it.
    m_hTextElement = nullptr;
    // Cleared before the search below: if the new visual has no text element, the word holds null
    // instead of a pointer into the old one.
    m_pFont = nullptr;
    XuiControlSetVisual(XuiGetOuter(m_hObj), changed ? changed->szVisual : nullptr);
    FindFontInfo();
    return XUI_S_OK;
}

XUIRESULT ISActiveText::OnPlayVisual(XUIMessagePlayVisual*, int32_t& handled)
{
    // The narration and the touches choose the looks; the control's own
    // state changes do not.
    if (m_nShowMode != SHOW_SLIDING_HIGHLIGHT)
        handled = 1;
    return XUI_S_OK;
}

}  // namespace IStage
