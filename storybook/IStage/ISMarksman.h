// "ISMarksman": the marksman activity pop-up.
#pragma once
#include "xui/Core/XuiObjectImplBase.h"

namespace IStage {

class ISMarksman : public XuiObjectImplBase<ISMarksman> {
public:
    static constexpr const char* kClassName = "ISMarksman";
    static constexpr const char* kBaseClassName = "XuiMessageBox";

    // Closes the activity pop-up at once.
    void PushDown();
};

}  // namespace IStage
