/*
 * Loads, caches, draws and hit-tests the picture of an image element. OnInitResources decides from
 * the path whether there is a picture at all, fills the cache from the parent's timeline when
 * pre-loading is on, then makes the picture of m_ImagePath current through SetImage. Rendering and
 * hit tests work from m_pCurrent, which points into m_Cache, so the two are cleared together. The
 * free functions hold the loading, sizing, drawing and texel mapping, so that other element
 * classes can use them with their own texture and size mode.
 */
#include "xui/Class/XuiImageClass.h"

#include <cstring>

#include "GEBase/Math/FloatHack.h"
#include "GEBase/trace.h"
#include "GERender/GLPort.h"
#include "GERender/GLTexture.h"
#include "GERender/GLTextureManager.h"
#include "GERender/TilingTexture.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XuiNameTable.h"
#include "xui/Core/XuiPropVal.h"
#include "xui/Core/XuiRender.h"
#include "xui/Core/XuiRender_GL.h"
#include "xui/Core/XuiTimeline.h"

using namespace Xui;

std::set<_XUIOBJ*> XuiImage::m_NeedResize;

namespace {

constexpr const char* kImageSource = "Class/XuiImageClass.cpp";
// The discard flag of an image's pictures.
constexpr uint32_t kDiscardImages = 1;

int g_CachingImageEnabled = 0;

XuiImage* ImageFromHandle(_XUIOBJ* hObj)
{
    _XUIOBJ* part = XuiDynamicCast(hObj, XuiImage::s_hClass);
    return part ? static_cast<XuiImage*>(part->pInstance) : nullptr;
}

// Scene files shown in place of a picture: the image loads nothing for them.
bool NamesSceneFile(const std::string& path)
{
    // Matches anywhere in the path and is case-sensitive: "menu.xur" and "a.xui.png" both count as
    // scene files, "MENU.XUR" does not.
    return path.find(".xui") != std::string::npos || path.find(".xur") != std::string::npos;
}

// Sets the tiled alpha-block option for one load and restores it after.
class TiledAlphaBlockScope {
public:
    // The old value is taken in the initialiser, before the body changes the option, so nested
    // scopes unwind correctly.
    explicit TiledAlphaBlockScope(int enable) : m_Saved(XuiTiledAlphaBlockIsEnabled())
    {
        XuiTiledAlphaBlockEnable(enable);
    }
    ~TiledAlphaBlockScope() { XuiTiledAlphaBlockEnable(m_Saved); }
    TiledAlphaBlockScope(const TiledAlphaBlockScope&) = delete;
    TiledAlphaBlockScope& operator=(const TiledAlphaBlockScope&) = delete;

private:
    int m_Saved;
};

}  // namespace

// Properties

const XUIElementPropDef* XuiImage::_GetPropDef(uint32_t* count)
{
    static XUIElementPropDef table[3];
    static bool filled = false;
    // The table is built on the first call and handed out again afterwards.
    if (!filled) {
        table[0] = XuiPropDef<XuiImage>(XuiSharedPropName("BrushFlags"), XUI_EPT_UNSIGNED, &XuiImage::m_BrushFlags,
            XuiDefault_UnsignedZero(), "dialog unsigned brushflag");
        table[1] = XuiPropDef<XuiImage>(XuiSharedPropName("ImagePath"), XUI_EPT_STRING, &XuiImage::m_ImagePath,
            XuiDefault_EmptyString(), "pathedit string image", 0x10);
        // Must come before the sort, which may move the ImagePath entry away from index 1.
        table[1].pfnSetProp = &XuiImage_SetImagePath;
        table[2] = XuiPropDef<XuiImage>(XuiSharedPropName("SizeMode"), XUI_EPT_UNSIGNED, &XuiImage::m_SizeMode,
            XuiDefault_UnsignedZero(), "combobox unsigned sizemode");
        XuiSortPropDefs(table, 3);
        filled = true;
    }
    *count = 3;
    return table;
}

XUIRESULT Xui::XuiImage_SetImagePath(uint32_t, void* instance, const XUIElementPropVal* value)
{
    if (!value || value->type != XUI_EPT_STRING)
        return XUI_E_PROPERTY_TYPE;
    XuiImage* image = static_cast<XuiImage*>(instance);
    const char* path = value->strVal ? value->strVal : "";
    // Setting the same path again neither reloads the picture nor resizes the element.
    if (image->m_ImagePath == path)
        return XUI_S_OK;
    image->m_ImagePath = path;
    // Without a base path the new path is only stored; OnInitResources loads it from m_ImagePath
    // when it runs.
    if (const char* basePath = XuiBubbleBasePath(XuiGetOuter(image->m_hObj)))
        image->SetImage(basePath, image->m_ImagePath.c_str(), 0);
    return XUI_S_OK;
}

