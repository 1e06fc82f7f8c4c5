// "ISShakeAndDrag": the shake-and-drag activity pop-up.
#pragma once
#include "xui/Core/XuiObjectImplBase.h"

namespace IStage {

class ISShakeAndDrag : public XuiObjectImplBase<ISShakeAndDrag> {
public:
    static constexpr const char* kClassName = "ISShakeAndDrag";
    static constexpr const char* kBaseClassName = "XuiMessageBox";

    // Closes the activity pop-up at once.
    void PopDownShakeAndDrag();
};

}  // namespace IStage
