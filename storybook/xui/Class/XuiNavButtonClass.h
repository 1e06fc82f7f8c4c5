// A button that navigates to another scene.
#pragma once

#include <string>

#include "xui/Core/XuiObjectImplBase.h"
#include "xui/Core/XuiProperty.h"

namespace Xui {

class XuiNavButton : public XuiObjectImplBase<XuiNavButton> {
public:
    static constexpr const char* kClassName = "XuiNavButton";
    static constexpr const char* kBaseClassName = "XuiButton";

    static const XUIElementPropDef* _GetPropDef(uint32_t* count);

    uint32_t m_DestTransIndex = 0;
    std::string m_PressPath;
    uint32_t m_SrcTransIndex = 0;
    int32_t m_StayVisible = 0;
};

}  // namespace Xui
