// An element that shows one image file: loaded relative to its scene's base
// path, kept in a small per-element cache with the pictures its parent's
// timeline switches it to, drawn in one of the size modes and hit per pixel
// where the picture carries an alpha mask.
#pragma once

#include <set>
#include <string>

#include "xui/Class/XuiResCache.h"
#include "xui/Core/XuiObjectImplBase.h"
#include "xui/Core/XuiProperty.h"
#include "xui/Core/XuiRender_GL.h"

struct XUIMessageDiscardResources;
struct XUIMessageHittest;

// The refusal of the image functions for an object that is no image.
constexpr XUIRESULT XUI_E_NOT_AN_IMAGE = static_cast<XUIRESULT>(0x80300017u);

// The record of XuiImageElementGetContentInfo: its size, then two words that
// nobody reads.
struct XUIImageContentInfo {
    uint32_t cbSize;
    uint32_t reserved0;
    uint32_t reserved1;
};

namespace Xui {

class XuiImage : public XuiObjectImplBase<XuiImage> {
public:
    static constexpr const char* kClassName = "XuiImage";
    static constexpr const char* kBaseClassName = "XuiElement";

    // What InitResources found the ImagePath to name.
    enum LoadState : int32_t {
        kNotLoaded = 0,
        kSceneFile = 1,  // a scene file: nothing is loaded or drawn
        kImage = 2,
    };

    static const XUIElementPropDef* _GetPropDef(uint32_t* count);

    XUIRESULT OnCreate();
    XUIRESULT OnRender(XUIMessageRender* render, int32_t& handled);
    XUIRESULT OnHittest(XUIMessageHittest* hit, int32_t& handled);
    XUIRESULT OnDestroy();
    XUIRESULT OnInit(XUIMessageInit* init, int32_t& handled);
    XUIRESULT OnDiscardResources(XUIMessageDiscardResources* discard, int32_t& handled);
    XUIRESULT OnInitResources(XUIMessage* message, int32_t& handled);
    XUIRESULT OnGetDiscardFlags(XUIMessageDiscardResources* flags, int32_t& handled);

    // Makes the picture of path current (cacheOnly: only adds it to the cache).
    void SetImage(const char* basePath, const char* path, int32_t cacheOnly);
    // Sizes the element from the current picture.
    void ReCalcSize();
    // Loads every picture the parent's timeline puts into this image.
    void CacheAllImage();

    uint32_t m_BrushFlags = 0;
    std::string m_ImagePath;
    uint32_t m_SizeMode = 0;
    XuiTexture* m_pCurrent = nullptr;  // owned by the cache
    XuiResCache<XuiTexture> m_Cache;
    int32_t m_LoadState = kNotLoaded;
    XuiQuadCache m_Quad;

    // Images (outer handles) whose pictures were queued for loading: the
    // stage sizes them with ReCalcSize once the queue is done and empties this.
    static std::set<_XUIOBJ*> m_NeedResize;
};

// The ImagePath setter: a new path is stored and, when a base path answers,
// loaded at once.
XUIRESULT XuiImage_SetImagePath(uint32_t id, void* instance, const XUIElementPropVal* value);

// The texel under a point of an element of width w and height h that draws a
// tw x th picture in a size mode; false for a mode that maps no texel or a
// size that allows no mapping.
bool XuiTransTexCoord(float x, float y, uint32_t sizeMode, float tw, float th, float w, float h, float* tx,
                      float* ty);

// The pixel test of a point (x, y) of an element of width w and height h
// that draws the texture in a size mode: false when the point maps to no
// texel; else true with *hit set to whether the texel is opaque (a texture
// without an alpha mask is opaque everywhere).
bool XuiHitTexel(const XuiTexture* texture, float x, float y, uint32_t sizeMode, float w, float h, int32_t* hit);

// Sizes the element from the texture: to the texture's size in size mode 1
// or when the element has none, else a missing side takes the other side.
void XuiSizeToTexture(_XUIOBJ* hObj, const XuiTexture* texture, uint32_t sizeMode);

// Draws the texture into the element's box under its world matrix and
// opacity, unless the element is hidden, transparent or culled; blend: with
// the element's blend mode.
// quad (may be null): the element's quad kept between frames.
XUIRESULT XuiRenderElementTexture(_XUIOBJ* hObj, XUIMessageRender* render, XuiTexture* texture, uint32_t sizeMode,
                                  uint32_t brushFlags, bool blend, XuiQuadCache* quad = nullptr);

// Calls load(context, path) with every key-frame value of the picture
// property (propName) that the timeline of the object's parent holds for the
// object, in key order. A load the texture manager queues goes into group 1,
// ordered by the frame of the key before it; the manager's queue values are
// restored afterwards.
typedef void (*PFN_TIMELINE_IMAGE)(void* context, const char* path);
void XuiForEachTimelineImage(_XUIOBJ* hObj, PFN_TIMELINE_IMAGE load, void* context,
                             const char* propName = "ImagePath");

// Loads the object's timeline pictures into the cache of T (an image, a
// nine-grid or a control): T::SetImage(basePath, path, 1) for each.
template <class T>
void XuiCacheTimelineImages(T* self, const char* basePath, const char* propName = "ImagePath")
{
    struct Context {
        T* self;
        const char* basePath;
    } context = {self, basePath};
    XuiForEachTimelineImage(
        self->m_hObj,
        [](void* data, const char* path) {
            Context* c = static_cast<Context*>(data);
            c->self->SetImage(c->basePath, path, 1);
        },
        &context, propName);
}

// The loading part of SetImage that the image and the nine-grid share.
// cacheOnly: adds the picture of path to the cache unless it is shownPath or
// cached already, and returns current unchanged. Otherwise returns the
// picture cached under path, or loads and caches it; null when the load
// failed. A failed load of a non-empty path is traced.
XuiTexture* XuiSelectCachedImage(_XUIOBJ* hObj, XuiResCache<XuiTexture>& cache, const std::string& shownPath,
                                 const char* basePath, const char* path, int32_t cacheOnly, XuiTexture* current);

// The hit test of an element that draws the texture in a size mode: no hit
// left or right of the element or without a texture; a texture without an
// alpha mask is hit over the element's box, one with a mask on its opaque
// texels only.
void XuiHitTestElementTexture(_XUIOBJ* hObj, XUIMessageHittest* hit, const XuiTexture* texture,
                              uint32_t sizeMode);

// The image pre-loading switch of the controls and images (off at start);
// XuiCachingImageEnable returns the flag it was given.
int XuiCachingImageEnable(int flag);
int XuiIsCachingImageEnable();

}  // namespace Xui

XUIRESULT XuiImageElementGetImagePath(_XUIOBJ* hObj, const char** path);
// Replaces the stored path without loading it.
XUIRESULT XuiImageElementSetImagePath(_XUIOBJ* hObj, const char* path);
XUIRESULT XuiImageElementGetContentInfo(_XUIOBJ* hObj, XUIImageContentInfo* info);
XUIRESULT XuiImageElementGetLastError();
