// A visual: the drawing and the named-frame animations of a control, loaded from a skin.
#pragma once

#include "xui/Core/XuiObjectImplBase.h"

namespace Xui {

class XuiVisual : public XuiObjectImplBase<XuiVisual> {
public:
    static constexpr const char* kClassName = "XuiVisual";
    static constexpr const char* kBaseClassName = "XuiElement";
};

// Releases every registered skin and empties the skin list; called first by
// XuiUninit. No skin is registered yet.
void XuiDestroySkins();

}  // namespace Xui
