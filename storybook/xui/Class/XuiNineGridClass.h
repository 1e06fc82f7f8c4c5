// A nine-grid: a texture drawn with fixed borders and a stretched centre.
#pragma once

#include <string>

#include "xui/Core/XuiObjectImplBase.h"
#include "xui/Core/XuiProperty.h"

namespace Xui {

class XuiNineGrid : public XuiObjectImplBase<XuiNineGrid> {
public:
    static constexpr const char* kClassName = "XuiNineGrid";
    static constexpr const char* kBaseClassName = "XuiElement";

    static const XUIElementPropDef* _GetPropDef(uint32_t* count);

    uint32_t m_BottomOffset = 0;
    uint32_t m_LeftOffset = 0;
    int32_t m_NoCenter = 0;
    uint32_t m_RightOffset = 0;
    std::string m_TextureFileName;
    uint32_t m_TopOffset = 0;
};

}  // namespace Xui