// Instance

XUIRESULT XuiImage::OnCreate()
{
    m_hObj->renderDelegate.Bind<XuiImage, &XuiImage::OnRender>(this);
    return XuiSetDefaultProps(this, &_GetPropDef);
}

void XuiImage::SetImage(const char* basePath, const char* path, int32_t cacheOnly)
{
    if (!path)
        return;
    XuiElement* element = XuiElementFromHandle(m_hObj);
    if (!element)
        return;
    // Clipped images keep the alpha blocks of their tiles.
    TiledAlphaBlockScope tiledAlpha(element->m_ClipChildren ? 0 : 1);
    // A failed load makes this null, so the old picture is not kept. With cacheOnly the call
    // returns m_pCurrent unchanged.
    m_pCurrent = XuiSelectCachedImage(m_hObj, m_Cache, m_ImagePath, basePath, path, cacheOnly, m_pCurrent);
    // Pre-loading must not resize the element to a picture that is not shown.
    if (cacheOnly || !m_pCurrent)
        return;
    ReCalcSize();
    GLTextureManager* manager = gxGetTextureManager();
    // ReCalcSize has just used the size the texture reports now; noting the handle lets the sizing
    // run again later. Being a set, it holds an image once however often its picture changes.
    if (manager && manager->m_iLoadingMode == 1)
        m_NeedResize.insert(XuiGetOuter(m_hObj));
}

void XuiImage::ReCalcSize()
{
    XuiSizeToTexture(m_hObj, m_pCurrent, m_SizeMode);
}

void XuiImage::CacheAllImage()
{
    // With the switch off the cache is left as it is, current picture included.
    if (!XuiIsCachingImageEnable())
        return;
    m_Cache.Clear();
    // The cache owned this picture, so the pointer would dangle after the clear.
    m_pCurrent = nullptr;
    const char* basePath = XuiBubbleBasePath(XuiGetOuter(m_hObj));
    XuiCacheTimelineImages(this, basePath);
}

// Messages

XUIRESULT XuiImage::OnRender(XUIMessageRender* render, int32_t& handled)
{
    handled = 1;
    // Until OnInitResources has run nothing is drawn, even if the ImagePath setter has already
    // loaded a picture.
    if (m_LoadState != kImage)
        return XUI_S_OK;
    return XuiRenderElementTexture(m_hObj, render, m_pCurrent, m_SizeMode, m_BrushFlags, true, &m_Quad);
}

XUIRESULT XuiImage::OnHittest(XUIMessageHittest* hit, int32_t& handled)
{
    handled = 1;
    XuiHitTestElementTexture(m_hObj, hit, m_pCurrent, m_SizeMode);
    return XUI_S_OK;
}

XUIRESULT XuiImage::OnDestroy()
{
    // The set holds raw handles, so a destroyed image has to take its own out.
    m_NeedResize.erase(XuiGetOuter(m_hObj));
    m_Cache.Clear();
    m_pCurrent = nullptr;
    return XUI_S_OK;
}

XUIRESULT XuiImage::OnInit(XUIMessageInit*, int32_t& handled)
{
    handled = 1;
    return XUI_S_OK;
}

XUIRESULT XuiImage::OnDiscardResources(XUIMessageDiscardResources* discard, int32_t& handled)
{
    handled = 1;
    const uint32_t flags = XuiQueryDiscardFlags(m_hObj, discard);
    // The load state stays kImage, so rendering goes on but finds no texture and draws nothing
    // until a picture is loaded again.
    if (m_LoadState == kImage && (flags & kDiscardImages)) {
        m_Cache.Clear();
        m_pCurrent = nullptr;
    }
    return XUI_S_OK;
}

XUIRESULT XuiImage::OnInitResources(XUIMessage*, int32_t& handled)
{
    handled = 1;
    const char* basePath = XuiBubbleBasePath(XuiGetOuter(m_hObj));
    if (NamesSceneFile(m_ImagePath)) {
        m_LoadState = kSceneFile;
        return XUI_S_OK;
    }
    m_LoadState = kImage;
    // Has to come before SetImage: it clears the cache, which would throw away the picture just
    // made current. It skips m_ImagePath itself, because the next line loads that one.
    CacheAllImage();
    SetImage(basePath, m_ImagePath.c_str(), 0);
    return XUI_S_OK;
}

