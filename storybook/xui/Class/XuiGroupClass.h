// A group: an element that draws its children together under its opacity
// and hands key input to the children that hear keys without focus. It
// never takes focus itself.
#pragma once

#include "xui/Core/XuiObjectImplBase.h"

namespace Xui {

class XuiGroup : public XuiObjectImplBase<XuiGroup> {
public:
    static constexpr const char* kClassName = "XuiGroup";
    static constexpr const char* kBaseClassName = "XuiElement";

    XUIRESULT OnCreate();
    XUIRESULT OnRender(XUIMessageRender* render, int32_t& handled);
    XUIRESULT OnWantFocus(int32_t* want, int32_t& handled);
    XUIRESULT OnKeyDown(XUIMessageInput* input, int32_t& handled);
    XUIRESULT OnKeyUp(XUIMessageInput* input, int32_t& handled);
};

}  // namespace Xui
