#include "xui/Class/XuiTextClass.h"

#include <algorithm>

#include "GEBase/Math/FloatHack.h"
#include "GERender/FTFont.h"
#include "GERender/GLPort.h"
#include "GERender/RHI.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XuiNameTable.h"

using namespace Xui;

namespace {

constexpr float kEpsilon = 1e-6f;
constexpr int kFontResolution = 96;
// FloatHack::FloatToInt's exact range.
constexpr float kRoundLimit = 4194303.0f;

// Rounded to the nearest integer; sizes beyond the rounding's range (or not
// numbers) from a scene file are held inside it.
int RoundToInt(float value)
{
    if (!(value > -kRoundLimit))
        value = value < 0.0f ? -kRoundLimit : 0.0f;
    return FloatHack::FloatToInt(std::min(value, kRoundLimit));
}

FTVector4 FixedColor(const XUIColor& color, float alpha)
{
    return FTVector4(Fixed(color.r), Fixed(color.g), Fixed(color.b), Fixed(color.a * alpha));
}

uint32_t ColorByte(float component)
{
    // Not-a-number fails both tests and packs as 0.
    const float scaled = component * 255.0f;
    return scaled > 0.0f ? uint32_t(RoundToInt(std::min(scaled, 255.0f))) : 0u;
}

XuiText* TextFromHandle(_XUIOBJ* hObj)
{
    _XUIOBJ* part = XuiDynamicCast(hObj, XuiText::s_hClass);
    return part ? static_cast<XuiText*>(part->pInstance) : nullptr;
}

}  // namespace

// Properties

const XUIElementPropDef* XuiText::_GetPropDef(uint32_t* count)
{
    static XUIElementPropDef table[7];
    static bool filled = false;
    if (!filled) {
        table[0] = XuiPropDef<XuiText>(XuiSharedPropName("DropShadowColor"), XUI_EPT_COLOR, &XuiText::m_DropShadowColor,
            XuiDefault_ColorWhite(), "lineedit color");
        table[1] = XuiPropDef<XuiText>(XuiSharedPropName("Font"), XUI_EPT_STRING, &XuiText::m_Font,
            XuiDefault_EmptyString(), "combobox string enum", 0x10);
        table[2] = XuiPropDef<XuiText>(XuiSharedPropName("LineSpacingAdjust"), XUI_EPT_INTEGER,
            &XuiText::m_LineSpacingAdjust, XuiDefault_IntegerZero(), "lineedit interger");
        table[3] = XuiPropDef<XuiText>(XuiSharedPropName("PointSize"), XUI_EPT_FLOAT, &XuiText::m_PointSize,
            XuiDefault_FloatZero(), "lineedit unsigned");
        table[4] = XuiPropDef<XuiText>(
            XuiSharedPropName("Text"), XUI_EPT_STRING, &XuiText::m_Text, XuiDefault_EmptyString(), "textedit string");
        table[5] = XuiPropDef<XuiText>(XuiSharedPropName("TextColor"), XUI_EPT_COLOR, &XuiText::m_TextColor,
            XuiDefault_ColorWhite(), "lineedit color");
        table[6] = XuiPropDef<XuiText>(XuiSharedPropName("TextStyle"), XUI_EPT_UNSIGNED, &XuiText::m_TextStyle,
            XuiDefault_UnsignedZero(), "checkbox bool");
        XuiSortPropDefs(table, 7);
        filled = true;
    }
    *count = 7;
    return table;
}

// Instance

