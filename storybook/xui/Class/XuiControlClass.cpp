#include "xui/Class/XuiControlClass.h"

#include "xui/Core/XuiNameTable.h"

const XUIElementPropDef* Xui::XuiControl::_GetPropDef(uint32_t* count)
{
    static XUIElementPropDef table[12];
    static bool filled = false;
    if (!filled) {
        struct Row {
            const char* name;
            std::string XuiControl::*member;
            const char* hint;
            uint32_t flags;
        };
        const Row strings[] = {
            {"ClassOverride", &XuiControl::m_ClassOverride, "lineedit string", 0},
            {"ImagePath", &XuiControl::m_ImagePath, "pathedit string image", XUI_ELEMENT_PROPF_FILEPATH},
            {"NavDown", &XuiControl::m_NavDown, "combobox string nav", 0},
            {"NavLeft", &XuiControl::m_NavLeft, "combobox string nav", 0},
            {"NavRight", &XuiControl::m_NavRight, "combobox string nav", 0},
            {"NavTabBackward", &XuiControl::m_NavTabBackward, "combobox string nav", 0},
            {"NavTabForward", &XuiControl::m_NavTabForward, "combobox string nav", 0},
            {"NavUp", &XuiControl::m_NavUp, "combobox string nav", 0},
            {"Text", &XuiControl::m_Text, "textedit string", 0},
            {"Visual", &XuiControl::m_Visual, "combobox string enum", 0},
        };
        uint32_t i = 0;
        for (const Row& row : strings) {
            table[i++] = XuiPropDef<XuiControl>(XuiSharedPropName(row.name), XUI_EPT_STRING, row.member,
                                                XuiDefault_EmptyString(), row.hint, row.flags);
        }
        table[i++] = XuiPropDef<XuiControl>(XuiSharedPropName("Enabled"), XUI_EPT_BOOL, &XuiControl::m_Enabled,
                                            XuiDefault_True(), "checkbox bool");
        table[i++] = XuiPropDef<XuiControl>(XuiSharedPropName("UnfocusedInput"), XUI_EPT_BOOL,
                                            &XuiControl::m_UnfocusedInput, XuiDefault_False(), "checkbox bool");
        filled = true;
    }
    XuiSortPropDefs(table, 12);
    *count = 12;
    return table;
}

XUIRESULT Xui::XuiControl::OnWantFocus(int32_t* want, int32_t& handled)
{
    int32_t shown = 0;
    XUIMessage message;
    XuiMessage(&message, XM_GET_SHOW_STATE);
    message.cbData = sizeof(shown);
    message.pvData = &shown;
    XuiSendMessage(m_hObj, &message);
    if (want)
        *want = shown;
    handled = 1;
    return XUI_S_OK;
}

XUIRESULT Xui::XuiControl::OnGetEnableState(int32_t* enabled, int32_t& handled)
{
    if (enabled)
        *enabled = m_Enabled;
    handled = 1;
    return XUI_S_OK;
}

XUIRESULT Xui::XuiControl::OnSetEnableState(int32_t enabled, int32_t& handled)
{
    m_Enabled = enabled;
    handled = 1;
    return XUI_S_OK;
}

Xui::XuiControl* Xui::XuiControlFromHandle(_XUIOBJ* hObj)
{
    _XUIOBJ* part = XuiDynamicCast(hObj, XuiControl::s_hClass);
    return part ? static_cast<XuiControl*>(part->pInstance) : nullptr;
}
