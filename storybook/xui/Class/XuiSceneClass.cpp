#include "xui/Class/XuiSceneClass.h"

#include "xui/Core/XuiNameTable.h"

const XUIElementPropDef* Xui::XuiScene::_GetPropDef(uint32_t* count)
{
    static XUIElementPropDef table[7];
    static bool filled = false;
    if (!filled) {
        table[0] = XuiPropDef<XuiScene>(XuiSharedPropName("DefaultFocus"), XUI_EPT_STRING, &XuiScene::m_DefaultFocus,
                                        XuiDefault_EmptyString(), "combobox bool focus");
        table[1] = XuiPropDef<XuiScene>(XuiSharedPropName("IgnorePresses"), XUI_EPT_BOOL, &XuiScene::m_IgnorePresses,
                                        XuiDefault_False(), "checkbox bool");
        table[2] = XuiPropDef<XuiScene>(XuiSharedPropName("InterruptTransitions"), XUI_EPT_BOOL,
                                        &XuiScene::m_InterruptTransitions, XuiDefault_False(), "combobox bool able");
        table[3] = XuiPropDef<XuiScene>(XuiSharedPropName("TransBackFrom"), XUI_EPT_STRING,
                                        &XuiScene::m_TransBackFrom, XuiDefault_EmptyString(), "combobox string enum");
        table[4] = XuiPropDef<XuiScene>(XuiSharedPropName("TransBackTo"), XUI_EPT_STRING, &XuiScene::m_TransBackTo,
                                        XuiDefault_EmptyString(), "combobox string enum");
        table[5] = XuiPropDef<XuiScene>(XuiSharedPropName("TransFrom"), XUI_EPT_STRING, &XuiScene::m_TransFrom,
                                        XuiDefault_EmptyString(), "combobox string enum");
        table[6] = XuiPropDef<XuiScene>(XuiSharedPropName("TransTo"), XUI_EPT_STRING, &XuiScene::m_TransTo,
                                        XuiDefault_EmptyString(), "combobox string enum");
        filled = true;
    }
    XuiSortPropDefs(table, 7);
    *count = 7;
    return table;
}

Xui::XuiScene* Xui::XuiSceneFromHandle(_XUIOBJ* hObj)
{
    _XUIOBJ* part = XuiDynamicCast(hObj, XuiScene::s_hClass);
    return part ? static_cast<XuiScene*>(part->pInstance) : nullptr;
}
