#include "xui/Class/XuiImagePresenterClass.h"

#include "xui/Core/XuiNameTable.h"

const XUIElementPropDef* Xui::XuiImagePresenter::_GetPropDef(uint32_t* count)
{
    static XUIElementPropDef table[2];
    static bool filled = false;
    if (!filled) {
        table[0] = XuiPropDef<XuiImagePresenter>(XuiSharedPropName("BrushFlags"), XUI_EPT_UNSIGNED,
            &XuiImagePresenter::m_BrushFlags, XuiDefault_UnsignedZero(), "dialog unsigned brushflag");
        table[1] = XuiPropDef<XuiImagePresenter>(XuiSharedPropName("SizeMode"), XUI_EPT_UNSIGNED,
            &XuiImagePresenter::m_SizeMode, XuiDefault_UnsignedZero(), "combobox unsigned sizemode");
        XuiSortPropDefs(table, 2);
        filled = true;
    }
    *count = 2;
    return table;
}

void Xui::XuiImagePresenter::SetImage(XuiTexture* texture)
{
    m_pImage = texture;
}
