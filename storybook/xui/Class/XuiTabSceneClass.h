// A scene of tabs, one shown at a time.
#pragma once

#include "xui/Core/XuiObjectImplBase.h"
#include "xui/Core/XuiProperty.h"

namespace Xui {

class XuiTabScene : public XuiObjectImplBase<XuiTabScene> {
public:
    static constexpr const char* kClassName = "XuiTabScene";
    static constexpr const char* kBaseClassName = "XuiScene";

    static const XUIElementPropDef* _GetPropDef(uint32_t* count);

    uint32_t m_DefaultTab = 1;
    int32_t m_NoAutoHide = 0;
    uint32_t m_TabCount = 2;
    int32_t m_UserInterrupt = 0;
    int32_t m_VerticalTabs = 0;
    int32_t m_Wrap = 0;
};

}  // namespace Xui
