#include "xui/Class/XuiSoundClass.h"

#include "xui/Core/XuiNameTable.h"

const XUIElementPropDef* Xui::XuiSound::_GetPropDef(uint32_t* count)
{
    static XUIElementPropDef table[4];
    static bool filled = false;
    if (!filled) {
        table[0] = XuiPropDef<XuiSound>(
            XuiSharedPropName("Finish"), XUI_EPT_BOOL, &XuiSound::m_Finish, XuiDefault_False(), "checkbox bool");
        table[1] = XuiPropDef<XuiSound>(
            XuiSharedPropName("Loop"), XUI_EPT_BOOL, &XuiSound::m_Loop, XuiDefault_False(), "checkbox bool");
        table[2] = XuiPropDef<XuiSound>(XuiSharedPropName("State"), XUI_EPT_UNSIGNED, &XuiSound::m_State,
            XuiDefault_UnsignedZero(), "checkbox bool");
        table[3] = XuiPropDef<XuiSound>(
            XuiSharedPropName("Volume"), XUI_EPT_FLOAT, &XuiSound::m_Volume, XuiDefault_FloatZero(), "lineedit float");
        XuiSortPropDefs(table, 4);
        filled = true;
    }
    *count = 4;
    return table;
}
