#include "xui/Class/XuiTextPresenterClass.h"

#include "xui/Core/XuiNameTable.h"

const XUIElementPropDef* Xui::XuiTextPresenter::_GetPropDef(uint32_t* count)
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

void Xui::XuiTextPresenter::SetText(const char* text)
{
    m_Text = text ? text : "";
}
