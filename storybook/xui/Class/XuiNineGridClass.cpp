/*
 * Draws one texture cut into bordered regions and keeps both the texture and the regions current.
 * Pictures come in through SetImage, called by the file name setter and by InitResources, and
 * m_pCurrent points into m_Cache, so whatever empties the cache also nulls the pointer. Rendering
 * turns the sizes and borders into pieces and reuses them from m_Pieces until one of those inputs
 * changes. Destroying and discarding drop the pictures; a later InitResources loads them again.
 */
#include "xui/Class/XuiNineGridClass.h"

#include "GEBase/Math/FloatHack.h"
#include "GEBase/Math/ttyper.h"
#include "GERender/GLPort.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Class/XuiImageClass.h"
#include "xui/Core/XuiNameTable.h"
#include "xui/Core/XuiRender.h"
#include "xui/Core/XuiRender_GL.h"

using namespace Xui;

namespace {

// The discard flag of a nine-grid's pictures.
constexpr uint32_t kDiscardImages = 1;

}  // namespace

const XUIElementPropDef* XuiNineGrid::_GetPropDef(uint32_t* count)
{
    static XUIElementPropDef table[6];
    static bool filled = false;
    if (!filled) {
        table[0] = XuiPropDef<XuiNineGrid>(XuiSharedPropName("BottomOffset"), XUI_EPT_UNSIGNED,
            &XuiNineGrid::m_BottomOffset, XuiDefault_UnsignedZero(), "lineedit unsigned");
        table[1] = XuiPropDef<XuiNineGrid>(XuiSharedPropName("LeftOffset"), XUI_EPT_UNSIGNED,
            &XuiNineGrid::m_LeftOffset, XuiDefault_UnsignedZero(), "lineedit unsigned");
        table[2] = XuiPropDef<XuiNineGrid>(
            XuiSharedPropName("NoCenter"), XUI_EPT_BOOL, &XuiNineGrid::m_NoCenter, XuiDefault_False(), "checkbox bool");
        table[3] = XuiPropDef<XuiNineGrid>(XuiSharedPropName("RightOffset"), XUI_EPT_UNSIGNED,
            &XuiNineGrid::m_RightOffset, XuiDefault_UnsignedZero(), "lineedit unsigned");
        table[4] = XuiPropDef<XuiNineGrid>(XuiSharedPropName("TextureFileName"), XUI_EPT_STRING,
            &XuiNineGrid::m_TextureFileName, XuiDefault_EmptyString(), "pathedit string image", 0x10);
        // Hooked in before the sort, while index 4 is still sure to be TextureFileName.
        table[4].pfnSetProp = &XuiNineGrid_SetTextureFileName;
        table[5] = XuiPropDef<XuiNineGrid>(XuiSharedPropName("TopOffset"), XUI_EPT_UNSIGNED, &XuiNineGrid::m_TopOffset,
            XuiDefault_UnsignedZero(), "lineedit unsigned");
        XuiSortPropDefs(table, 6);
        filled = true;
    }
    *count = 6;
    return table;
}

// Stores the new name before looking for a base path, so a name set while no ancestor answers is
// not lost: OnInitResources loads it later. A null string counts as empty, and setting the same
// name again returns without reloading.
XUIRESULT Xui::XuiNineGrid_SetTextureFileName(uint32_t, void* instance, const XUIElementPropVal* value)
{
    if (!value || value->type != XUI_EPT_STRING)
        return XUI_E_PROPERTY_TYPE;
    XuiNineGrid* grid = static_cast<XuiNineGrid*>(instance);
    const char* path = value->strVal ? value->strVal : "";
    if (grid->m_TextureFileName == path)
        return XUI_S_OK;
    grid->m_TextureFileName = path;
    if (const char* basePath = XuiBubbleBasePath(XuiGetOuter(grid->m_hObj)))
        grid->SetImage(basePath, grid->m_TextureFileName.c_str(), 0);
    return XUI_S_OK;
}

int Xui::XuiNineGridPieces(float w, float h, float tw, float th, float l, float t, float r, float b, bool noCenter,
                           XuiNineGridPiece pieces[9])
{
    int n = 0;
    auto add = [&](float x, float y, float width, float height, float s0, float t0, float s1, float t1) {
        pieces[n++] = XuiNineGridPiece{x, y, width, height, s0, t0, s1, t1};
    };
    // The cuts as texture fractions: with tw 32 and both l and r 8, leftEnd is 0.25 and rightStart
    // 0.75. tw and th must not be zero, which OnRender checks before it calls.
    const float leftEnd = l / tw, topEnd = t / th, rightStart = (tw - r) / tw, bottomStart = (th - b) / th;
    // Each edge takes its strip of the texture from end to end, corners included, and stretches it
    // along the side. The corner pieces must therefore come later, to cover the stretched ends
    // with corners at their own size. A border of zero adds neither its edge nor its corners.
    if (l > 0)
        add(0, 0, l, h, 0, 0, leftEnd, 1);
    if (t > 0)
        add(0, 0, w, t, 0, 0, 1, topEnd);
    if (r > 0)
        add(w - r, 0, r, h, rightStart, 0, 1, 1);
    if (b > 0)
        add(0, h - b, w, b, 0, bottomStart, 1, 1);
    if (l > 0 && t > 0)
        add(0, 0, l, t, 0, 0, leftEnd, topEnd);
    if (r > 0 && t > 0)
        add(w - r, 0, r, t, rightStart, 0, 1, topEnd);
    if (l > 0 && b > 0)
        add(0, h - b, l, b, 0, bottomStart, leftEnd, 1);
    if (r > 0 && b > 0)
        add(w - r, h - b, r, b, rightStart, bottomStart, 1, 1);
    // With w 100 and side borders of 8 the centre is 84 wide. With w 10 it would be -6 and is left
    // out, while the edges and corners are still added at full thickness.
    if (!noCenter && w - l - r > 0 && h - t - b > 0)
        add(l, t, w - l - r, h - t - b, leftEnd, topEnd, rightStart, bottomStart);
    return n;
}

