// A text element that owns its string and draws it with a TrueType font,
// made once when the scene initialises its resources. The text presenter
// shares the look, the font and the drawing declared here.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "GEBase/Math/Fixed.h"
#include "GERender/FTFontMeasure.h"
#include "xui/Core/XuiObjectImplBase.h"
#include "xui/Core/XuiProperty.h"

struct _FTFont;
struct FTTextMesh;

namespace Xui {

class XuiElement;

// The style and size a text takes at creation: one line (0x20), plus 0x100,
// which the renderer does not read.
constexpr uint32_t kXuiTextDefaultStyle = 0x120;
constexpr float kXuiTextDefaultPointSize = 15.0f;

// The font a text look with these properties makes ("Font" empty: the
// title's default font); null when the renderer cannot make it.
_FTFont* XuiMakeTextFont(const std::string& font, float pointSize, uint32_t textStyle, int32_t lineSpacingAdjust);

// The fonts the text looks of a skin file will make (each element whose
// properties give a "PointSize", "TextStyle", "Font" or "LineSpacingAdjust",
// the others taking the look's defaults), made now; a file that cannot be
// read gives none. The caller destroys each with FTF_DestroyFont.
std::vector<_FTFont*> XuiMakeSkinFonts(const char* skinPath);

// The laid-out text's box in element coordinates.
struct XuiTextBox {
    float left, top, right, bottom;
};

// What the text element and the text presenter share: their look (the
// properties of the same names), the font made from it and the box of the
// laid-out text.
struct XuiTextLook {
    XUIColor m_DropShadowColor = {1.0f, 1.0f, 1.0f, 1.0f};
    std::string m_Font;
    int32_t m_LineSpacingAdjust = 0;
    float m_PointSize = 0.0f;
    XUIColor m_TextColor = {1.0f, 1.0f, 1.0f, 1.0f};
    uint32_t m_TextStyle = 0;
    _FTFont* m_pFont = nullptr;  // from the first InitResources to Destroy
    XuiTextBox m_TextBox = {0.0f, 0.0f, 0.0f, 0.0f};
    // What m_TextBox was laid out from: the same text in a box of the same
    // size, with the same font record and style, is not measured again.
    FTMeasureKey m_LaidOut;
    // The glyph quads of the last draw, made again only when what they show
    // changes.
    mutable std::shared_ptr<FTTextMesh> m_pTextMesh;
    // The colours and box of the last draw in the renderer's form, converted
    // again only when a colour, the alpha or the element's size changes.
    struct DrawForm {
        bool valid = false;
        float from[11] = {};  // shadow colour, text colour, alpha, width, height
        Fixed colours[8];     // shadow, then text, alpha applied
        int width = 0, height = 0;
    };
    mutable DrawForm m_DrawForm;

    // The creation size and style, taken after the property defaults.
    void ResetLook();
    // Makes the font on the first call only: "Font" (empty: the title's
    // default font) with ".ttf", "PointSize", "LineSpacingAdjust" and the
    // style's italic (0x2) and bold (0x4). Null when the renderer cannot make
    // it (it says why).
    void MakeFont();
    void DestroyFont();
    // Lays the text out in the element's rectangle; only with a font.
    void Layout(_XUIOBJ* hObj, const char* text);
    // Whether the element draws now: shown, not transparent, with a font and
    // a text (null: none).
    bool IsDrawable(_XUIOBJ* hObj, const std::string* text) const;
    // Draws the text at the element's world transform under its opacity.
    XUIRESULT Draw(_XUIOBJ* hObj, XUIMessageRender* render, const std::string* text) const;
    // The renderer's call for the element's box in the current alpha: placed
    // by the current world matrix, or (batched) by the element's world
    // transform.
    void DrawInBox(XuiElement* element, const std::string& text, bool batched) const;
};

class XuiText : public XuiObjectImplBase<XuiText>, public XuiTextLook {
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

    std::string m_Text;
};

// The definitions of the look's properties for class T (in name order, the
// "Text" of the text element left out).
template <class T>
void XuiTextLookPropDefs(XUIElementPropDef (&defs)[6]);

// A colour's bytes for the renderer: R, G, B and A from the lowest byte up,
// the alpha multiplied by alpha.
uint32_t XuiTextPackColor(const XUIColor& color, float alpha);

}  // namespace Xui

// Replaces the text of a text element and lays it out again: 0, or 1 when the
// object is no text element.
extern "C" XUIRESULT XuiTextElementSetText(_XUIOBJ* hObj, const char* text);
