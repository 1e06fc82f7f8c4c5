// The image part of a control's visual: draws the texture its control hands
// it in one of the image size modes and answers hit tests per pixel.
#pragma once

#include "xui/Core/XuiObjectImplBase.h"
#include "xui/Core/XuiProperty.h"
#include "xui/Core/XuiRender_GL.h"

struct XUIMessageHittest;

namespace Xui {

struct XuiTexture;

class XuiImagePresenter : public XuiObjectImplBase<XuiImagePresenter> {
public:
    static constexpr const char* kClassName = "XuiImagePresenter";
    static constexpr const char* kBaseClassName = "XuiElement";

    static const XUIElementPropDef* _GetPropDef(uint32_t* count);

    XUIRESULT OnCreate();
    XUIRESULT OnRender(XUIMessageRender* render, int32_t& handled);
    XUIRESULT OnHittest(XUIMessageHittest* hit, int32_t& handled);

    // The texture to draw (or none), owned by the control that hands it over;
    // the element is sized from it as an image is.
    void SetImage(XuiTexture* texture);

    uint32_t m_BrushFlags = 0;
    uint32_t m_SizeMode = 0;
    XuiTexture* m_pImage = nullptr;
    XuiQuadCache m_Quad;
};

}  // namespace Xui
