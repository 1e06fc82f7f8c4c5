// An element that shows one image file.
#pragma once

#include <string>

#include "xui/Core/XuiObjectImplBase.h"
#include "xui/Core/XuiProperty.h"

namespace Xui {

class XuiImage : public XuiObjectImplBase<XuiImage> {
public:
    static constexpr const char* kClassName = "XuiImage";
    static constexpr const char* kBaseClassName = "XuiElement";

    static const XUIElementPropDef* _GetPropDef(uint32_t* count);

    uint32_t m_BrushFlags = 0;
    std::string m_ImagePath;
    uint32_t m_SizeMode = 0;
};

// The image pre-loading switch of the controls and images (off at start);
// XuiCachingImageEnable returns the flag it was given.
int XuiCachingImageEnable(int flag);
int XuiIsCachingImageEnable();

}  // namespace Xui
