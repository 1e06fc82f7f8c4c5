// A back button: a press navigates the layer of the button's scene back.
#pragma once

#include "xui/Core/XuiObjectImplBase.h"

struct XUIMessagePress;

namespace Xui {

class XuiCanvas;
class XuiScene;

class XuiBackButton : public XuiObjectImplBase<XuiBackButton> {
public:
    static constexpr const char* kClassName = "XuiBackButton";
    static constexpr const char* kBaseClassName = "XuiButton";

    XUIRESULT OnMouseDown(XUIMessageMouse* mouse, int32_t& handled);
    XUIRESULT OnPress(XUIMessagePress* press, int32_t& handled);
};

// The canvas above the object and the element directly under it on the
// way (the object's top scene), as a scene; XUI_E_NO_CANVAS without a canvas
// above, with nothing between, or when that element is no scene.
XUIRESULT XuiFindTopScene(_XUIOBJ* hObj, XuiCanvas** canvas, XuiScene** scene);

}  // namespace Xui