// Instance

XUIRESULT XuiNineGrid::OnCreate()
{
    m_hObj->renderDelegate.Bind<XuiNineGrid, &XuiNineGrid::OnRender>(this);
    return XuiSetDefaultProps(this, &_GetPropDef);
}

void XuiNineGrid::SetImage(const char* basePath, const char* path, int32_t cacheOnly)
{
    m_pCurrent = XuiSelectCachedImage(m_hObj, m_Cache, m_TextureFileName, basePath, path, cacheOnly, m_pCurrent);
}

void XuiNineGrid::CacheAllImage()
{
    if (!XuiIsCachingImageEnable())
        return;
    // Clearing the cache invalidates m_pCurrent, so both go together, and the caller has to choose
    // the current picture again.
    m_Cache.Clear();
    m_pCurrent = nullptr;
    const char* basePath = XuiBubbleBasePath(XuiGetOuter(m_hObj));
    XuiCacheTimelineImages(this, basePath, XuiSharedPropName("TextureFileName"));
}

// Messages

XUIRESULT XuiNineGrid::OnRender(XUIMessageRender* render, int32_t& handled)
{
    handled = 1;
    XuiElement* element = XuiElementFromHandle(m_hObj);
    if (!element || !element->m_Show || !element->m_bShowState || FloatHack::NearlyZero(element->m_Opacity) || !m_pCurrent)
        return XUI_S_OK;
    const float textureWidth = float(m_pCurrent->GetWidth()), textureHeight = float(m_pCurrent->GetHeight());
    // XuiBeginElementDraw is the last of the checks: once it succeeds, the code must reach
    // tglPopAlpha below, so no early return belongs in between.
    if (!(textureWidth > 0.0f && textureHeight > 0.0f) || !XuiBeginElementDraw(render, m_hObj))
        return XUI_S_OK;
    _XUIDC* dc = render ? static_cast<_XUIDC*>(render->hDC) : nullptr;
    XuiSetBlendMode(dc, element->m_BlendMode);
    // Holds everything the pieces depend on, the first eight in the argument order of
    // XuiNineGridPieces. An input left out would let old pieces be drawn after it changed.
    const float key[XuiRegionCache::kKeySize] = {element->m_Width,     element->m_Height,     textureWidth,
                                                 textureHeight,        float(m_LeftOffset),   float(m_TopOffset),
                                                 float(m_RightOffset), float(m_BottomOffset), m_NoCenter ? 1.0f : 0.0f};
    if (!m_Pieces.Holds(key)) {
        XuiNineGridPiece pieces[9];
        const int count = XuiNineGridPieces(key[0], key[1], key[2], key[3], key[4], key[5], key[6], key[7],
                                            m_NoCenter != 0, pieces);
        m_Pieces.Keep(key, pieces, count);
    }
    XuiDrawKeptRegions(m_pCurrent, m_Pieces);
    XuiSetBlendMode(dc, 0);
    GLPort::tglPopAlpha();
    return XUI_S_OK;
}

XUIRESULT XuiNineGrid::OnHittest(XUIMessageHittest* hit, int32_t& handled)
{
    handled = 1;
    XuiHitTestElementTexture(m_hObj, hit, m_pCurrent, XUI_SIZE_STRETCH);
    return XUI_S_OK;
}

XUIRESULT XuiNineGrid::OnDestroy()
{
    m_Cache.Clear();
    m_pCurrent = nullptr;
    return XUI_S_OK;
}

XUIRESULT XuiNineGrid::OnInit(XUIMessageInit*, int32_t& handled)
{
    handled = 1;
    return XUI_S_OK;
}

XUIRESULT XuiNineGrid::OnDiscardResources(XUIMessageDiscardResources* discard, int32_t& handled)
{
    handled = 1;
    const uint32_t flags = XuiQueryDiscardFlags(m_hObj, discard);
    if (flags & kDiscardImages) {
        m_Cache.Clear();
        m_pCurrent = nullptr;
    }
    return XUI_S_OK;
}

XUIRESULT XuiNineGrid::OnInitResources(XUIMessage*, int32_t& handled)
{
    handled = 1;
    const char* basePath = XuiBubbleBasePath(XuiGetOuter(m_hObj));
    // CacheAllImage can null m_pCurrent, so SetImage has to come after it; the other way round
    // nothing would be drawn.
    CacheAllImage();
    SetImage(basePath, m_TextureFileName.c_str(), 0);
    return XUI_S_OK;
}

XUIRESULT XuiNineGrid::OnGetDiscardFlags(XUIMessageDiscardResources* flags, int32_t& handled)
{
    handled = 1;
    // ORed in, so bits already set in the message stay.
    if (flags)
        flags->dwFlags |= kDiscardImages;
    return XUI_S_OK;
}
