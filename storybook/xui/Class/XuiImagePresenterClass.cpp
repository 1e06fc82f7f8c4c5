/*
 * Draws and hit-tests a texture that someone else owns. SetImage stores the pointer and sizes the
 * element, and the render delegate bound in OnCreate and the hit test then read that pointer.
 * Drawing, sizing and texel mapping are the functions the image element uses, so a size mode means
 * the same in both classes.
 */
#include "xui/Class/XuiImagePresenterClass.h"

#include "xui/Class/XuiElementClass.h"
#include "xui/Class/XuiImageClass.h"
#include "xui/Core/XuiNameTable.h"
#include "xui/Core/XuiTexture.h"

using namespace Xui;

const XUIElementPropDef* XuiImagePresenter::_GetPropDef(uint32_t* count)
{
    static XUIElementPropDef table[2];
    static bool filled = false;
    if (!filled) {
        table[0] = XuiPropDef<XuiImagePresenter>(XuiSharedPropName("BrushFlags"), XUI_EPT_UNSIGNED,
            &XuiImagePresenter::m_BrushFlags, XuiDefault_UnsignedZero(), "dialog unsigned brushflag");
        table[1] = XuiPropDef<XuiImagePresenter>(XuiSharedPropName("SizeMode"), XUI_EPT_UNSIGNED,
            &XuiImagePresenter::m_SizeMode, XuiDefault_UnsignedZero(), "combobox unsigned sizemode");
        XuiSortPropDefs(table, 2);
        filled = true;
    }
    *count = 2;
    return table;
}

XUIRESULT XuiImagePresenter::OnCreate()
{
    m_hObj->renderDelegate.Bind<XuiImagePresenter, &XuiImagePresenter::OnRender>(this);
    return XuiSetDefaultProps(this, &_GetPropDef);
}

void XuiImagePresenter::SetImage(XuiTexture* texture)
{
    // Stored before the checks, so that passing null takes the picture away; the element keeps its
    // size then.
    m_pImage = texture;
    XuiElement* element = XuiElementFromHandle(m_hObj);
    if (!texture || !element)
        return;
    XuiTextureAlphaMaskEnable(element->m_EnableEffects);
    element->CheckEnableAlphaMask();
    XuiSizeToTexture(m_hObj, texture, m_SizeMode);
}

XUIRESULT XuiImagePresenter::OnRender(XUIMessageRender* render, int32_t& handled)
{
    handled = 1;
    // The false means that the element's own blend mode is not applied.
    return XuiRenderElementTexture(m_hObj, render, m_pImage, m_SizeMode, m_BrushFlags, false, &m_Quad);
}

XUIRESULT XuiImagePresenter::OnHittest(XUIMessageHittest* hit, int32_t& handled)
{
    handled = 1;
    XuiElement* element = XuiElementFromHandle(m_hObj);
    if (!hit || !element || !m_pImage)
        return XUI_S_OK;
    const XUIVector local = XuiHitTestLocalPoint(element, *hit);
    // Points outside the box leave bHit as it came; inside, it is written only if the point maps
    // to a texel.
    if (local.x < 0.0f || local.x > element->m_Width || local.y < 0.0f || local.y > element->m_Height)
        return XUI_S_OK;
    XuiHitTexel(m_pImage, local.x, local.y, m_SizeMode, element->m_Width, element->m_Height, &hit->bHit);
    return XUI_S_OK;
}
