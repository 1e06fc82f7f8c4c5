// A label: a control that adds nothing; stage text classes derive from it.
#pragma once

#include "xui/Core/XuiObjectImplBase.h"

namespace Xui {

class XuiLabel : public XuiObjectImplBase<XuiLabel> {
public:
    static constexpr const char* kClassName = "XuiLabel";
    static constexpr const char* kBaseClassName = "XuiControl";
};

}  // namespace Xui
