/*
 * Holds the text element and the look it shares with the text presenter: properties, font, layout
 * and drawing. Creation sets the defaults, the resource message makes the font from the properties
 * as they stand then, and destruction releases it; until the font exists, layout and drawing do
 * nothing. Two caches live in the look: m_LaidOut spares measuring an unchanged text, and
 * m_DrawForm spares converting unchanged colours and sizes to fixed point. The skin functions make
 * fonts ahead through the same XuiMakeTextFont and the same defaults, so that they match what the
 * looks ask for later.
 */
#include "xui/Class/XuiTextClass.h"

#include <algorithm>
#include <cstring>

#include "GEBase/Math/FloatHack.h"
#include "GEBase/XmlFile.h"
#include "GERender/FTFont.h"
#include "GERender/GLPort.h"
#include "GERender/RHI.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Class/XuiTextPresenterClass.h"
#include "xui/Core/XuiNameTable.h"
#include "xui/Core/XuiPropVal.h"

#include <tinyxml.h>

using namespace Xui;

namespace {

// An alpha below this counts as transparent and skips the draw.
constexpr float kClearAlpha = 1e-6f;
constexpr int kFontResolution = 96;
// FloatHack::FloatToInt's exact range.
constexpr float kRoundLimit = 4194303.0f;

// Rounded to the nearest integer; sizes beyond the rounding's range (or not
// numbers) from a scene file are held inside it.
int RoundToInt(float value)
{
    // Written as a negated test so that not-a-number enters the branch and becomes 0. -1e9 becomes
    // -4194303, and 1e9 is cut to 4194303 by the min below.
    if (!(value > -kRoundLimit))
        value = value < 0.0f ? -kRoundLimit : 0.0f;
    return FloatHack::FloatToInt(std::min(value, kRoundLimit));
}

// The colour in the renderer's form, its alpha multiplied by alpha.
void FixedColor(const XUIColor& color, float alpha, Fixed* out)
{
    const float channels[4] = {color.r, color.g, color.b, color.a * alpha};
    Fixed::fromFloats4(channels, out);
}

// Maps 0..1 to 0..255 and holds the rest at the ends: 1.5 gives 382.5, cut to 255, and -0.2 gives
// 0. A negative value must not reach the unsigned shifts of XuiTextPackColor.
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

template <class T>
void Xui::XuiTextLookPropDefs(XUIElementPropDef (&defs)[6])
{
    defs[0] = XuiPropDef<T, XUIColor>(XuiSharedPropName("DropShadowColor"), XUI_EPT_COLOR, &T::m_DropShadowColor,
                                      XuiDefault_ColorWhite(), "lineedit color");
    defs[1] = XuiPropDef<T, std::string>(XuiSharedPropName("Font"), XUI_EPT_STRING, &T::m_Font,
                                         XuiDefault_EmptyString(), "combobox string enum", 0x10);
    defs[2] = XuiPropDef<T, int32_t>(XuiSharedPropName("LineSpacingAdjust"), XUI_EPT_INTEGER, &T::m_LineSpacingAdjust,
                                     XuiDefault_IntegerZero(), "lineedit interger");
    defs[3] = XuiPropDef<T, float>(XuiSharedPropName("PointSize"), XUI_EPT_FLOAT, &T::m_PointSize,
                                   XuiDefault_FloatZero(), "lineedit unsigned");
    defs[4] = XuiPropDef<T, XUIColor>(XuiSharedPropName("TextColor"), XUI_EPT_COLOR, &T::m_TextColor,
                                      XuiDefault_ColorWhite(), "lineedit color");
    defs[5] = XuiPropDef<T, uint32_t>(XuiSharedPropName("TextStyle"), XUI_EPT_UNSIGNED, &T::m_TextStyle,
                                      XuiDefault_UnsignedZero(), "checkbox bool");
}

// The template's body is in this file alone, so each class that shares the look needs its
// instantiation here; without one its _GetPropDef would not link.
template void Xui::XuiTextLookPropDefs<XuiText>(XUIElementPropDef (&defs)[6]);
template void Xui::XuiTextLookPropDefs<XuiTextPresenter>(XUIElementPropDef (&defs)[6]);

const XUIElementPropDef* XuiText::_GetPropDef(uint32_t* count)
{
    static XUIElementPropDef table[7];
    static bool filled = false;
    if (!filled) {
        XUIElementPropDef look[6];
        XuiTextLookPropDefs<XuiText>(look);
        // The shared six go in first and "Text" takes the last slot; the sort has to wait until
        // all seven are there.
        std::copy(look, look + 6, table);
        table[6] = XuiPropDef<XuiText>(
            XuiSharedPropName("Text"), XUI_EPT_STRING, &XuiText::m_Text, XuiDefault_EmptyString(), "textedit string");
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
    // The property defaults leave the point size and the style at 0, so the look's own 15 and
    // 0x120 must be written after them.
    if (XUI_SUCCEEDED(hr))
        ResetLook();
    return hr;
}

void XuiText::RefreshAABB()
{
    Layout(m_hObj, m_Text.c_str());
}

XUIRESULT XuiText::OnRender(XUIMessageRender* render, int32_t& handled)
{
    // Set before drawing, so the message counts as handled even when the text is hidden or has no
    // font.
    handled = 1;
    return Draw(m_hObj, render, &m_Text);
}

XUIRESULT XuiText::OnDestroy()
{
    DestroyFont();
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
    MakeFont();
    return XUI_S_OK;
}

// The look

void XuiTextLook::ResetLook()
{
    m_PointSize = kXuiTextDefaultPointSize;
    m_TextStyle = kXuiTextDefaultStyle;
    // Only drops the pointer, so this belongs to creation, before a font is made; a font held here
    // would not be destroyed.
    m_pFont = nullptr;
    m_TextBox = XuiTextBox{0.0f, 0.0f, 0.0f, 0.0f};
    m_LaidOut.valid = false;
}

_FTFont* Xui::XuiMakeTextFont(const std::string& font, float pointSize, uint32_t textStyle,
                              int32_t lineSpacingAdjust)
{
    // "Sans" asks for "Sans.ttf"; the name must come without its extension.
    const std::string file = font.empty() ? std::string(FTF_DEFAULT_FONT_FILE) : font + ".ttf";
    FTFGenConfig config;
    FTF_InitConfig(&config);
    config.resolution = kFontResolution;
    // Sizes the renderer cannot take reach it as -1, which it refuses.
    config.pointSize = pointSize >= 0.0f && pointSize < 65536.0f ? int32_t(pointSize) : -1;
    config.italic = (textStyle & FTF_ITALIC) ? 1 : 0;
    config.lineSpace = lineSpacingAdjust;
    config.bold = (textStyle & FTF_BOLD) ? 1 : 0;
    config.antiAlias = 1;
    config.preload = 1;
    config.firstChar = 0;
    config.lastChar = 255;
    return FTF_CreateFont(file.c_str(), &config);
}

namespace {

// A property's text in a skin file read as the scene reader reads its type;
// false when it is not there or does not read.
bool SkinValue(const TiXmlElement* properties, const char* name, uint32_t type, XUIElementPropVal* value)
{
    const TiXmlElement* element = properties->FirstChildElement(name);
    const char* text = element ? element->GetText() : nullptr;
    // The type is checked again after the read because the caller then takes the value from the
    // member of that type.
    return text && XUI_SUCCEEDED(XUIElementPropVal_FromString(value, type, text)) && value->type == type;
}

// Walks the siblings in the loop and the children by recursion, so the depth follows the nesting
// of the file and not its length. Two elements with equal properties give two fonts, and a font
// that cannot be made is left out, so the list does not line up with the elements.
void CollectSkinFonts(const TiXmlElement* element, std::vector<_FTFont*>& fonts)
{
    for (; element; element = element->NextSiblingElement()) {
        const TiXmlElement* properties = element->FirstChildElement("Properties");
        if (properties) {
            XUIElementPropVal size, style, spacing;
            XUIElementPropVal_Construct(&size);
            XUIElementPropVal_Construct(&style);
            XUIElementPropVal_Construct(&spacing);
            const bool hasSize = SkinValue(properties, "PointSize", XUI_EPT_FLOAT, &size);
            const bool hasStyle = SkinValue(properties, "TextStyle", XUI_EPT_UNSIGNED, &style);
            const bool hasSpacing = SkinValue(properties, "LineSpacingAdjust", XUI_EPT_INTEGER, &spacing);
            const TiXmlElement* font = properties->FirstChildElement("Font");
            // The presence of "Font" is enough, even when it is empty: its name then reads as ""
            // and the default font file is used, at 15 points in style 0x120 if nothing else is
            // given.
            if (hasSize || hasStyle || hasSpacing || font) {
                const char* name = font ? font->GetText() : nullptr;
                if (_FTFont* made = XuiMakeTextFont(name ? name : "", hasSize ? size.floatVal : kXuiTextDefaultPointSize,
                                                    hasStyle ? style.uintVal : kXuiTextDefaultStyle,
                                                    hasSpacing ? spacing.intVal : 0))
                    fonts.push_back(made);
            }
            // All three were constructed before any read, so all three are destructed whether or
            // not their reads succeeded.
            XUIElementPropVal_Destruct(&size);
            XUIElementPropVal_Destruct(&style);
            XUIElementPropVal_Destruct(&spacing);
        }
        CollectSkinFonts(element->FirstChildElement(), fonts);
    }
}

}  // namespace

std::vector<_FTFont*> Xui::XuiMakeSkinFonts(const char* skinPath)
{
    std::vector<_FTFont*> fonts;
    TiXmlDocument document;
    // Without the text module nothing can be made ahead (each look then says
    // so itself when it makes its font).
    if (skinPath && FTF_HasInitialized() && LoadXmlFile(document, skinPath))
        CollectSkinFonts(document.RootElement(), fonts);
    return fonts;
}

void XuiTextLook::MakeFont()
{
    // A property changed after this has no effect on the font until DestroyFont clears the pointer
    // and MakeFont runs again.
    if (!m_pFont)
        m_pFont = XuiMakeTextFont(m_Font, m_PointSize, m_TextStyle, m_LineSpacingAdjust);
}

void XuiTextLook::DestroyFont()
{
    if (m_pFont) {
        FTF_DestroyFont(m_pFont);
        m_pFont = nullptr;
    }
    // The kept measurement names the font as part of its key, so it ends with the font and the
    // next Layout measures anew.
    m_LaidOut.valid = false;
}

void XuiTextLook::Layout(_XUIOBJ* hObj, const char* text)
{
    if (!m_pFont || !text)
        return;
    XUIMessageGetBounds bounds = {0.0f, 0.0f};
    XUIMessage message;
    XuiMessage(&message, XM_GET_BOUNDS);
    message.cbData = sizeof(bounds);
    message.pvData = &bounds;
    // The size is asked of the outer object by message. A failed or unhandled message may have
    // left part of an answer, so the bounds go back to 0 by 0.
    if (XUI_FAILED(XuiSendMessage(XuiGetOuter(hObj), &message)) || !message.bHandled)
        bounds = {0.0f, 0.0f};
    const int width = RoundToInt(bounds.width), height = RoundToInt(bounds.height);
    // The key holds rounded sizes: a box growing from 100 to 100.3 still counts as 100 and is not
    // measured again.
    if (m_LaidOut.Matches(m_pFont, text, width, height, m_TextStyle))
        return;
    tMath::tAABB<int, 2> box;
    FTF_GetTextAABB(m_pFont, &box, text, Fixed(0), Fixed(0), width, height, m_TextStyle);
    m_TextBox = XuiTextBox{float(box.min.x), float(box.min.y), float(box.max.x), float(box.max.y)};
    m_LaidOut.Keep(m_pFont, text, width, height, m_TextStyle);
}

bool XuiTextLook::IsDrawable(_XUIOBJ* hObj, const std::string* text) const
{
    XuiElement* element = XuiElementFromHandle(hObj);
    // The element's own opacity is not on the alpha stack yet, so it is multiplied in here: 0.5
    // from the parents and 0.5 of its own give 0.25, which draws.
    return element && m_pFont && text && element->m_Show && element->m_bShowState
           && !(GLPort::tglGetAlpha() * element->m_Opacity < kClearAlpha);
}

XUIRESULT XuiTextLook::Draw(_XUIOBJ* hObj, XUIMessageRender* render, const std::string* text) const
{
    if (!IsDrawable(hObj, text))
        return XUI_S_OK;
    XuiElement* element = XuiElementFromHandle(hObj);
    // A false answer leaves before the pop below; tglPopAlpha belongs only to a draw that has
    // begun.
    if (!XuiBeginElementDraw(render, hObj))
        return XUI_S_OK;
    DrawInBox(element, *text, false);
    GLPort::tglPopAlpha();
    return XUI_S_OK;
}

// Expects a font, and an alpha stack that already includes the element's opacity; both callers see
// to this first. It is const, so the caches it refreshes are mutable.
void XuiTextLook::DrawInBox(XuiElement* element, const std::string& text, bool batched) const
{
    // The renderer draws the colours as given: the opacity of the element
    // and its parents goes into their alphas here.
    float from[11];
    static_assert(sizeof from == sizeof m_DrawForm.from && sizeof(XUIColor) == 4 * sizeof(float),
                  "the draw's inputs are kept as raw floats");
    std::memcpy(from, &m_DropShadowColor, sizeof(XUIColor));
    std::memcpy(from + 4, &m_TextColor, sizeof(XUIColor));
    from[8] = GLPort::tglGetAlpha();
    from[9] = element->m_Width;
    from[10] = element->m_Height;
    DrawForm& form = m_DrawForm;
    // Compares bytes, not numbers, so a not-a-number input equals itself and does not force a
    // conversion at each draw.
    if (!form.valid || std::memcmp(from, form.from, sizeof from) != 0) {
        FixedColor(m_DropShadowColor, from[8], form.colours);
        FixedColor(m_TextColor, from[8], form.colours + 4);
        form.width = RoundToInt(from[9]);
        form.height = RoundToInt(from[10]);
        std::memcpy(form.from, from, sizeof from);
        form.valid = true;
    }
    const Fixed* c = form.colours;
    // The shadow comes first and the text second, the reverse of the packed pair in
    // XuiTextPresenter::DrawBatched.
    const FTVector4 colors[2] = {FTVector4(c[0], c[1], c[2], c[3]), FTVector4(c[4], c[5], c[6], c[7])};
    FTMatrix matrix;
    if (batched) {
        // Reads the transform as it was last updated; a batched caller must bring it up to date
        // before the call.
        const float* world = element->m_FullXForm.data();
        Fixed* placed = matrix.data();
        for (int i = 0; i < 16; ++i)
            placed[i] = Fixed(world[i]);
    }
    // Made at the first draw and kept, so later draws can reuse its quads.
    if (!m_pTextMesh)
        m_pTextMesh = std::make_shared<FTTextMesh>();
    FTF_DrawTextKept(m_pTextMesh.get(), m_pFont, text.c_str(), text.size(), Fixed(0), Fixed(0), colors, form.width,
                     form.height, m_TextStyle, batched ? &matrix : nullptr);
}

uint32_t Xui::XuiTextPackColor(const XUIColor& color, float alpha)
{
    // Opaque red {1, 0, 0, 1} with alpha 1 packs as 0xFF0000FF, and with alpha 0 as 0x000000FF.
    return ColorByte(color.r) | ColorByte(color.g) << 8 | ColorByte(color.b) << 16 | ColorByte(color.a * alpha) << 24;
}

// Functions

XUIRESULT XuiTextElementSetText(_XUIOBJ* hObj, const char* text)
{
    XuiText* element = TextFromHandle(hObj);
    if (!element)
        return 1;
    // Null becomes an empty text, not a missing one: Layout returns at once on null and would keep
    // the box of the old text.
    element->m_Text = text ? text : "";
    element->RefreshAABB();
    return XUI_S_OK;
}
