// A button that navigates back.
#pragma once

#include "xui/Core/XuiObjectImplBase.h"

namespace Xui {

class XuiBackButton : public XuiObjectImplBase<XuiBackButton> {
public:
    static constexpr const char* kClassName = "XuiBackButton";
    static constexpr const char* kBaseClassName = "XuiButton";
};

}  // namespace Xui
