// The canvas: the root element of the UI tree, which routes key and pointer input.
#pragma once

#include "xui/Core/XuiObjectImplBase.h"

namespace Xui {

class XuiCanvas : public XuiObjectImplBase<XuiCanvas> {
public:
    static constexpr const char* kClassName = "XuiCanvas";
    static constexpr const char* kBaseClassName = "XuiElement";

    // Key and pointer messages stop at the canvas: a broadcast from it goes
    // no further. Handing them to the focused or picked control comes with
    // focus and picking.
    XUIRESULT OnKeyDown(XUIMessageInput* input, int32_t& handled);
    XUIRESULT OnKeyUp(XUIMessageInput* input, int32_t& handled);
    XUIRESULT OnMouseDown(XUIMessageMouse* mouse, int32_t& handled);
    XUIRESULT OnMouseUp(XUIMessageMouse* mouse, int32_t& handled);
    XUIRESULT OnMouseMove(XUIMessageMouse* mouse, int32_t& handled);
};

}  // namespace Xui
