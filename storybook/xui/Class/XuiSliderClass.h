// A slider: an integer value within a range, moved in steps.
#pragma once

#include "xui/Core/XuiObjectImplBase.h"
#include "xui/Core/XuiProperty.h"

namespace Xui {

class XuiSlider : public XuiObjectImplBase<XuiSlider> {
public:
    static constexpr const char* kClassName = "XuiSlider";
    static constexpr const char* kBaseClassName = "XuiControl";

    static const XUIElementPropDef* _GetPropDef(uint32_t* count);

    int32_t m_AccelInc = 0;
    int32_t m_AccelTime = 0;
    int32_t m_RangeMax = 0;
    int32_t m_RangeMin = 0;
    int32_t m_Step = 1;
    int32_t m_Value = 0;
    int32_t m_Vertical = 0;
};

}  // namespace Xui
