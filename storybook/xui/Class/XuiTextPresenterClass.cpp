/*
 * Draws and hit-tests a text that a control hands over through SetText. m_HasText tells no text
 * (null) from an empty one, and both drawing paths skip the former. OnRender picks the path from
 * the renderer's mode: the shared Draw, or DrawBatched, which adds packed colours and a row of
 * colour indices. Hit tests use the box of the last layout, not the element's rectangle.
 */
#include "xui/Class/XuiTextPresenterClass.h"

#include <vector>

#include "GERender/FTFont.h"
#include "GERender/GLPort.h"
#include "xui/Class/XuiElementClass.h"

using namespace Xui;

namespace {

// Texts up to this many characters keep their colour rows on the stack.
constexpr size_t kStackColorChars = 128;

}  // namespace

const XUIElementPropDef* XuiTextPresenter::_GetPropDef(uint32_t* count)
{
    static XUIElementPropDef table[6];
    static bool filled = false;
    if (!filled) {
        XuiTextLookPropDefs<XuiTextPresenter>(table);
        XuiSortPropDefs(table, 6);
        filled = true;
    }
    *count = 6;
    return table;
}

XUIRESULT XuiTextPresenter::OnCreate()
{
    m_hObj->renderDelegate.Bind<XuiTextPresenter, &XuiTextPresenter::OnRender>(this);
    m_Font.clear();
    XUIRESULT hr = XuiSetDefaultProps(this, &_GetPropDef);
    if (XUI_SUCCEEDED(hr))
        ResetLook();
    return hr;
}

void XuiTextPresenter::SetText(const char* text)
{
    m_HasText = text != nullptr;
    m_Text = text ? text : "";
    RefreshAABB();
}

void XuiTextPresenter::RefreshAABB()
{
    Layout(m_hObj, m_HasText ? m_Text.c_str() : nullptr);
}

XUIRESULT XuiTextPresenter::OnRender(XUIMessageRender* render, int32_t& handled)
{
    handled = 1;
    const std::string* text = m_HasText ? &m_Text : nullptr;
    // Draw makes the IsDrawable test itself; the batched path needs it made here.
    if (FTF_GetRenderMode() == FTF_RENDER_MODE_BATCHED)
        return IsDrawable(m_hObj, text) ? DrawBatched() : XUI_S_OK;
    return Draw(m_hObj, render, text);
}

// Into the batch a stage text control holds open: the glyphs are placed by
// the world matrix and coloured per character.
XUIRESULT XuiTextPresenter::DrawBatched()
{
    XuiElement* element = XuiElementFromHandle(m_hObj);
    if (!element)
        return XUI_S_OK;
    // DrawInBox places batched glyphs by m_FullXForm, so the transform is updated first.
    element->UpdateXForm(nullptr, 0, nullptr);
    // Pushed before the alpha is read, so the packed colours include the element's own opacity.
    GLPort::tglPushMulAlpha(element->m_Opacity);
    const float alpha = GLPort::tglGetAlpha();
    // The index rows choose from this pair: 0 is the text colour, 1 the shadow colour.
    const uint32_t colors[2] = {XuiTextPackColor(m_TextColor, alpha),
                                (m_TextStyle & FTF_DROPSHADOW) ? XuiTextPackColor(m_DropShadowColor, alpha) : 0u};
    const size_t length = m_Text.size();
    uint16_t stackRows[2 * kStackColorChars];
    std::vector<uint16_t> heapRows;
    uint16_t* rows = stackRows;
    // Two rows are needed: 128 characters fill the 256 stack entries, and 129 take 258 on the
    // heap.
    if (length > kStackColorChars) {
        heapRows.resize(2 * length);
        rows = heapRows.data();
    }
    XuiTextFillColorIndices(m_Text.c_str(), length, m_TextStyle, rows);
    const FTFontColorBuffer buffer = {rows, colors};
    FTF_SetColorBuffer(&buffer);
    DrawInBox(element, m_Text, true);
    // The buffer points at locals of this call, so the renderer must let go of it before the
    // return.
    FTF_SetColorBuffer(nullptr);
    GLPort::tglPopAlpha();
    return XUI_S_OK;
}

XUIRESULT XuiTextPresenter::OnHittest(XUIMessageHittest* hit, int32_t& handled)
{
    handled = 1;
    XuiElement* element = XuiElementFromHandle(m_hObj);
    if (!hit || !element)
        return XUI_S_OK;
    const XUIVector local = XuiHitTestLocalPoint(element, *hit);
    // The edges count as inside: a box from 10 to 50 is hit at x = 50.
    hit->bHit = local.x >= m_TextBox.left && local.x <= m_TextBox.right && local.y >= m_TextBox.top
                && local.y <= m_TextBox.bottom;
    return XUI_S_OK;
}

XUIRESULT XuiTextPresenter::OnDestroy()
{
    m_Text.clear();
    m_HasText = false;
    DestroyFont();
    return XUI_S_OK;
}

XUIRESULT XuiTextPresenter::OnInit(XUIMessageInit*, int32_t&)
{
    // Takes effect only if OnInitResources has already made the font.
    RefreshAABB();
    return XUI_S_OK;
}

XUIRESULT XuiTextPresenter::OnInitResources(XUIMessage*, int32_t& handled)
{
    handled = 1;
    MakeFont();
    return XUI_S_OK;
}

void Xui::XuiTextFillColorIndices(const char* text, size_t length, uint32_t style, uint16_t* rows)
{
    const uint16_t shadowed = (style & FTF_DROPSHADOW) ? 1 : 0;
    // "Hi, a" with a drop shadow gives 1 1 0 1 1, then five zeros; the space counts as shadowed.
    for (size_t i = 0; i < length; ++i) {
        const char c = text[i];
        rows[i] = (c == ',' || c == '.' || c == '?') ? 0 : shadowed;
        rows[length + i] = 0;
    }
}
