// "ISBinaryChoice": the binary-choice activity pop-up.
#pragma once
#include "xui/Core/XuiObjectImplBase.h"

namespace IStage {

class ISBinaryChoice : public XuiObjectImplBase<ISBinaryChoice> {
public:
    static constexpr const char* kClassName = "ISBinaryChoice";
    static constexpr const char* kBaseClassName = "XuiMessageBox";

    // Closes the activity pop-up at once.
    void PushDown();
};

}  // namespace IStage
