// "ISListGroup": a group that scrolls through its items one at a time.
#pragma once
#include "xui/Core/XuiObjectImplBase.h"

namespace IStage {

class ISListGroup : public XuiObjectImplBase<ISListGroup> {
public:
    static constexpr const char* kClassName = "ISListGroup";
    static constexpr const char* kBaseClassName = "XuiGroup";

    // Start a scroll by one item towards the end or the start; 1 when started.
    int GoNext();
    int GoBack();
};

}  // namespace IStage
