// "ISButton": the stage's button.
#pragma once
#include "xui/Core/XuiObjectImplBase.h"

namespace IStage {

class ISButton : public XuiObjectImplBase<ISButton> {
public:
    static constexpr const char* kClassName = "ISButton";
    static constexpr const char* kBaseClassName = "XuiButton";
};

}  // namespace IStage
