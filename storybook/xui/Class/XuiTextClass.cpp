#include "xui/Class/XuiTextClass.h"

#include "xui/Core/XuiNameTable.h"

const XUIElementPropDef* Xui::XuiText::_GetPropDef(uint32_t* count)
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
