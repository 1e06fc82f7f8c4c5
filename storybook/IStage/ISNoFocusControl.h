// "ISNoFocusControl": a control that never takes focus and reports the end
// of its animation to its parents as a timeline notification.
#pragma once
#include <cstdint>

#include "xui/Core/XuiObjectImplBase.h"

namespace IStage {

class ISNoFocusControl : public XuiObjectImplBase<ISNoFocusControl> {
public:
    static constexpr const char* kClassName = "ISNoFocusControl";
    static constexpr const char* kBaseClassName = "XuiControl";

    XUIRESULT OnWantFocus(int32_t* want, int32_t& handled);
    XUIRESULT OnTimelineEnd(_XUIOBJ* hObj, int32_t& handled);
};

}  // namespace IStage
