// "ISDragAndDrop": the drag-and-drop activity pop-up.
#pragma once
#include "xui/Core/XuiObjectImplBase.h"

namespace IStage {

class ISDragAndDrop : public XuiObjectImplBase<ISDragAndDrop> {
public:
    static constexpr const char* kClassName = "ISDragAndDrop";
    static constexpr const char* kBaseClassName = "XuiMessageBox";

    // Closes the activity pop-up at once.
    void PushDown();
};

}  // namespace IStage
