#include "xui/Class/XuiSliderClass.h"

#include "xui/Core/XuiNameTable.h"

const XUIElementPropDef* Xui::XuiSlider::_GetPropDef(uint32_t* count)
{
    static XUIElementPropDef table[7];
    static bool filled = false;
    if (!filled) {
        table[0] = XuiPropDef<XuiSlider>(XuiSharedPropName("AccelInc"), XUI_EPT_INTEGER, &XuiSlider::m_AccelInc,
            XuiDefault_IntegerZero(), "lineedit interger");
        table[1] = XuiPropDef<XuiSlider>(XuiSharedPropName("AccelTime"), XUI_EPT_INTEGER, &XuiSlider::m_AccelTime,
            XuiDefault_IntegerZero(), "lineedit interger");
        table[2] = XuiPropDef<XuiSlider>(XuiSharedPropName("RangeMax"), XUI_EPT_INTEGER, &XuiSlider::m_RangeMax,
            XuiDefault_IntegerZero(), "lineedit interger");
        table[3] = XuiPropDef<XuiSlider>(XuiSharedPropName("RangeMin"), XUI_EPT_INTEGER, &XuiSlider::m_RangeMin,
            XuiDefault_IntegerZero(), "lineedit interger");
        table[4] = XuiPropDef<XuiSlider>(XuiSharedPropName("Step"), XUI_EPT_INTEGER, &XuiSlider::m_Step,
            XuiDefault_IntegerOne(), "lineedit interger");
        table[5] = XuiPropDef<XuiSlider>(XuiSharedPropName("Value"), XUI_EPT_INTEGER, &XuiSlider::m_Value,
            XuiDefault_IntegerZero(), "lineedit interger");
        table[6] = XuiPropDef<XuiSlider>(
            XuiSharedPropName("Vertical"), XUI_EPT_BOOL, &XuiSlider::m_Vertical, XuiDefault_False(), "checkbox bool");
        XuiSortPropDefs(table, 7);
        filled = true;
    }
    *count = 7;
    return table;
}
