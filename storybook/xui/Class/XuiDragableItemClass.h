// A control that the user can drag and drop into a container.
#pragma once

#include <string>

#include "xui/Core/XuiObjectImplBase.h"
#include "xui/Core/XuiProperty.h"

namespace Xui {

class XuiDragableItem : public XuiObjectImplBase<XuiDragableItem> {
public:
    static constexpr const char* kClassName = "XuiDragableItem";
    static constexpr const char* kBaseClassName = "XuiControl";

    static const XUIElementPropDef* _GetPropDef(uint32_t* count);

    int32_t m_Dragging = 0;
    int32_t m_RockEnabled = 0;
    std::string m_Tag;
};

}  // namespace Xui
