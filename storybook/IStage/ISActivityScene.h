// "ISActivityScene": the scene class that activity visuals name. It adds
// nothing to the page scene, which handles every message as usual.
#pragma once
#include "xui/Core/XuiObjectImplBase.h"

namespace IStage {

class ISActivityScene : public XuiObjectImplBase<ISActivityScene> {
public:
    static constexpr const char* kClassName = "ISActivityScene";
    static constexpr const char* kBaseClassName = "ISScene";
};

}  // namespace IStage
