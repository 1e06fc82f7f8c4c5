#include "xui/Class/XuiTabSceneClass.h"

#include "xui/Core/XuiNameTable.h"

const XUIElementPropDef* Xui::XuiTabScene::_GetPropDef(uint32_t* count)
{
    static XUIElementPropDef table[6];
    static bool filled = false;
    if (!filled) {
        table[0] = XuiPropDef<XuiTabScene>(XuiSharedPropName("DefaultTab"), XUI_EPT_UNSIGNED,
            &XuiTabScene::m_DefaultTab, XuiDefault_UnsignedOne(), "lineedit unsigned");
        table[1] = XuiPropDef<XuiTabScene>(XuiSharedPropName("NoAutoHide"), XUI_EPT_BOOL, &XuiTabScene::m_NoAutoHide,
            XuiDefault_False(), "checkbox bool");
        table[2] = XuiPropDef<XuiTabScene>(XuiSharedPropName("TabCount"), XUI_EPT_UNSIGNED, &XuiTabScene::m_TabCount,
            XuiDefault_UnsignedTwo(), "lineedit unsigned");
        table[3] = XuiPropDef<XuiTabScene>(XuiSharedPropName("UserInterrupt"), XUI_EPT_BOOL,
            &XuiTabScene::m_UserInterrupt, XuiDefault_False(), "checkbox bool");
        table[4] = XuiPropDef<XuiTabScene>(XuiSharedPropName("VerticalTabs"), XUI_EPT_BOOL,
            &XuiTabScene::m_VerticalTabs, XuiDefault_False(), "checkbox bool");
        table[5] = XuiPropDef<XuiTabScene>(
            XuiSharedPropName("Wrap"), XUI_EPT_BOOL, &XuiTabScene::m_Wrap, XuiDefault_False(), "checkbox bool");
        XuiSortPropDefs(table, 6);
        filled = true;
    }
    *count = 6;
    return table;
}
