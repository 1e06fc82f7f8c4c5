// A check box: a control with a checked state.
#pragma once

#include "xui/Core/XuiObjectImplBase.h"

namespace Xui {

class XuiCheckbox : public XuiObjectImplBase<XuiCheckbox> {
public:
    static constexpr const char* kClassName = "XuiCheckbox";
    static constexpr const char* kBaseClassName = "XuiControl";
};

}  // namespace Xui
