// "ISNotfiableSlider" (the name the UI runtime knows, misspelt): a straight
// slider that reports the finger going down and up as press and
// press-release notifications, jumps to the touched whole pixel at once and
// never commits its value on release.
#pragma once
#include "xui/Core/XuiObjectImplBase.h"

namespace IStage {

class ISNotifiableSlider : public XuiObjectImplBase<ISNotifiableSlider> {
public:
    static constexpr const char* kClassName = "ISNotfiableSlider";
    static constexpr const char* kBaseClassName = "XuiSlider";

    XUIRESULT OnMouseDown(XUIMessageMouse* mouse, int32_t& handled);
    XUIRESULT OnMouseUp(XUIMessageMouse* mouse, int32_t& handled);
};

}  // namespace IStage
