// "ISRootPopupScene": the root scene of a pop-up layer, and the interaction
// hooks of the stage's user timers.
#pragma once
#include "xui/Core/XuiObjectImplBase.h"

namespace IStage {

class ISRootPopupScene : public XuiObjectImplBase<ISRootPopupScene> {
public:
    static constexpr const char* kClassName = "ISRootPopupScene";
    static constexpr const char* kBaseClassName = "XuiScene";
};

}  // namespace IStage

// Hooks with no effect: the end of every stage frame, a user interaction, and
// a press on a page.
void ISUI_RunFrameUICheck(int ms);
void ISUI_UserInteractUICheck();
void ISUI_DisableUserInteractUICheck(int disable);
