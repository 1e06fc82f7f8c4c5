// "ISCullControl": a control whose visual and children are drawn cut at its
// own rectangle on screen while its "ClipChildren" is set.
#pragma once
#include "xui/Core/XuiObjectImplBase.h"

namespace IStage {

class ISCullControl : public XuiObjectImplBase<ISCullControl> {
public:
    static constexpr const char* kClassName = "ISCullControl";
    static constexpr const char* kBaseClassName = "XuiControl";

    XUIRESULT OnCreate();
    // Without ClipChildren the message is left to the control base.
    XUIRESULT OnRender(XUIMessageRender* render, int32_t& handled);
};

}  // namespace IStage