XUIRESULT XuiText::OnCreate()
{
    m_hObj->renderDelegate.Bind<XuiText, &XuiText::OnRender>(this);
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

void XuiText::RefreshAABB()
{
    if (m_pFont)
        m_TextBox = XuiTextLayout(m_hObj, m_pFont, m_Text.c_str(), m_TextStyle);
}

XUIRESULT XuiText::OnRender(XUIMessageRender* render, int32_t& handled)
{
    handled = 1;
    if (!XuiTextIsDrawable(m_hObj, m_pFont, m_Text.c_str()))
        return XUI_S_OK;
    return XuiTextDraw(m_hObj, render, m_pFont, m_Text.c_str(), m_TextColor, m_DropShadowColor, m_TextStyle);
}

XUIRESULT XuiText::OnDestroy()
{
    if (m_pFont) {
        FTF_DestroyFont(m_pFont);
        m_pFont = nullptr;
    }
    return XUI_S_OK;
}

XUIRESULT XuiText::OnInit(XUIMessageInit*, int32_t& handled)
{
    handled = 1;
    return XUI_S_OK;
}

XUIRESULT XuiText::OnInitResources(XUIMessage*, int32_t& handled)
{
    handled = 1;
    if (!m_pFont)
        m_pFont = XuiTextCreateFont(m_Font, m_PointSize, m_LineSpacingAdjust, m_TextStyle);
    return XUI_S_OK;
}

// Shared with the text presenter

_FTFont* Xui::XuiTextCreateFont(const std::string& name, float pointSize, int32_t lineSpacing, uint32_t style)
{
    const std::string file = name.empty() ? std::string(FTF_DEFAULT_FONT_FILE) : name + ".ttf";
    FTFGenConfig config;
    FTF_InitConfig(&config);
    config.resolution = kFontResolution;
    // Sizes the renderer cannot take reach it as -1, which it refuses.
    config.pointSize = pointSize >= 0.0f && pointSize < 65536.0f ? int32_t(pointSize) : -1;
    config.italic = (style & FTF_ITALIC) ? 1 : 0;
    config.lineSpace = lineSpacing;
    config.bold = (style & FTF_BOLD) ? 1 : 0;
    config.antiAlias = 1;
    config.preload = 1;
    config.firstChar = 0;
    config.lastChar = 255;
    return FTF_CreateFont(file.c_str(), &config);
}

XuiTextBox Xui::XuiTextLayout(_XUIOBJ* hObj, _FTFont* font, const char* text, uint32_t style)
{
    XUIMessageGetBounds bounds = {0.0f, 0.0f};
    XUIMessage message;
    XuiMessage(&message, XM_GET_BOUNDS);
    message.cbData = sizeof(bounds);
    message.pvData = &bounds;
    if (XUI_FAILED(XuiSendMessage(XuiGetOuter(hObj), &message)) || !message.bHandled)
        bounds = {0.0f, 0.0f};
    tMath::tAABB<int, 2> box;
    FTF_GetTextAABB(font, &box, text, Fixed(0), Fixed(0), RoundToInt(bounds.width), RoundToInt(bounds.height), style);
    return XuiTextBox{float(box.min.x), float(box.min.y), float(box.max.x), float(box.max.y)};
}

bool Xui::XuiTextIsDrawable(_XUIOBJ* hObj, _FTFont* font, const char* text)
{
    XuiElement* element = XuiElementFromHandle(hObj);
    return element && font && text && element->m_Show && element->m_bShowState
           && !(GLPort::tglGetAlpha() * element->m_Opacity < kEpsilon);
}

XUIRESULT Xui::XuiTextDraw(_XUIOBJ* hObj, XUIMessageRender* render, _FTFont* font, const char* text,
                           const XUIColor& textColor, const XUIColor& shadowColor, uint32_t style)
{
    XuiElement* element = XuiElementFromHandle(hObj);
    if (!element || !font || !text)
        return XUI_S_OK;
    element->UpdateXForm(nullptr, 0, nullptr);
    if (!XuiIsElementVisible(render, hObj))
        return XUI_S_OK;
    RHI::SetMatrix(RHI::MM_World, element->m_FullXForm.data());
    GLPort::tglPushMulAlpha(element->m_Opacity);
    XuiTextDrawInBox(element, font, text, textColor, shadowColor, style, false);
    GLPort::tglPopAlpha();
    return XUI_S_OK;
}

void Xui::XuiTextDrawInBox(XuiElement* element, _FTFont* font, const char* text, const XUIColor& textColor,
                           const XUIColor& shadowColor, uint32_t style, bool batched)
{
    // The renderer draws the colours as given: the opacity of the element
    // and its parents goes into their alphas here.
    const float alpha = GLPort::tglGetAlpha();
    const FTVector4 colors[2] = {FixedColor(shadowColor, alpha), FixedColor(textColor, alpha)};
    FTMatrix matrix;
    if (batched) {
        const float* world = element->m_FullXForm.data();
        Fixed* placed = matrix.data();
        for (int i = 0; i < 16; ++i)
            placed[i] = Fixed(world[i]);
    }
    FTF_DrawText(font, text, Fixed(0), Fixed(0), colors, RoundToInt(element->m_Width), RoundToInt(element->m_Height),
                 style, batched ? &matrix : nullptr);
}

uint32_t Xui::XuiTextPackColor(const XUIColor& color, float alpha)
{
    return ColorByte(color.r) | ColorByte(color.g) << 8 | ColorByte(color.b) << 16 | ColorByte(color.a * alpha) << 24;
}

// Functions

XUIRESULT XuiTextElementSetText(_XUIOBJ* hObj, const char* text)
{
    XuiText* element = TextFromHandle(hObj);
    if (!element)
        return 1;
    element->m_Text = text ? text : "";
    element->RefreshAABB();
    return XUI_S_OK;
}
