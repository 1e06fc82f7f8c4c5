// The text part of a control's visual: draws the text its control hands it.
#pragma once

#include <string>

#include "xui/Core/XuiObjectImplBase.h"
#include "xui/Core/XuiProperty.h"

namespace Xui {

class XuiTextPresenter : public XuiObjectImplBase<XuiTextPresenter> {
public:
    static constexpr const char* kClassName = "XuiTextPresenter";
    static constexpr const char* kBaseClassName = "XuiElement";

    static const XUIElementPropDef* _GetPropDef(uint32_t* count);

    // The text to draw, handed over by the control that owns the visual.
    void SetText(const char* text);

    XUIColor m_DropShadowColor = {1.0f, 1.0f, 1.0f, 1.0f};
    std::string m_Font;
    int32_t m_LineSpacingAdjust = 0;
    float m_PointSize = 0.0f;
    XUIColor m_TextColor = {1.0f, 1.0f, 1.0f, 1.0f};
    uint32_t m_TextStyle = 0;
    std::string m_Text;
};

}  // namespace Xui
