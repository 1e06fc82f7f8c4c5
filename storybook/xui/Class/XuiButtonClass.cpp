#include "xui/Class/XuiButtonClass.h"

#include "xui/Core/XuiNameTable.h"

const XUIElementPropDef* Xui::XuiButton::_GetPropDef(uint32_t* count)
{
    static XUIElementPropDef table[1];
    static bool filled = false;
    if (!filled) {
        table[0] = XuiPropDef<XuiButton>(XuiSharedPropName("PressKey"), XUI_EPT_UNSIGNED, &XuiButton::m_PressKey,
            XuiDefault_UnsignedZero(), "dialog unsigned brushflag");
        XuiSortPropDefs(table, 1);
        filled = true;
    }
    *count = 1;
    return table;
}
