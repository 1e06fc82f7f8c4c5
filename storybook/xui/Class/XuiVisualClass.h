// A visual: the drawing and the named-frame animations of a control, loaded from a skin.
#pragma once

#include "xui/Core/XuiObjectImplBase.h"

struct XUIObjectData;

namespace Xui {

class XuiVisual : public XuiObjectImplBase<XuiVisual> {
public:
    static constexpr const char* kClassName = "XuiVisual";
    static constexpr const char* kBaseClassName = "XuiElement";
};

// Releases every registered skin and empties the skin list; called first by
// XuiUninit.
void XuiDestroySkins();
// The scene data of the registered visual of that name, or null.
XUIObjectData* XuiFindSkinVisual(const char* name);

}  // namespace Xui

// Loads a skin file through the binary scene cache and registers its
// top-level visuals under prefix followed by their ids; 0 or the loader's
// failure.
XUIRESULT XuiLoadVisualFromText(const char* path, const char* prefix);
