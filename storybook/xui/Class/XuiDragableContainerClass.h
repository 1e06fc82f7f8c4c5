// A control that receives dragged items.
#pragma once

#include <string>

#include "xui/Core/XuiObjectImplBase.h"
#include "xui/Core/XuiProperty.h"

namespace Xui {

class XuiDragableContainer : public XuiObjectImplBase<XuiDragableContainer> {
public:
    static constexpr const char* kClassName = "XuiDragableContainer";
    static constexpr const char* kBaseClassName = "XuiControl";

    static const XUIElementPropDef* _GetPropDef(uint32_t* count);

    std::string m_Tag;
    int32_t m_UsePointedIntersection = 0;
};

}  // namespace Xui
