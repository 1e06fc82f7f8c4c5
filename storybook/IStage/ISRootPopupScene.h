// "ISRootPopupScene": the root scene of a pop-up layer, and the interaction
// hooks of the stage's user timers.
#pragma once
#include "xui/Core/XuiObjectImplBase.h"

namespace IStage {

class ISRootPopupScene : public XuiObjectImplBase<ISRootPopupScene> {
public:
    static constexpr const char* kClassName = "ISRootPopupScene";
    static constexpr const char* kBaseClassName = "XuiScene";

    // Touches beside the layer's popups go through to the layers beneath: the
    // root is hit only where one of its popups is.
    XUIRESULT OnHittest(XUIMessageHittest* hit, int32_t& handled);
};

}  // namespace IStage

// Hooks with no effect: the end of every stage frame, a user interaction, and
// a press on a page.
void ISUI_RunFrameUICheck(int ms);
void ISUI_UserInteractUICheck();
void ISUI_DisableUserInteractUICheck(int disable);
