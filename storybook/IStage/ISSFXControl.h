// "ISSFXControl": one run-time effect of the effects layer. It shows its
// visual under the prefix it was made with, never takes focus, and leaves
// the effects bank and destroys itself when its visual's timeline ends.
#pragma once
#include <string>

#include "xui/Core/XuiObjectImplBase.h"

namespace IStage {

class ISSFXControl : public XuiObjectImplBase<ISSFXControl> {
public:
    static constexpr const char* kClassName = "ISSFXControl";
    static constexpr const char* kBaseClassName = "XuiControl";

    // An effect destroyed with its parent leaves the bank here, so that no
    // lookup reaches the freed object.
    XUIRESULT OnDestroy();
    XUIRESULT OnWantFocus(int32_t* want, int32_t& handled);
    XUIRESULT OnTimelineEnd(_XUIOBJ* hObj, int32_t& handled);
    XUIRESULT OnGetVisualPrefix(XUIMessageGetSetVisualPrefix* data, int32_t& handled);
    XUIRESULT OnSetVisualPrefix(XUIMessageGetSetVisualPrefix* data, int32_t& handled);

    std::string m_strVisualPrefix;
};

}  // namespace IStage
