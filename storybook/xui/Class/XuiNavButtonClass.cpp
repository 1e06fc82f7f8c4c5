#include "xui/Class/XuiNavButtonClass.h"

#include "xui/Core/XuiNameTable.h"

const XUIElementPropDef* Xui::XuiNavButton::_GetPropDef(uint32_t* count)
{
    static XUIElementPropDef table[4];
    static bool filled = false;
    if (!filled) {
        table[0] = XuiPropDef<XuiNavButton>(XuiSharedPropName("DestTransIndex"), XUI_EPT_UNSIGNED,
            &XuiNavButton::m_DestTransIndex, XuiDefault_UnsignedZero(), "lineedit unsigned");
        table[1] = XuiPropDef<XuiNavButton>(XuiSharedPropName("PressPath"), XUI_EPT_STRING, &XuiNavButton::m_PressPath,
            XuiDefault_EmptyString(), "pathedit string xur");
        table[2] = XuiPropDef<XuiNavButton>(XuiSharedPropName("SrcTransIndex"), XUI_EPT_UNSIGNED,
            &XuiNavButton::m_SrcTransIndex, XuiDefault_UnsignedZero(), "lineedit unsigned");
        table[3] = XuiPropDef<XuiNavButton>(XuiSharedPropName("StayVisible"), XUI_EPT_BOOL,
            &XuiNavButton::m_StayVisible, XuiDefault_False(), "checkbox bool");
        XuiSortPropDefs(table, 4);
        filled = true;
    }
    *count = 4;
    return table;
}
