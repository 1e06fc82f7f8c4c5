// A radio group: the control that holds the radio buttons of one choice.
#pragma once

#include "xui/Core/XuiObjectImplBase.h"

namespace Xui {

class XuiRadioGroup : public XuiObjectImplBase<XuiRadioGroup> {
public:
    static constexpr const char* kClassName = "XuiRadioGroup";
    static constexpr const char* kBaseClassName = "XuiControl";

    XUIRESULT OnMouseDown(XUIMessageMouse* mouse, int32_t& handled);
};

}  // namespace Xui
