/*
 * Draws the UI's rectangles: plain coloured quads go to the primitive batcher, textured ones to
 * the quad batcher as 16.16 corner and texture coordinate arrays. For a sized texture, the size
 * mode is first turned into a rectangle in floats, which is then converted and drawn; tiled
 * pictures skip this and go to the tile renderer with the mode. Region draws convert up to nine
 * rectangles at a time into one batch call. Two caller-owned caches keep converted quads between
 * draws: the single-quad cache is checked and refilled inside the draw, while the region cache
 * expects the caller to ask Holds, call Keep when it fails, and then draw.
 */
#include "xui/Core/XuiRender_GL.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cstring>

#include "GEBase/Math/Fixed.h"
#include "GEBase/trace.h"
#include "GERender/GLDynamicRender.h"
#include "GERender/GLPort.h"
#include "GERender/Render2D.h"
#include "GERender/TilingTexture.h"
#include "xui/Core/XuiTexture.h"

namespace Xui {

namespace {

// The first line is the drawn box in units of the current transform, the second the part of the
// texture shown in it as fractions, so that (s0, t0) lands on (x0, y0) and (s1, t1) on (x1, y1).
struct Rect {
    float x0, y0, x1, y1;
    float s0, t0, s1, t1;
};

// Natural size centred on one axis: cropped when larger than the box.
void centreAxis(float box, float size, float& p0, float& p1, float& c0, float& c1)
{
    // A size of 200 in a box of 100 fills 0 to 100 and shows the fractions 0.25 to 0.75. With a
    // box of zero or more the size is positive in this branch, so the division is defined. A size
    // of 40 takes the other branch and lies at 30 to 70 with the full texture.
    if (size > box) {
        p0 = 0;
        p1 = box;
        c0 = (size - box) / 2 / size;
        c1 = 1 - c0;
    } else {
        p0 = (box - size) / 2;
        p1 = box - p0;
        c0 = 0;
        c1 = 1;
    }
}

// The quad and texture coordinates of a size mode; false draws nothing.
bool sizeRect(uint32_t mode, float w, float h, float tw, float th, Rect& r)
{
    // The starting value is the whole texture over the whole box. Each mode below changes just the
    // fields that differ from it, which is why the stretch mode has nothing to do.
    r = Rect{0, 0, w, h, 0, 0, 1, 1};
    switch (mode) {
    case XUI_SIZE_CROP:
        // A texture 128 wide in a box of 96 gives x1 = 96 and s1 = 0.75; one 64 wide gives x1 = 64
        // and s1 = 1, leaving the rest of the box empty.
        r.x1 = std::min(w, tw);
        r.y1 = std::min(h, th);
        r.s1 = tw > w ? w / tw : 1;
        r.t1 = th > h ? h / th : 1;
        return true;
    case XUI_SIZE_NATURAL:
        r.x1 = tw;
        r.y1 = th;
        return true;
    case XUI_SIZE_CENTRE:
        centreAxis(w, tw, r.x0, r.x1, r.s0, r.s1);
        centreAxis(h, th, r.y0, r.y1, r.t0, r.t1);
        return true;
    case XUI_SIZE_STRETCH:
        return true;
    case XUI_SIZE_FIT:
    case XUI_SIZE_FIT_CENTRE: {
        // These three values are divided by below, directly or through the aspect ratio, so a
        // texture without a size or a box without height draws nothing.
        if (tw <= 0 || th <= 0 || h <= 0)
            return false;
        // A 200 by 100 texture in a 100 by 100 box has a ratio of 2 against 1, so the width
        // decides: the quad is 100 by 50, at y 0 to 50 for the fit mode and at 25 to 75 for the
        // centred one.
        float const a = tw / th;
        bool const wider = a > w / h;
        if (mode == XUI_SIZE_FIT) {
            r.x1 = wider ? w : a * h;
            r.y1 = wider ? w / a : h;
        } else if (wider) {
            r.y0 = (h - w / a) / 2;
            r.y1 = h - r.y0;
        } else {
            r.x0 = (w - a * h) / 2;
            r.x1 = w - r.x0;
        }
        return true;
    }
    // The modes are compared as whole values, not as flags: two of them combined end up here and
    // draw nothing.
    default:
        return false;
    }
}

// The corners (x0, y0), (x1, y0), (x1, y1), (x0, y1) and their texture
// coordinates in 16.16.
void fixedQuad(Rect const& r, int32_t positions[8], int32_t coords[8])
{
    using GLPort::tglFloatToFixed;
    int32_t const x0 = tglFloatToFixed(r.x0), y0 = tglFloatToFixed(r.y0);
    int32_t const x1 = tglFloatToFixed(r.x1), y1 = tglFloatToFixed(r.y1);
    int32_t const s0 = tglFloatToFixed(r.s0), t0 = tglFloatToFixed(r.t0);
    int32_t const s1 = tglFloatToFixed(r.s1), t1 = tglFloatToFixed(r.t1);
    // The corners run around the edge of the quad, and both arrays must keep the same order, since
    // entry i of one belongs to entry i of the other.
    int32_t const p[8] = {x0, y0, x1, y0, x1, y1, x0, y1};
    int32_t const c[8] = {s0, t0, s1, t0, s1, t1, s0, t1};
    std::memcpy(positions, p, sizeof p);
    std::memcpy(coords, c, sizeof c);
}

// One textured quad through the quad batcher, copied in one go.
void drawFixedQuad(GLTexture* texture, int32_t const positions[8], int32_t const coords[8])
{
    Render2D::instance().drawQuads(Render2D::kModePosition | Render2D::kModeTexCoord, texture, 1, 0.0f, positions,
                                   coords, nullptr, 1);
}

void drawQuad(GLTexture* texture, Rect const& r)
{
    int32_t positions[8], coords[8];
    fixedQuad(r, positions, coords);
    drawFixedQuad(texture, positions, coords);
}

// Same bits: a box of -0 or NaN is never taken for another.
bool sameFloat(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

XUIRESULT XuiDrawQuad(float x, float y, float width, float height, uint32_t colour)
{
    // The quad has a colour but no texture coordinates, so texturing is switched off for it. It is
    // switched on again at the end only if it was on before, which leaves the caller's state as it
    // was.
    bool const textured = glIsEnabled(GL_TEXTURE_2D);
    if (textured)
        glDisable(GL_TEXTURE_2D);
    uint8_t rgba[4];
    // Copied bytewise, so the channels go out in memory order: on a little-endian machine
    // 0xFF0000FF becomes 255, 0, 0, 255, an opaque red.
    std::memcpy(rgba, &colour, sizeof rgba);
    GLDynamicRender& render = GLDynamicRender::instance();
    render.Begin(GL_TRIANGLE_STRIP, GLDynamicRender::kFormatPosition2D | GLDynamicRender::kFormatColorByte);
    // This is strip order, in which the second and third corners are shared by both triangles. The
    // order around the edge that fixedQuad uses would fold the strip over itself.
    float const corners[4][2] = {{x, y}, {x, y + height}, {x + width, y}, {x + width, y + height}};
    for (auto const& c : corners) {
        int32_t const position[2] = {GLPort::tglFloatToFixed(c[0]), GLPort::tglFloatToFixed(c[1])};
        GLDynamicRender::VertexRef const vertex{position, nullptr, nullptr, nullptr, nullptr, rgba};
        render.Transmit(&vertex);
    }
    render.End();
    if (textured)
        glEnable(GL_TEXTURE_2D);
    return XUI_S_OK;
}

XUIRESULT XuiDrawTexture(float width, float height, XuiTexture* texture, uint32_t sizeMode, uint32_t)
{
    // Nothing to draw is not an error here: a missing or empty texture reports success.
    if (!texture || !texture->IsValid())
        return XUI_S_OK;
    if (_TiTexture* tiled = texture->tiled()) {
        Tix_Draw(tiled, Fixed(width), Fixed(height), sizeMode);
        return XUI_S_OK;
    }
    Rect r;
    if (sizeRect(sizeMode, width, height, float(texture->GetWidth()), float(texture->GetHeight()), r))
        drawQuad(texture->gl(), r);
    return XUI_S_OK;
}

XUIRESULT XuiDrawTexture(float width, float height, XuiTexture* texture, uint32_t sizeMode, uint32_t unused,
                         XuiQuadCache* cache)
{
    // What the cache can't serve goes to the overload without a cache, which sorts out null, empty
    // and tiled textures itself. The cache is left untouched in that case.
    if (!cache || !texture || !texture->IsValid() || texture->tiled())
        return XuiDrawTexture(width, height, texture, sizeMode, unused);
    unsigned textureWidth = 0, textureHeight = 0;
    // Asked on every draw, even when the kept quad still fits: the texture's size is part of the
    // comparison below, and asking also makes a GL texture resident.
    texture->GetSize(&textureWidth, &textureHeight);
    XuiQuadCache& c = *cache;
    // The texture itself is not compared, because only geometry is kept: another texture of the
    // same size can reuse the quad. Floats are compared by their bits, so an unchanged NaN does
    // not force a rebuild on each draw.
    if (!c.built || !sameFloat(c.width, width) || !sameFloat(c.height, height) || c.sizeMode != sizeMode ||
        c.textureWidth != textureWidth || c.textureHeight != textureHeight) {
        Rect r;
        // A mode that draws nothing is remembered as well, so it is not worked out again while the
        // inputs stay the same.
        c.draws = sizeRect(sizeMode, width, height, float(textureWidth), float(textureHeight), r);
        if (c.draws)
            fixedQuad(r, c.positions, c.coords);
        c.width = width;
        c.height = height;
        c.sizeMode = sizeMode;
        c.textureWidth = textureWidth;
        c.textureHeight = textureHeight;
        c.built = true;
    }
    if (c.draws)
        drawFixedQuad(texture->gl(), c.positions, c.coords);
    return XUI_S_OK;
}

XUIRESULT XuiDrawRegionedTexture(float x, float y, float width, float height, XuiTexture* texture, float s0,
                                 float t0, float s1, float t1)
{
    const XuiTextureRegion region = {x, y, width, height, s0, t0, s1, t1};
    return XuiDrawRegionedTextures(texture, &region, 1);
}

namespace {

// A texture the region draws can take: a plain one (a tiled texture is
// refused with a trace).
bool RegionTexture(XuiTexture* texture)
{
    if (!texture)
        return false;
    // Tested before validity, so that a tiled texture leaves a trace while a null or empty one is
    // dropped silently.
    if (texture->tiled()) {
        TraceCategoryGuard guard(kTraceCategoryAll);
        trace("XuiRender_GL", __LINE__, false, false, false, "XuiDrawRegionedTexture can not draw texture of Tix");
        return false;
    }
    return texture->IsValid();
}

// Each region's quad in the renderer's form, eight words of each array.
void FixedRegions(const XuiTextureRegion* regions, int count, int32_t* positions, int32_t* coords)
{
    // Width and height become a second corner: x = 10 with width 20 gives x1 = 30. Region 2 starts
    // at word 16 of both arrays.
    for (int i = 0; i < count; ++i) {
        const XuiTextureRegion& r = regions[i];
        fixedQuad(Rect{r.x, r.y, r.x + r.width, r.y + r.height, r.left, r.top, r.right, r.bottom},
                  positions + i * 8, coords + i * 8);
    }
}

void DrawFixedQuads(XuiTexture* texture, const int32_t* positions, const int32_t* coords, int count)
{
    Render2D::instance().drawQuads(Render2D::kModePosition | Render2D::kModeTexCoord, texture->gl(), 1, 0.0f,
                                   positions, coords, nullptr, unsigned(count));
}

}  // namespace

XUIRESULT XuiDrawRegionedTextures(XuiTexture* texture, const XuiTextureRegion* regions, int count)
{
    // The texture is checked first, so a tiled one is traced even when there are no regions to
    // draw.
    if (!RegionTexture(texture) || !regions || count <= 0)
        return XUI_S_OK;
    // Nine regions at most go in one call; more go nine at a time.
    constexpr int kRun = XuiRegionCache::kMaxRegions;
    int32_t positions[kRun * 8], coords[kRun * 8];
    // Twenty regions go out as runs of 9, 9 and 2, each reusing the same two arrays, with the
    // quads in the caller's order.
    for (int first = 0; first < count; first += kRun) {
        const int n = std::min(kRun, count - first);
        FixedRegions(regions + first, n, positions, coords);
        DrawFixedQuads(texture, positions, coords, n);
    }
    return XUI_S_OK;
}

bool XuiRegionCache::Holds(const float (&from)[kKeySize]) const
{
    // Built is tested first, because until Keep has run the key holds only its initial values and
    // there are no quads behind it.
    return built && std::memcmp(key, from, sizeof key) == 0;
}

void XuiRegionCache::Keep(const float (&from)[kKeySize], const XuiTextureRegion* regions, int n)
{
    std::memcpy(key, from, sizeof key);
    // Twelve regions are cut to nine here, whereas XuiDrawRegionedTextures would draw all twelve.
    // Null regions give a count of 0, so the conversion below never reads them.
    count = regions ? std::max(0, std::min(n, kMaxRegions)) : 0;
    FixedRegions(regions, count, positions, coords);
    built = true;
}

XUIRESULT XuiDrawKeptRegions(XuiTexture* texture, const XuiRegionCache& cache)
{
    // A cache kept with no regions counts as built but draws nothing. The texture is not part of
    // the key, so the caller must pass the one its fractions were meant for.
    if (RegionTexture(texture) && cache.built && cache.count > 0)
        DrawFixedQuads(texture, cache.positions, cache.coords, cache.count);
    return XUI_S_OK;
}

}  // namespace Xui
