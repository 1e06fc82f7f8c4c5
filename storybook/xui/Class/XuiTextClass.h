// A text element that owns its string and draws it with a TrueType font,
// made once when the scene initialises its resources. The text presenter
// shares the font, layout and drawing helpers declared here.
#pragma once

#include <string>

#include "xui/Core/XuiObjectImplBase.h"
#include "xui/Core/XuiProperty.h"

struct _FTFont;

namespace Xui {

class XuiElement;

// The style and size a text takes at creation: one line (0x20), plus 0x100,
// which the renderer does not read.
constexpr uint32_t kXuiTextDefaultStyle = 0x120;
constexpr float kXuiTextDefaultPointSize = 15.0f;

// The laid-out text's box in element coordinates.
struct XuiTextBox {
    float left, top, right, bottom;
};

class XuiText : public XuiObjectImplBase<XuiText> {
public:
    static constexpr const char* kClassName = "XuiText";
    static constexpr const char* kBaseClassName = "XuiElement";

    static const XUIElementPropDef* _GetPropDef(uint32_t* count);

    XUIRESULT OnCreate();
    XUIRESULT OnRender(XUIMessageRender* render, int32_t& handled);
    XUIRESULT OnDestroy();
    XUIRESULT OnInit(XUIMessageInit* init, int32_t& handled);
    XUIRESULT OnInitResources(XUIMessage* message, int32_t& handled);

    // Lays the text out again in the element's rectangle.
    void RefreshAABB();

    XUIColor m_DropShadowColor = {1.0f, 1.0f, 1.0f, 1.0f};
    std::string m_Font;
    int32_t m_LineSpacingAdjust = 0;
    float m_PointSize = 0.0f;
    std::string m_Text;
    XUIColor m_TextColor = {1.0f, 1.0f, 1.0f, 1.0f};
    uint32_t m_TextStyle = 0;
    _FTFont* m_pFont = nullptr;  // from the first InitResources to Destroy
    XuiTextBox m_TextBox = {0.0f, 0.0f, 0.0f, 0.0f};
};

// The font of a "Font" name (empty: the title's default font) for a point
// size, line spacing and text style (0x2 italic, 0x4 bold); null when the
// renderer cannot make it (it says why).
_FTFont* XuiTextCreateFont(const std::string& name, float pointSize, int32_t lineSpacing, uint32_t style);
// The box the text takes inside the element's rectangle.
XuiTextBox XuiTextLayout(_XUIOBJ* hObj, _FTFont* font, const char* text, uint32_t style);
// Whether the text of an element draws now: shown, not transparent, with a
// font and a text.
bool XuiTextIsDrawable(_XUIOBJ* hObj, _FTFont* font, const char* text);
// Draws the text at the element's world transform under its opacity.
XUIRESULT XuiTextDraw(_XUIOBJ* hObj, XUIMessageRender* render, _FTFont* font, const char* text,
                      const XUIColor& textColor, const XUIColor& shadowColor, uint32_t style);
// The renderer's call for the element's box in the current alpha: placed by
// the current world matrix, or (batched) by the element's world transform.
void XuiTextDrawInBox(XuiElement* element, _FTFont* font, const char* text, const XUIColor& textColor,
                      const XUIColor& shadowColor, uint32_t style, bool batched);
// A colour's bytes for the renderer: R, G, B and A from the lowest byte up,
// the alpha multiplied by alpha.
uint32_t XuiTextPackColor(const XUIColor& color, float alpha);

}  // namespace Xui

// Replaces the text of a text element and lays it out again: 0, or 1 when the
// object is no text element.
extern "C" XUIRESULT XuiTextElementSetText(_XUIOBJ* hObj, const char* text);
