// A radio button: one checked choice among its group.
#pragma once

#include "xui/Core/XuiObjectImplBase.h"

namespace Xui {

class XuiRadioButton : public XuiObjectImplBase<XuiRadioButton> {
public:
    static constexpr const char* kClassName = "XuiRadioButton";
    static constexpr const char* kBaseClassName = "XuiControl";
};

}  // namespace Xui
