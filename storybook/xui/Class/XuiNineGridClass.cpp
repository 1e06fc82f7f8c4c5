#include "xui/Class/XuiNineGridClass.h"

#include "xui/Core/XuiNameTable.h"

const XUIElementPropDef* Xui::XuiNineGrid::_GetPropDef(uint32_t* count)
{
    static XUIElementPropDef table[6];
    static bool filled = false;
    if (!filled) {
        table[0] = XuiPropDef<XuiNineGrid>(XuiSharedPropName("BottomOffset"), XUI_EPT_UNSIGNED,
            &XuiNineGrid::m_BottomOffset, XuiDefault_UnsignedZero(), "lineedit unsigned");
        table[1] = XuiPropDef<XuiNineGrid>(XuiSharedPropName("LeftOffset"), XUI_EPT_UNSIGNED,
            &XuiNineGrid::m_LeftOffset, XuiDefault_UnsignedZero(), "lineedit unsigned");
        table[2] = XuiPropDef<XuiNineGrid>(
            XuiSharedPropName("NoCenter"), XUI_EPT_BOOL, &XuiNineGrid::m_NoCenter, XuiDefault_False(), "checkbox bool");
        table[3] = XuiPropDef<XuiNineGrid>(XuiSharedPropName("RightOffset"), XUI_EPT_UNSIGNED,
            &XuiNineGrid::m_RightOffset, XuiDefault_UnsignedZero(), "lineedit unsigned");
        table[4] = XuiPropDef<XuiNineGrid>(XuiSharedPropName("TextureFileName"), XUI_EPT_STRING,
            &XuiNineGrid::m_TextureFileName, XuiDefault_EmptyString(), "pathedit string image", 0x10);
        table[5] = XuiPropDef<XuiNineGrid>(XuiSharedPropName("TopOffset"), XUI_EPT_UNSIGNED, &XuiNineGrid::m_TopOffset,
            XuiDefault_UnsignedZero(), "lineedit unsigned");
        XuiSortPropDefs(table, 6);
        filled = true;
    }
    *count = 6;
    return table;
}