XUIRESULT XuiImage::OnGetDiscardFlags(XUIMessageDiscardResources* flags, int32_t& handled)
{
    handled = 1;
    if (!flags)
        return XUI_S_OK;
    // An image adds its bit to what is already there, a scene file overwrites the word with all
    // bits set, and an image not yet initialised leaves it alone.
    if (m_LoadState == kImage)
        flags->dwFlags |= kDiscardImages;
    else if (m_LoadState == kSceneFile)
        flags->dwFlags = 0xFFFFFFFFu;
    return XUI_S_OK;
}

// Shared with the presenter, the nine-grid and the control

XuiTexture* Xui::XuiSelectCachedImage(_XUIOBJ* hObj, XuiResCache<XuiTexture>& cache, const std::string& shownPath,
                                      const char* basePath, const char* path, int32_t cacheOnly, XuiTexture* current)
{
    XuiElement* element = XuiElementFromHandle(hObj);
    if (!path || !element)
        return current;
    auto load = [&]() -> XuiTexture* {
        XuiTextureAlphaMaskEnable(element->m_EnableEffects);
        XuiTexture* texture = nullptr;
        // A success code without a texture counts as a failure too.
        if (XUI_FAILED(XuiLoadTexture(basePath, path, &texture, 0)) || !texture) {
            // An empty path just means that no picture is set, so its failure is not worth a
            // trace.
            if (*path) {
                TraceCategoryGuard guard(2);
                trace(kImageSource, __LINE__, false, false, false,
                      "XuiImage::SetImage failed file = %s%s, XuiElement path = %s", basePath ? basePath : "", path,
                      XuiElementGetAbsPath(hObj));
            }
            return nullptr;
        }
        return texture;
    };

    if (cacheOnly) {
        if (shownPath == path || cache.Find(path))
            return current;
        if (XuiTexture* texture = load())
            cache.Add(path, texture);
        return current;
    }

    // A hit returns before any alpha mask or loading work is done.
    if (XuiTexture* cached = cache.Find(path))
        return cached;
    element->CheckEnableAlphaMask();
    XuiTexture* loaded = load();
    // The cache is what owns textures here, so one it refuses is released at once and the caller
    // gets no picture.
    if (loaded && !cache.Add(path, loaded)) {
        XuiReleaseTexture(loaded);
        return nullptr;
    }
    return loaded;
}

void Xui::XuiHitTestElementTexture(_XUIOBJ* hObj, XUIMessageHittest* hit, const XuiTexture* texture,
                                   uint32_t sizeMode)
{
    XuiElement* element = XuiElementFromHandle(hObj);
    if (!hit || !element)
        return;
    const XUIVector local = XuiHitTestLocalPoint(element, *hit);
    const float width = element->m_Width, height = element->m_Height;
    // These exits leave bHit as the caller set it, while the box test below writes 0 for a point
    // above or below the element.
    if (local.x < 0.0f || local.x > width || !texture)
        return;
    const bool insideY = local.y >= 0.0f && local.y <= height;
    if (!texture->m_bMask) {
        hit->bHit = insideY ? 1 : 0;
        return;
    }
    if (!insideY || !texture->IsValid())
        return;
    const float textureWidth = float(texture->GetWidth()), textureHeight = float(texture->GetHeight());
    // The negated form also catches NaN sizes, for which a plain "<= 0" test would be false.
    if (!(textureWidth > 0.0f && textureHeight > 0.0f && width > 0.0f && height > 0.0f)) {
        hit->bHit = 0;
        return;
    }
    XuiHitTexel(texture, local.x, local.y, sizeMode, width, height, &hit->bHit);
}

