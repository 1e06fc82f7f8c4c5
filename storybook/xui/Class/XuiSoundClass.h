// A sound element: plays a sound when told to.
#pragma once

#include "xui/Core/XuiObjectImplBase.h"
#include "xui/Core/XuiProperty.h"

namespace Xui {

class XuiSound : public XuiObjectImplBase<XuiSound> {
public:
    static constexpr const char* kClassName = "XuiSound";
    static constexpr const char* kBaseClassName = "XuiElement";

    static const XUIElementPropDef* _GetPropDef(uint32_t* count);

    int32_t m_Finish = 0;
    int32_t m_Loop = 0;
    uint32_t m_State = 0;
    float m_Volume = 0.0f;
};

}  // namespace Xui
