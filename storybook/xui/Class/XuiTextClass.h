// A text element that owns its string and draws it with a TrueType font.
#pragma once

#include <string>

#include "xui/Core/XuiObjectImplBase.h"
#include "xui/Core/XuiProperty.h"

namespace Xui {

class XuiText : public XuiObjectImplBase<XuiText> {
public:
    static constexpr const char* kClassName = "XuiText";
    static constexpr const char* kBaseClassName = "XuiElement";

    static const XUIElementPropDef* _GetPropDef(uint32_t* count);

    XUIColor m_DropShadowColor = {1.0f, 1.0f, 1.0f, 1.0f};
    std::string m_Font;
    int32_t m_LineSpacingAdjust = 0;
    float m_PointSize = 0.0f;
    std::string m_Text;
    XUIColor m_TextColor = {1.0f, 1.0f, 1.0f, 1.0f};
    uint32_t m_TextStyle = 0;
};

}  // namespace Xui
