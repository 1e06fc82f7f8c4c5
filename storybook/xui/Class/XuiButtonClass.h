// A button: a control that reports presses.
#pragma once

#include "xui/Core/XuiObjectImplBase.h"
#include "xui/Core/XuiProperty.h"

namespace Xui {

class XuiButton : public XuiObjectImplBase<XuiButton> {
public:
    static constexpr const char* kClassName = "XuiButton";
    static constexpr const char* kBaseClassName = "XuiControl";

    static const XUIElementPropDef* _GetPropDef(uint32_t* count);

    uint32_t m_PressKey = 0;
};

}  // namespace Xui