// The result is not clamped: a point beside the picture gives coordinates outside 0 to tw or th,
// and the caller has to check the range as XuiHitTexel does.
bool Xui::XuiTransTexCoord(float x, float y, uint32_t sizeMode, float tw, float th, float w, float h, float* tx,
                           float* ty)
{
    switch (sizeMode) {
    // A mode-1 image took the picture's size, so its points are texels.
    case XUI_SIZE_CROP:
    case XUI_SIZE_NATURAL:
        *tx = x;
        *ty = y;
        return true;
    // The picture keeps its size and half the spare room lies on each side. With w = 100 and tw =
    // 40 the margin is 30, so x = 50 gives texel 20 and x = 10 gives -20, left of the picture.
    case XUI_SIZE_CENTRE:
        *tx = x - (w - tw) / 2;
        *ty = y - (h - th) / 2;
        return true;
    // Each axis scales by itself: with w = 200 and tw = 50, x = 100 gives texel 25.
    case XUI_SIZE_STRETCH:
        if (!(w > 0.0f && h > 0.0f))
            return false;
        *tx = x / w * tw;
        *ty = y / h * th;
        return true;
    case XUI_SIZE_FIT:
        if (!(w > 0.0f && h > 0.0f && tw > 0.0f && th > 0.0f))
            return false;
        // True when the picture is wider in shape than the box, so the width limits the scale. A
        // 200 x 100 picture in a 100 x 100 box has 0.5 < 1, and both axes scale by 2: point (50,
        // 25) gives texel (100, 50), while y = 75 gives 150, below the picture.
        if (FloatHack::LessThan(th / tw, h / w)) {
            *tx = x * tw / w;
            *ty = y * tw / w;
        } else {
            *tx = x * th / h;
            *ty = y * th / h;
        }
        return true;
    case XUI_SIZE_FIT_CENTRE: {
        if (!(w > 0.0f && h > 0.0f && tw > 0.0f && th > 0.0f))
            return false;
        // Same choice as in the fit mode, with the spare room split in two. The 200 x 100 picture
        // in a 100 x 100 box is drawn 50 high with a margin of 25, so y = 50 gives (50 - 25) * 2 =
        // 50.
        if (FloatHack::LessThan(th / tw, h / w)) {
            *tx = x * tw / w;
            *ty = (y - (h - w * th / tw) / 2) * tw / w;
        } else {
            // The drawn width when the height limits the scale. A 100 x 200 picture in a 100 x 100
            // box is drawn 50 wide with a margin of 25, so x = 50 gives (50 - 25) * 100 / 50 = 50.
            const float a = h * tw / th;
            *tx = (x - (w - a) / 2) * tw / a;
            *ty = y * th / h;
        }
        return true;
    }
    default:
        return false;
    }
}

bool Xui::XuiHitTexel(const XuiTexture* texture, float x, float y, uint32_t sizeMode, float w, float h,
                      int32_t* hit)
{
    if (!texture)
        return false;
    const float textureWidth = float(texture->GetWidth()), textureHeight = float(texture->GetHeight());
    float tx = 0.0f, ty = 0.0f;
    // On false *hit is not written, so the caller's value stands.
    if (!XuiTransTexCoord(x, y, sizeMode, textureWidth, textureHeight, w, h, &tx, &ty))
        return false;
    // Truncated toward zero: anything above -1 is column or row 0.
    if (!(tx > -1.0f && tx < textureWidth && ty > -1.0f && ty < textureHeight))
        return false;
    // Stays true for a texture with neither a tiled nor a GL backing. A GL texel counts as
    // transparent only if mask data is present, m_bMask is set and its mask value is 0.
    bool opaque = true;
    if (_TiTexture* tiled = texture->tiled())
        opaque = Tix_IsOpaque(tiled, int(tx), int(ty), texture->m_bMask != 0);
    else if (GLTexture* gl = texture->gl())
        opaque = !gl->m_pAlphaMask || !texture->m_bMask || gl->GetAlphaMaskValue(unsigned(tx), unsigned(ty)) != 0;
    *hit = opaque ? 1 : 0;
    return true;
}

void Xui::XuiSizeToTexture(_XUIOBJ* hObj, const XuiTexture* texture, uint32_t sizeMode)
{
    XuiElement* element = XuiElementFromHandle(hObj);
    if (!texture || !element)
        return;
    float width = element->m_Width, height = element->m_Height;
    const float textureWidth = float(texture->GetWidth()), textureHeight = float(texture->GetHeight());
    if (sizeMode == XUI_SIZE_NATURAL) {
        width = textureWidth;
        height = textureHeight;
    }
    // For a 64 x 32 picture outside the natural mode, a 0 x 0 element becomes 64 x 32, a 0 x 50
    // one becomes 50 x 50 whatever the picture's shape, and one with both sides set keeps them.
    if (FloatHack::NearlyZero(width) && FloatHack::NearlyZero(height)) {
        width = textureWidth;
        height = textureHeight;
    } else if (FloatHack::NearlyZero(width)) {
        width = height;
    } else if (FloatHack::NearlyZero(height)) {
        height = width;
    }
    XuiElementSetBounds(XuiGetOuter(hObj), width, height);
}

