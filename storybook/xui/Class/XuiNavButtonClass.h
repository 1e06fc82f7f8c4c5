// A navigation button: a press navigates the layer of the button's scene
// forward to the scene file named by PressPath.
#pragma once

#include <string>

#include "xui/Core/XuiObjectImplBase.h"
#include "xui/Core/XuiProperty.h"

struct XUIMessagePress;

namespace Xui {

class XuiNavButton : public XuiObjectImplBase<XuiNavButton> {
public:
    static constexpr const char* kClassName = "XuiNavButton";
    static constexpr const char* kBaseClassName = "XuiButton";

    // PressPath's room, terminator included.
    static constexpr size_t kPressPathSize = 50;

    static const XUIElementPropDef* _GetPropDef(uint32_t* count);

    XUIRESULT OnCreate();
    XUIRESULT OnMouseDown(XUIMessageMouse* mouse, int32_t& handled);
    XUIRESULT OnPress(XUIMessagePress* press, int32_t& handled);

    uint32_t m_DestTransIndex = 0;
    uint32_t m_SrcTransIndex = 0;
    std::string m_PressPath;
    int32_t m_StayVisible = 0;
};

// The scene file a PressPath names: one ending in ".xur" ends in ".xui"
// instead; false, with out emptied, for a path longer than the button holds.
bool XuiNavButtonScenePath(const std::string& pressPath, std::string* out);

}  // namespace Xui
