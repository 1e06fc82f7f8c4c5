#include "xui/Class/XuiDragableItemClass.h"

#include "xui/Core/XuiNameTable.h"

const XUIElementPropDef* Xui::XuiDragableItem::_GetPropDef(uint32_t* count)
{
    static XUIElementPropDef table[3];
    static bool filled = false;
    if (!filled) {
        table[0] = XuiPropDef<XuiDragableItem>(XuiSharedPropName("Dragging"), XUI_EPT_BOOL,
            &XuiDragableItem::m_Dragging, XuiDefault_False(), "lineedit string");
        table[1] = XuiPropDef<XuiDragableItem>(XuiSharedPropName("RockEnabled"), XUI_EPT_BOOL,
            &XuiDragableItem::m_RockEnabled, XuiDefault_False(), "lineedit string");
        table[2] = XuiPropDef<XuiDragableItem>(XuiSharedPropName("Tag"), XUI_EPT_STRING, &XuiDragableItem::m_Tag,
            XuiDefault_EmptyString(), "lineedit string");
        XuiSortPropDefs(table, 3);
        filled = true;
    }
    *count = 3;
    return table;
}
