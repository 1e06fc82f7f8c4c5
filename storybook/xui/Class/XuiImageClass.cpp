#include "xui/Class/XuiImageClass.h"

#include "xui/Core/XuiNameTable.h"

const XUIElementPropDef* Xui::XuiImage::_GetPropDef(uint32_t* count)
{
    static XUIElementPropDef table[3];
    static bool filled = false;
    if (!filled) {
        table[0] = XuiPropDef<XuiImage>(XuiSharedPropName("BrushFlags"), XUI_EPT_UNSIGNED, &XuiImage::m_BrushFlags,
            XuiDefault_UnsignedZero(), "dialog unsigned brushflag");
        table[1] = XuiPropDef<XuiImage>(XuiSharedPropName("ImagePath"), XUI_EPT_STRING, &XuiImage::m_ImagePath,
            XuiDefault_EmptyString(), "pathedit string image", 0x10);
        table[2] = XuiPropDef<XuiImage>(XuiSharedPropName("SizeMode"), XUI_EPT_UNSIGNED, &XuiImage::m_SizeMode,
            XuiDefault_UnsignedZero(), "combobox unsigned sizemode");
        XuiSortPropDefs(table, 3);
        filled = true;
    }
    *count = 3;
    return table;
}

namespace {
int g_CachingImageEnabled = 0;
}  // namespace

int Xui::XuiCachingImageEnable(int flag)
{
    return g_CachingImageEnabled = flag;
}

int Xui::XuiIsCachingImageEnable()
{
    return g_CachingImageEnabled;
}
