// The control: the base of every element the user sees as one thing and acts
// on (buttons, check boxes, sliders, scenes, labels, draggable items).
#pragma once

#include <string>

#include "xui/Core/XuiObjectImplBase.h"
#include "xui/Core/XuiProperty.h"

namespace Xui {

class XuiControl : public XuiObjectImplBase<XuiControl> {
public:
    static constexpr const char* kClassName = "XuiControl";
    static constexpr const char* kBaseClassName = "XuiElement";

    static const XUIElementPropDef* _GetPropDef(uint32_t* count);

    // A control wants focus exactly when it is shown.
    XUIRESULT OnWantFocus(int32_t* want, int32_t& handled);
    XUIRESULT OnGetEnableState(int32_t* enabled, int32_t& handled);
    XUIRESULT OnSetEnableState(int32_t enabled, int32_t& handled);

    std::string m_ClassOverride;
    std::string m_Visual;
    std::string m_NavUp;
    std::string m_NavDown;
    std::string m_NavLeft;
    std::string m_NavRight;
    std::string m_NavTabForward;
    std::string m_NavTabBackward;
    int32_t m_Enabled = 1;
    int32_t m_UnfocusedInput = 0;
    std::string m_Text;
    std::string m_ImagePath;
    _XUIOBJ* m_hVisual = nullptr;  // the control's skin, or none
};

// The control instance of any object whose class chain holds XuiControl, or null.
XuiControl* XuiControlFromHandle(_XUIOBJ* hObj);

}  // namespace Xui
