#include "xui/Class/XuiDragableContainerClass.h"

#include "xui/Core/XuiNameTable.h"

const XUIElementPropDef* Xui::XuiDragableContainer::_GetPropDef(uint32_t* count)
{
    static XUIElementPropDef table[2];
    static bool filled = false;
    if (!filled) {
        table[0] = XuiPropDef<XuiDragableContainer>(XuiSharedPropName("Tag"), XUI_EPT_STRING,
            &XuiDragableContainer::m_Tag, XuiDefault_EmptyString(), "lineedit string");
        table[1] = XuiPropDef<XuiDragableContainer>(XuiSharedPropName("UsePointedIntersection"), XUI_EPT_BOOL,
            &XuiDragableContainer::m_UsePointedIntersection, XuiDefault_False(), "checkbox bool");
        XuiSortPropDefs(table, 2);
        filled = true;
    }
    *count = 2;
    return table;
}
