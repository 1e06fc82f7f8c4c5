// A group: an element that hands key input to its children.
#pragma once

#include "xui/Core/XuiObjectImplBase.h"

namespace Xui {

class XuiGroup : public XuiObjectImplBase<XuiGroup> {
public:
    static constexpr const char* kClassName = "XuiGroup";
    static constexpr const char* kBaseClassName = "XuiElement";
};

}  // namespace Xui
