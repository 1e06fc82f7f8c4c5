#include "xui/Class/XuiTextPresenterClass.h"

#include <cstring>
#include <vector>

#include "GERender/FTFont.h"
#include "GERender/GLPort.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XuiNameTable.h"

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
        table[0] = XuiPropDef<XuiTextPresenter>(XuiSharedPropName("DropShadowColor"), XUI_EPT_COLOR,
            &XuiTextPresenter::m_DropShadowColor, XuiDefault_ColorWhite(), "lineedit color");
        table[1] = XuiPropDef<XuiTextPresenter>(XuiSharedPropName("Font"), XUI_EPT_STRING, &XuiTextPresenter::m_Font,
            XuiDefault_EmptyString(), "combobox string enum", 0x10);
        table[2] = XuiPropDef<XuiTextPresenter>(XuiSharedPropName("LineSpacingAdjust"), XUI_EPT_INTEGER,
            &XuiTextPresenter::m_LineSpacingAdjust, XuiDefault_IntegerZero(), "lineedit interger");
        table[3] = XuiPropDef<XuiTextPresenter>(XuiSharedPropName("PointSize"), XUI_EPT_FLOAT,
            &XuiTextPresenter::m_PointSize, XuiDefault_FloatZero(), "lineedit unsigned");
        table[4] = XuiPropDef<XuiTextPresenter>(XuiSharedPropName("TextColor"), XUI_EPT_COLOR,
            &XuiTextPresenter::m_TextColor, XuiDefault_ColorWhite(), "lineedit color");
        table[5] = XuiPropDef<XuiTextPresenter>(XuiSharedPropName("TextStyle"), XUI_EPT_UNSIGNED,
            &XuiTextPresenter::m_TextStyle, XuiDefault_UnsignedZero(), "checkbox bool");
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
    if (XUI_FAILED(hr))
        return hr;
    m_PointSize = kXuiTextDefaultPointSize;
    m_TextStyle = kXuiTextDefaultStyle;
    m_pFont = nullptr;
    m_TextBox = XuiTextBox{0.0f, 0.0f, 0.0f, 0.0f};
    return XUI_S_OK;
}

void XuiTextPresenter::SetText(const char* text)
{
    m_HasText = text != nullptr;
    m_Text = text ? text : "";
    RefreshAABB();
}

void XuiTextPresenter::RefreshAABB()
{
    if (m_pFont && m_HasText)
        m_TextBox = XuiTextLayout(m_hObj, m_pFont, m_Text.c_str(), m_TextStyle);
}

XUIRESULT XuiTextPresenter::OnRender(XUIMessageRender* render, int32_t& handled)
{
    handled = 1;
    if (!XuiTextIsDrawable(m_hObj, m_pFont, m_HasText ? m_Text.c_str() : nullptr))
        return XUI_S_OK;
    if (FTF_GetRenderMode() == FTF_RENDER_MODE_BATCHED)
        return DrawBatched();
    return XuiTextDraw(m_hObj, render, m_pFont, m_Text.c_str(), m_TextColor, m_DropShadowColor, m_TextStyle);
}

// Into the batch a stage text control holds open: the glyphs are placed by
// the world matrix and coloured per character.
XUIRESULT XuiTextPresenter::DrawBatched()
{
    XuiElement* element = XuiElementFromHandle(m_hObj);
    if (!element)
        return XUI_S_OK;
    element->UpdateXForm(nullptr, 0, nullptr);
    GLPort::tglPushMulAlpha(element->m_Opacity);
    const float alpha = GLPort::tglGetAlpha();
    const uint32_t colors[2] = {XuiTextPackColor(m_TextColor, alpha),
                                (m_TextStyle & FTF_DROPSHADOW) ? XuiTextPackColor(m_DropShadowColor, alpha) : 0u};
    const size_t length = m_Text.size();
    uint16_t stackRows[2 * kStackColorChars];
    std::vector<uint16_t> heapRows;
    uint16_t* rows = stackRows;
    if (length > kStackColorChars) {
        heapRows.resize(2 * length);
        rows = heapRows.data();
    }
    XuiTextFillColorIndices(m_Text.c_str(), length, m_TextStyle, rows);
    const FTFontColorBuffer buffer = {rows, colors};
    FTF_SetColorBuffer(&buffer);
    XuiTextDrawInBox(element, m_pFont, m_Text.c_str(), m_TextColor, m_DropShadowColor, m_TextStyle, true);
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
    const XUIVector local = element->TransToLocalCoord(XUIVector{hit->x, hit->y, 0.0f});
    hit->bHit = local.x >= m_TextBox.left && local.x <= m_TextBox.right && local.y >= m_TextBox.top
                && local.y <= m_TextBox.bottom;
    return XUI_S_OK;
}

XUIRESULT XuiTextPresenter::OnDestroy()
{
    m_Text.clear();
    m_HasText = false;
    if (m_pFont) {
        FTF_DestroyFont(m_pFont);
        m_pFont = nullptr;
    }
    return XUI_S_OK;
}

XUIRESULT XuiTextPresenter::OnInit(XUIMessageInit*, int32_t&)
{
    RefreshAABB();
    return XUI_S_OK;
}

XUIRESULT XuiTextPresenter::OnInitResources(XUIMessage*, int32_t& handled)
{
    handled = 1;
    if (!m_pFont)
        m_pFont = XuiTextCreateFont(m_Font, m_PointSize, m_LineSpacingAdjust, m_TextStyle);
    return XUI_S_OK;
}

void Xui::XuiTextFillColorIndices(const char* text, size_t length, uint32_t style, uint16_t* rows)
{
    const uint16_t shadowed = (style & FTF_DROPSHADOW) ? 1 : 0;
    for (size_t i = 0; i < length; ++i) {
        const char c = text[i];
        rows[i] = (c == ',' || c == '.' || c == '?') ? 0 : shadowed;
        rows[length + i] = 0;
    }
}
