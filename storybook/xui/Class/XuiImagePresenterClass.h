// The image part of a control's visual: draws the texture its control hands it.
#pragma once

#include "xui/Core/XuiObjectImplBase.h"
#include "xui/Core/XuiProperty.h"

namespace Xui {

struct XuiTexture;

class XuiImagePresenter : public XuiObjectImplBase<XuiImagePresenter> {
public:
    static constexpr const char* kClassName = "XuiImagePresenter";
    static constexpr const char* kBaseClassName = "XuiElement";

    static const XUIElementPropDef* _GetPropDef(uint32_t* count);

    // The texture to draw (or none), owned by the control that hands it over.
    void SetImage(XuiTexture* texture);

    uint32_t m_BrushFlags = 0;
    uint32_t m_SizeMode = 0;
    XuiTexture* m_pImage = nullptr;
};

}  // namespace Xui
