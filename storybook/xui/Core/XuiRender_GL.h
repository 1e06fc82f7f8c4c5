// The UI's drawing calls over GL: a filled quad, a texture in one of six size
// modes, and a texture region, through the quad and primitive batchers.
#pragma once

#include <cstdint>

#include "xui/Core/XuiTypes.h"

namespace Xui {

struct XuiTexture;

// Size modes of XuiDrawTexture.
enum : uint32_t {
    XUI_SIZE_CROP = 0,     // natural size cropped to the box at the top left
    XUI_SIZE_NATURAL = 1,  // natural size whatever the box
    XUI_SIZE_CENTRE = 2,   // natural size centred in the box and cropped
    XUI_SIZE_STRETCH = 4,
    XUI_SIZE_FIT = 8,         // keeps the aspect ratio, at the top left
    XUI_SIZE_FIT_CENTRE = 16, // keeps the aspect ratio, centred
};

// A texture's quad in 16.16 as XuiDrawTexture last built it for one element:
// the next draw with the same box, size mode and texture size copies it
// instead of placing and converting the corners again.
struct XuiQuadCache {
    float width = 0.0f, height = 0.0f;
    unsigned textureWidth = 0, textureHeight = 0;
    uint32_t sizeMode = 0;
    bool built = false;  // false: nothing kept yet
    bool draws = false;  // the mode maps the texture to a quad
    int32_t positions[8] = {};
    int32_t coords[8] = {};
};

// colour's bytes in memory are red, green, blue, alpha (0xAABBGGRR).
XUIRESULT XuiDrawQuad(float x, float y, float width, float height, uint32_t colour);
// Draws into (0, 0) to (width, height) of the current transform.
XUIRESULT XuiDrawTexture(float width, float height, XuiTexture* texture, uint32_t sizeMode, uint32_t unused);
// The same with the element's quad kept in cache between draws.
XUIRESULT XuiDrawTexture(float width, float height, XuiTexture* texture, uint32_t sizeMode, uint32_t unused,
                         XuiQuadCache* cache);
XUIRESULT XuiDrawRegionedTexture(float x, float y, float width, float height, XuiTexture* texture, float s0,
                                 float t0, float s1, float t1);

// A region of a texture (left, top to right, bottom, as fractions of its
// width and height) drawn into the rectangle x, y, width, height.
struct XuiTextureRegion {
    float x, y, width, height;
    float left, top, right, bottom;
};
// Regions of one texture in one batch call: the quads, in their order, that
// XuiDrawRegionedTexture draws for each (a nine-grid's pieces).
XUIRESULT XuiDrawRegionedTextures(XuiTexture* texture, const XuiTextureRegion* regions, int count);

// At most nine regions kept in the renderer's form between draws, with the
// values the caller made them from (key): an element whose key is the same
// draws the kept quads without working them out again.
struct XuiRegionCache {
    static constexpr int kMaxRegions = 9;
    static constexpr int kKeySize = 9;
    bool built = false;  // false: nothing kept yet
    float key[kKeySize] = {};
    int count = 0;
    int32_t positions[kMaxRegions * 8] = {};
    int32_t coords[kMaxRegions * 8] = {};

    // True when the cache holds quads made from this key (compared bit for
    // bit, so that a NaN is never taken for another value).
    bool Holds(const float (&from)[kKeySize]) const;
    // Keeps the regions (the first kMaxRegions) as made from this key.
    void Keep(const float (&from)[kKeySize], const XuiTextureRegion* regions, int count);
};
// Draws the kept quads of the texture in one batch call, as
// XuiDrawRegionedTextures draws the regions they were made from.
XUIRESULT XuiDrawKeptRegions(XuiTexture* texture, const XuiRegionCache& cache);

}  // namespace Xui
