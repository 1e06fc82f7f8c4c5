// A nine-grid: one picture drawn as a frame that stretches to the element's
// size while its borders keep their thickness. The picture is cut by four
// border widths (in texels, drawn as as many element units) into edges,
// corners and a centre. It loads like the image element (below the scene's
// base path, with a per-element cache and the pictures its parent's timeline
// will show) but never resizes itself.
#pragma once

#include <string>

#include "xui/Class/XuiResCache.h"
#include "xui/Core/XuiObjectImplBase.h"
#include "xui/Core/XuiProperty.h"
#include "xui/Core/XuiRender_GL.h"

struct XUIMessageDiscardResources;
struct XUIMessageHittest;

namespace Xui {

// One piece of a nine-grid: the destination rectangle in the element and the
// texture region as fractions of the texture's width and height.
using XuiNineGridPiece = XuiTextureRegion;

// The pieces of a w x h element over a tw x th texture with the border
// widths l, t, r, b, in drawing order: the four edges over the whole length
// of their side, the corners over their ends, then the centre unless noCenter
// or it has no positive width and height. Returns how many were written
// (at most 9).
int XuiNineGridPieces(float w, float h, float tw, float th, float l, float t, float r, float b, bool noCenter,
                      XuiNineGridPiece pieces[9]);

class XuiNineGrid : public XuiObjectImplBase<XuiNineGrid> {
public:
    static constexpr const char* kClassName = "XuiNineGrid";
    static constexpr const char* kBaseClassName = "XuiElement";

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
    // Loads every picture the parent's timeline puts into this nine-grid.
    void CacheAllImage();

    uint32_t m_BottomOffset = 0;
    uint32_t m_LeftOffset = 0;
    int32_t m_NoCenter = 0;
    uint32_t m_RightOffset = 0;
    std::string m_TextureFileName;
    uint32_t m_TopOffset = 0;
    XuiTexture* m_pCurrent = nullptr;  // owned by the cache
    XuiResCache<XuiTexture> m_Cache;
    // The pieces of the last draw, worked out again only when the size, the
    // picture's size, the borders or the centre's flag change.
    XuiRegionCache m_Pieces;
};

// The TextureFileName setter: a new name is stored and, when a base path
// answers, loaded at once.
XUIRESULT XuiNineGrid_SetTextureFileName(uint32_t id, void* instance, const XUIElementPropVal* value);

}  // namespace Xui
