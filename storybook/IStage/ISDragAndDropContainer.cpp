/*
 * Builds a row of letter controls from a sentence, lays the row out around the first "#", and
 * restyles, animates and redraws it. Setting the text clears the old letters, makes the new ones
 * and then runs the layout, which sizes the container and writes the anchor. A background has to
 * be set before the text, because setting one does not lay the row out again. The sentence string
 * and the letter vector run parallel, index for index, and the restyle and the redraw rely on
 * that. The letter records hold bare handles, so records and controls have to go together.
 */
#include "IStage/ISDragAndDropContainer.h"

#include <algorithm>

#include "GERender/GLPort.h"
#include "IStage/ISCastTo.h"
#include "IStage/ISDynamicContainer.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"

using namespace Xui;

namespace IStage {

namespace {

// Neighbouring boxes overlap by this many pixels.
constexpr float kBoxOverlap = 20.0f;
// Both counts have to match the look table below: 3 styles times 2 colours give its 6 names.
// Raising one without adding names would let the range check pass an index beyond the table.
constexpr int kStyleCount = 3;
constexpr int kColorCount = 2;

// Removing children is the work of the base control's implementation, reached by this cast;
// callers test the result for null before they use it.
ISDynamicContainer* DynamicPart(_XUIOBJ* hObj)
{
    return ISCastTo<ISDynamicContainer>(hObj);
}

float ElementWidth(_XUIOBJ* hObj)
{
    XuiElement* element = XuiElementFromHandle(hObj);
    return element ? element->m_Width : 0.0f;
}

float ElementHeight(_XUIOBJ* hObj)
{
    XuiElement* element = XuiElementFromHandle(hObj);
    return element ? element->m_Height : 0.0f;
}

void PlaceElement(_XUIOBJ* hObj, const XUIVector& position)
{
    XuiElement* element = XuiElementFromHandle(hObj);
    if (!element)
        return;
    XuiElementSetPosition(hObj, &position);
    element->SetTransfromInfoChangeBits(XUI_XFORM_POSITION);
}

}  // namespace

// DragAndDropChar

const char* const DragAndDropChar::sStyleAnimNames[6] = {"White_Box1", "White_Box2", "White_Box3",
                                                         "Red_Box1",   "Red_Box2",   "Red_Box3"};

DragAndDropChar::DragAndDropChar(char c, std::string prefix, std::string box, ISDragAndDropContainer* owner)
    : m_Char(c), m_VisualPrefix(std::move(prefix)), m_BoxVisual(std::move(box)), m_pOwner(owner)
{
}

float DragAndDropChar::GetWidth() const
{
    return ElementWidth(m_hBox ? m_hBox : m_hChar);
}

float DragAndDropChar::GetHeight() const
{
    return ElementHeight(m_hBox ? m_hBox : m_hChar);
}

void DragAndDropChar::SetPosition(tMath::tVector<float, 3> position)
{
    const XUIVector at = {position.x, position.y, position.z};
    PlaceElement(m_hChar, at);
    PlaceElement(m_hBox, at);
}

void DragAndDropChar::PlayCharAnimation(std::string name, int recursive)
{
    if (m_hChar)
        XuiControlPlayVisualRangeEx(m_hChar, name.c_str(), nullptr, nullptr, recursive);
}

void DragAndDropChar::PlayBGAnimation(std::string name, int recursive)
{
    if (m_hBox)
        XuiControlPlayVisualRangeEx(m_hBox, name.c_str(), nullptr, nullptr, recursive);
}

void DragAndDropChar::PlayAppearenceChangeAnimation()
{
    // Colour and style come from callers as plain numbers: outside the six
    // looks nothing plays.
    if (m_Color < 0 || m_Color >= kColorCount || m_Style < 0 || m_Style >= kStyleCount)
        return;
    // Style 1 in red gives 1 + 3 * 1 = 4, which is "Red_Box2".
    PlayBGAnimation(sStyleAnimNames[m_Style + kStyleCount * m_Color], 0);
}

// Destroying a letter record does not touch its controls, so this has to run before the record is
// dropped. The handles are cleared even when the container cannot be reached, so a later size or
// animation call finds none.
void DragAndDropChar::RemoveControls()
{
    if (ISDynamicContainer* container = m_pOwner ? DynamicPart(m_pOwner->m_hObj) : nullptr) {
        container->Remove(m_hChar, 0);
        container->Remove(m_hBox, 0);
    }
    m_hChar = nullptr;
    m_hBox = nullptr;
}

// ISDragAndDropContainer

XUIRESULT ISDragAndDropContainer::OnWantFocus(int32_t* want, int32_t& handled)
{
    handled = 1;
    if (want)
        *want = 0;
    return XUI_S_OK;
}

XUIRESULT ISDragAndDropContainer::OnInitResources(XUIMessage*, int32_t&)
{
    // Every run-time child goes, the letters' controls with them: the letter
    // records go too, so that nothing reaches a destroyed control before
    // the sentence is set again.
    ClearText();
    m_hBackGround = nullptr;
    if (ISDynamicContainer* container = DynamicPart(m_hObj))
        container->RemoveAll();
    return XUI_S_OK;
}

XUIRESULT ISDragAndDropContainer::AddControlWithVisual(std::string visual, _XUIOBJ** child)
{
    return ISAddControlWithVisual(m_hObj, visual, child);
}

void ISDragAndDropContainer::SetBackGround(std::string visual)
{
    if (ISDynamicContainer* container = DynamicPart(m_hObj))
        container->Remove(m_hBackGround, 0);
    // Cleared before the new child is made, so that the removed control's handle cannot survive a
    // failed creation and be measured by the layout.
    m_hBackGround = nullptr;
    AddControlWithVisual(visual, &m_hBackGround);
}

void ISDragAndDropContainer::SetText(std::string prefix, std::string sentence, std::string box)
{
    ClearText();
    m_strSentence = sentence;
    // Made from the last character to the first, each box before its letter,
    // so that a letter's box covers the overlap of the box after it.
    std::vector<std::unique_ptr<DragAndDropChar>> letters(sentence.size());
    for (size_t i = sentence.size(); i-- > 0;) {
        const char c = sentence[i];
        auto letter = std::make_unique<DragAndDropChar>(c, prefix, box, this);
        // The blank gets a letter control but no box; its width is then read from the letter
        // control, which matters when the sentence begins with the blank.
        if (c != kDADBlank)
            AddControlWithVisual(box, &letter->m_hBox);
        AddControlWithVisual(prefix + c, &letter->m_hChar);
        letters[i] = std::move(letter);
    }
    m_Chars = std::move(letters);
    RefreshChildPositionSize();
}

void ISDragAndDropContainer::ClearText()
{
    for (auto& letter : m_Chars)
        letter->RemoveControls();
    m_Chars.clear();
    m_strSentence.clear();
}

float ISDragAndDropContainer::RefreshChildPositionSize()
{
    _XUIOBJ* outer = XuiGetOuter(m_hObj);
    XuiElement* element = XuiElementFromHandle(outer);
    // An empty sentence has no first letter to measure.
    if (!element || m_Chars.empty()) {
        m_Anchor = {0.0f, 0.0f, 0.0f};
        return 0.0f;
    }
    // The first letter's size stands for the whole row. With w = 80 and 5 letters the step is 60
    // and the total 60 * 5 + 20 = 320, since the last box has no neighbour overlapping its final
    // 20 pixels.
    const float w = m_Chars[0]->GetWidth();
    const float h = m_Chars[0]->GetHeight();
    const float n = float(m_strSentence.size());
    const float step = w - kBoxOverlap;
    const float total = step * n + kBoxOverlap;
    float W = 0.0f;
    float offset = 0.0f;
    if (XuiElement* background = XuiElementFromHandle(m_hBackGround)) {
        W = background->m_Width;
        XuiElementSetBounds(outer, W, element->m_Height);
        // Centres the row: a background 400 wide leaves (400 - 320) / 2 = 40 before the first
        // letter. A row wider than the background gets a negative offset and sticks out equally on
        // both sides.
        offset = (W - total) * 0.5f;
    } else {
        XuiElementSetBounds(outer, total, element->m_Height);
    }
    for (size_t i = 0; i < m_Chars.size(); ++i)
        m_Chars[i]->SetPosition(tMath::tVector<float, 3>(step * float(i) + offset, 0.0f, 0.0f));

    const size_t first = m_strSentence.find(kDADBlank);
    if (first == std::string::npos) {
        m_Anchor = {total * 0.5f, h * 0.5f, 0.0f};
        return m_Anchor.x;
    }
    const size_t last = m_strSentence.rfind(kDADBlank);
    // With the blank at index 2 in that example it stands at 40 + 60 * 2 = 160, so d is -160 and
    // the blank lands on x 0. The letters before it end at negative x, and the background child is
    // moved by the same amount to stay under the row.
    const float d = -((W - total) * 0.5f + step * float(first));
    XuiElement_ForEach(
        outer,
        [&](_XUIOBJ* child) {
            XUIVector position = {0.0f, 0.0f, 0.0f};
            XuiElementGetPosition(child, &position);
            position.x += d;
            PlaceElement(child, position);
        },
        false);
    // The container's own width shrinks to the span from the first to the last blank: one blank
    // gives 60, blanks at 2 and 3 give 120. The remaining letters lie outside these bounds.
    XuiElementSetBounds(outer, step * float(last - first + 1), element->m_Height);
    m_Anchor = {W * 0.5f + d, h * 0.5f, 0.0f};
    return m_Anchor.x;
}

// Style 1 is withheld from a letter standing right before a blank, which gets style 0. For "AB#C"
// with style 1 and position 1, A takes style 1, B style 0 and C style 1; with position 0, C takes
// style 0. Asking for style 0 leaves the letters before the last with the style they had.
void ISDragAndDropContainer::SetTextAppearance(DADSubTextPos position, DADTextBgColor color, DADTextBgStyle style)
{
    const size_t count = std::min(m_strSentence.size(), m_Chars.size());
    if (count == 0)
        return;
    const size_t last = count - 1;
    for (size_t i = 0; i < last; ++i) {
        if (style == DADTextBgStyle_1)
            m_Chars[i]->SetStyle(m_strSentence[i + 1] != kDADBlank ? DADTextBgStyle_1 : DADTextBgStyle_0);
        else if (style == DADTextBgStyle_2)
            m_Chars[i]->SetStyle(DADTextBgStyle_2);
    }
    m_Chars[last]->SetStyle(DADTextBgStyle_0);
    if (position == DADSubTextPos_1 || position == DADSubTextPos_3)
        m_Chars[last]->SetStyle(style);
    for (auto& letter : m_Chars) {
        letter->SetColor(color);
        if (letter->m_Char != kDADBlank)
            letter->PlayAppearenceChangeAnimation();
    }
}

void ISDragAndDropContainer::PlayCharAnimation(const char* name, int recursive)
{
    for (auto& letter : m_Chars)
        letter->PlayCharAnimation(name ? name : "", recursive);
}

XUIRESULT ISDragAndDropContainer::RenderChildElement(XUIMessageRender* render, _XUIOBJ* child)
{
    // A child without an element counts as drawn, so the caller's loop goes on to the next
    // control.
    XuiElement* element = XuiElementFromHandle(child);
    if (!element)
        return XUI_S_OK;
    XUIMessageRender childRender;
    XUIMessage message;
    XuiMessageRender(&message, &childRender, render ? render->hDC : nullptr, 0, element->m_BlendMode);
    return XuiInvokeRender(XuiGetOuter(child), &message);
}

XUIRESULT ISDragAndDropContainer::RenderCharsBeforeBlank(XUIMessageRender* render)
{
    const size_t blank = m_strSentence.find(kDADBlank);
    if (blank == std::string::npos || !ISBeginChildrenDraw(render, m_hObj))
        return XUI_S_OK;
    XUIRESULT hr = XUI_S_OK;
    // Runs from the blank back to the first letter, box before letter, the same order in which the
    // controls were made, so the overlaps look the same in this second pass. For "AB#" it draws B,
    // then A.
    for (size_t i = std::min(blank, m_Chars.size()); i-- > 0;) {
        hr = RenderChildElement(render, m_Chars[i]->m_hBox);
        // The alpha pushed above is popped on a failure too.
        if (XUI_FAILED(hr))
            break;
        hr = RenderChildElement(render, m_Chars[i]->m_hChar);
    }
    GLPort::tglPopAlpha();
    return hr;
}

// After a layout with a blank the container is only as wide as the blank, with letters reaching
// out on either side, so its own size is not enough and the children's extent is taken in. At x
// 100 with children from -160 to 240 the result runs from -60 to 340.
tMath::tVector<float, 4> ISDragAndDropContainer::GetBounds()
{
    _XUIOBJ* outer = XuiGetOuter(m_hObj);
    const tMath::tVector<float, 4> extent = ISChildExtent(outer);
    XUIVector position = {0.0f, 0.0f, 0.0f};
    XuiElementGetPosition(outer, &position);
    return tMath::tVector<float, 4>(extent.x + position.x, extent.y + position.y,
                                    position.x + std::max(extent.z, ElementWidth(outer)),
                                    position.y + std::max(extent.w, ElementHeight(outer)));
}

}  // namespace IStage