XUIRESULT Xui::XuiRenderElementTexture(_XUIOBJ* hObj, XUIMessageRender* render, XuiTexture* texture,
                                       uint32_t sizeMode, uint32_t brushFlags, bool blend, XuiQuadCache* quad)
{
    XuiElement* element = XuiElementFromHandle(hObj);
    if (!element || !element->m_Show || !element->m_bShowState || FloatHack::NearlyZero(element->m_Opacity) || !texture)
        return XUI_S_OK;
    // A false return leaves without a pop. After a true one the pop below has to run, which is why
    // the draw result is held in hr first.
    if (!XuiBeginElementDraw(render, element))
        return XUI_S_OK;
    if (blend && render)
        XuiSetBlendMode(static_cast<_XUIDC*>(render->hDC), element->m_BlendMode);
    XUIRESULT hr = XuiDrawTexture(element->m_Width, element->m_Height, texture, sizeMode, brushFlags, quad);
    GLPort::tglPopAlpha();
    return hr;
}

void Xui::XuiForEachTimelineImage(_XUIOBJ* hObj, PFN_TIMELINE_IMAGE load, void* context, const char* propName)
{
    XuiElement* element = XuiElementFromHandle(hObj);
    // An element is animated from its parent's timeline, so a root element has no pictures to
    // list.
    XUITimeline* timeline = element && element->m_pParent ? element->m_pParent->m_pTimeline : nullptr;
    GLTextureManager* manager = gxGetTextureManager();
    if (!timeline || !manager)
        return;
    const unsigned savedOrder = manager->m_uiLoadOrder;
    const int savedGroup = manager->m_iLoadGroup;
    manager->m_iLoadGroup = 1;
    _XUIOBJ* outer = XuiGetOuter(hObj);
    for (uint32_t s = 0; s < timeline->nSubtimelines; ++s) {
        XUISubtimeline& sub = timeline->pSubtimelines[s];
        // Both sides are reduced to outer handles, so the comparison does not depend on which part
        // of the object each handle names.
        if (XuiGetOuter(sub.hTarget) != outer)
            continue;
        for (uint32_t t = 0; t < sub.nTracks; ++t) {
            const XUIElementPropDef* def = sub.pTracks[t].pDef;
            if (!def || !def->szPropName || strcmp(def->szPropName, propName) != 0)
                continue;
            for (uint32_t k = 0; k < sub.nKeyFrames; ++k) {
                const XUIElementPropVal* value = sub.GetKeyFrameValue(&sub.pKeyFrames[k], t);
                if (value && value->type == XUI_EPT_STRING && value->strVal)
                    load(context, value->strVal);
                // Set after the load, so a key is queued under the frame of the key before it.
                // With keys at frames 0, 30 and 60 the loads run under the saved order, then 0,
                // then 30.
                manager->m_uiLoadOrder = unsigned(sub.pKeyFrames[k].nFrame);
            }
        }
        // Only the first subtimeline that targets the object is read.
        break;
    }
    manager->m_uiLoadOrder = savedOrder;
    manager->m_iLoadGroup = savedGroup;
}

// The caching switch

int Xui::XuiCachingImageEnable(int flag)
{
    // Read by CacheAllImage at its next run; switching it does not touch pictures already cached.
    return g_CachingImageEnabled = flag;
}

int Xui::XuiIsCachingImageEnable()
{
    return g_CachingImageEnabled;
}

// Functions

XUIRESULT XuiImageElementGetImagePath(_XUIOBJ* hObj, const char** path)
{
    XuiImage* image = ImageFromHandle(hObj);
    if (!image)
        return XUI_E_NOT_AN_IMAGE;
    // The pointer handed out is the image's own string buffer, so it is good only until the path
    // changes or the image goes.
    if (!path)
        return XUI_E_POINTER;
    *path = image->m_ImagePath.c_str();
    return XUI_S_OK;
}

XUIRESULT XuiImageElementSetImagePath(_XUIOBJ* hObj, const char* path)
{
    XuiImage* image = ImageFromHandle(hObj);
    if (!image)
        return XUI_E_NOT_AN_IMAGE;
    // Bypasses XuiImage_SetImagePath, so the picture on screen stays until something loads the new
    // path, as OnInitResources does.
    image->m_ImagePath = path ? path : "";
    return XUI_S_OK;
}

XUIRESULT XuiImageElementGetContentInfo(_XUIOBJ* hObj, XUIImageContentInfo* info)
{
    if (!ImageFromHandle(hObj))
        return XUI_E_NOT_AN_IMAGE;
    if (!info)
        return XUI_E_POINTER;
    *info = XUIImageContentInfo{sizeof(XUIImageContentInfo), 0, 0};
    return XUI_S_OK;
}

XUIRESULT XuiImageElementGetLastError()
{
    return XUI_S_OK;
}
