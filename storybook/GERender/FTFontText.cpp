// Text layout and drawing of the FTF_ functions: word wrapping with a line
// cache per font, block alignment, and glyph quads through the quad batcher.
#include "GERender/FTFont.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "GEBase/trace.h"
#include "GERender/GLDynamicRender.h"
#include "GERender/GLPort.h"
#include "GERender/RHI.h"
#include "GERender/Render2D.h"

namespace FTF_Internal {

Fixed _glowDraw[49][2];
Fixed _glowDrawAlpha[49];
const FTVector4 _clrGlow(Fixed::fromRaw(4014), Fixed::fromRaw(3809), Fixed::fromRaw(1065), Fixed::fromRaw(4096));
FTF_RENDER_MODE _RenderMode = FTF_RENDER_MODE_SELF;
const FTFontColorBuffer* _FontColorBuffer = nullptr;

namespace {

const unsigned kModeTextured = Render2D::kModePosition | Render2D::kModeTexCoord;
const unsigned kModeColoured = kModeTextured | Render2D::kModeColor;
const int kGlowCentre = 24;

int lineWidth(FTFInfo* info, const std::wstring& line)
{
    int width = 0;
    for (wchar_t c : line)
        width += _getCharWidth(info, uint32_t(c));
    return width;
}

uint8_t colourByte(Fixed value)
{
    const int v = int(int64_t(value.raw()) * 255 / 4096);
    return uint8_t(std::min(255, std::max(0, v)));
}

uint32_t packColour(const FTVector4& c)
{
    const uint8_t bytes[4] = {colourByte(c.x), colourByte(c.y), colourByte(c.z), colourByte(c.w)};
    uint32_t packed;
    memcpy(&packed, bytes, 4);
    return packed;
}

int32_t toGL(Fixed v) { return int32_t(uint32_t(v.raw()) << 4); }

struct Point {
    Fixed x, y;
};

Point transform(const FTMatrix* matrix, Fixed x, Fixed y)
{
    if (!matrix)
        return {x, y};
    const Fixed* m = matrix->data();
    const Fixed one = Fixed::fromRaw(4096), zero = Fixed::fromRaw(0);
    if (m[0] == one && m[5] == one && m[1] == zero && m[4] == zero)
        return {x + m[12], y + m[13]};
    return {m[0] * x + m[4] * y + m[12], m[1] * x + m[5] * y + m[13]};
}

// Appends one quad, top-left, bottom-left, bottom-right, top-right.
void appendQuad(Render2D& batch, const FTCharData& glyph, Fixed penX, Fixed penY, Fixed dx, Fixed dy,
                const FTMatrix* matrix, const uint32_t* colour)
{
    const Fixed x0 = penX + dx + Fixed(int(glyph.left)), y0 = penY + dy + Fixed(int(glyph.top));
    const Fixed x1 = penX + dx + Fixed(int(glyph.right)), y1 = penY + dy + Fixed(int(glyph.bottom));
    const Point corners[4] = {transform(matrix, x0, y0), transform(matrix, x0, y1), transform(matrix, x1, y1),
                              transform(matrix, x1, y0)};
    const Fixed u[4] = {glyph.texLeft, glyph.texLeft, glyph.texRight, glyph.texRight};
    const Fixed v[4] = {glyph.texTop, glyph.texBottom, glyph.texBottom, glyph.texTop};
    batch.reserveQuads(1);
    Render2D::BatchBuffer& buffer = batch.current();
    for (int i = 0; i < 4; ++i) {
        const int32_t position[2] = {toGL(corners[i].x), toGL(corners[i].y)};
        const int32_t coord[2] = {toGL(u[i]), toGL(v[i])};
        memcpy(buffer.m_pPosCursor, position, 8);
        buffer.m_pPosCursor += 8;
        memcpy(buffer.m_pTexCursor, coord, 8);
        buffer.m_pTexCursor += 8;
        if (colour) {
            memcpy(buffer.m_pColCursor, colour, 4);
            buffer.m_pColCursor += 4;
        }
    }
}

// The glyph of a code and its texture; null when it cannot be rendered.
const FTCharData* glyphFor(FTFInfo* info, uint32_t code, GLTexture** texture)
{
    if (const FTCharData* entry = info->tableEntry(code)) {
        *texture = info->atlas;
        return entry;
    }
    auto cached = info->cache.find(code);
    FTCharData* glyph = nullptr;
    if (cached != info->cache.end()) {
        glyph = &cached->second;
        ++glyph->useCount;
    } else {
        glyph = _dynamicLoadBitmap(info, code);
    }
    *texture = info->cacheTexture;
    return glyph;
}

// Draws one line; returns the pen x after it and sets *lastPenY to the pen y
// of the last pass.
Fixed drawSingleLine(FTFInfo* info, const std::wstring& line, Fixed x, Fixed y, const FTVector4* colors,
                     FTDWORD flags, const FTMatrix* matrix, Fixed* lastPenY)
{
    const FTFontColorBuffer* buffer = _FontColorBuffer;
    const bool batched = _RenderMode == FTF_RENDER_MODE_BATCHED;
    const bool glow = (flags & FTF_GLOW) != 0;
    const int passes = (flags & FTF_DROPSHADOW) ? 2 : 1;
    Render2D& batch = Render2D::instance();
    Fixed penX = x;
    for (int pass = 0; pass < passes; ++pass) {
        const int shift = passes == 2 ? 1 - pass : 1;
        const FTVector4* colour = colors ? &colors[passes == 2 ? pass : 1] : nullptr;
        penX = x + Fixed(shift);
        const Fixed penY = y + Fixed(shift);
        *lastPenY = penY;
        bool pushed = false;
        if (!batched) {
            batch.begin(buffer ? kModeColoured : kModeTextured);
            if (!buffer && colour) {
                GLPort::tglPushColor4(&colour->x);
                pushed = true;
            }
        }
        const bool vertexColours = batched || buffer;
        const uint32_t textColour = colors ? packColour(colors[1]) : 0;
        const uint32_t passColour = colour ? packColour(*colour) : 0;
        unsigned drawn = 0;
        for (wchar_t c : line) {
            GLTexture* texture = nullptr;
            const FTCharData* glyph = glyphFor(info, uint32_t(c), &texture);
            if (!glyph)
                continue;
            if (texture) {
                const float offset = 0.0f;
                batch.swapTexture(texture, 1, offset);
                if (glow) {
                    for (int i = 0; i < 49; ++i) {
                        uint32_t copyColour = textColour;
                        if (i != kGlowCentre) {
                            FTVector4 tinted = _clrGlow;
                            tinted.w = _glowDrawAlpha[i];
                            copyColour = packColour(tinted);
                        }
                        appendQuad(batch, *glyph, penX, penY, _glowDraw[i][0], _glowDraw[i][1], matrix,
                                   vertexColours ? &copyColour : nullptr);
                    }
                } else {
                    uint32_t quadColour = passColour;
                    if (buffer)
                        quadColour = buffer->colors[buffer->indices[drawn]];
                    appendQuad(batch, *glyph, penX, penY, Fixed::fromRaw(0), Fixed::fromRaw(0), matrix,
                               vertexColours ? &quadColour : nullptr);
                }
            }
            ++drawn;
            penX += Fixed(int(glyph->advance) + info->config.charSpace);
        }
        if (!batched) {
            batch.end();
            if (pushed)
                GLPort::tglPopColor4();
        }
    }
    return penX;
}

void drawUnderline(FTFInfo* info, Fixed fromX, Fixed toX, Fixed penY, const FTVector4* colors,
                   const FTMatrix* matrix)
{
    if (_RenderMode == FTF_RENDER_MODE_BATCHED) {
        static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        RHI::SetMatrix(RHI::MM_World, kIdentity);
    }
    tMath::tVector<float, 4> colour(1, 1, 1, 1);
    if (_FontColorBuffer) {
        uint8_t bytes[4];
        memcpy(bytes, &_FontColorBuffer->colors[0], 4);
        colour = tMath::tVector<float, 4>(bytes[0] / 255.0f, bytes[1] / 255.0f, bytes[2] / 255.0f, bytes[3] / 255.0f);
    } else if (colors) {
        colour = tMath::tVector<float, 4>(colors[0].x.toFloat(), colors[0].y.toFloat(), colors[0].z.toFloat(),
                                          colors[0].w.toFloat());
    }
    // One line per pixel of thickness.
    const int thickness = info->underlineThickness > 1 ? info->underlineThickness : 3;
    for (int i = 0; i < thickness; ++i) {
        const Fixed y = penY + Fixed(info->ascent + info->underlinePosition + i);
        const Point a = transform(matrix, fromX, y), b = transform(matrix, toX, y);
        GLDynamicRender::instance().DrawLine(a.x.toFloat(), a.y.toFloat(), b.x.toFloat(), b.y.toFloat(), colour);
    }
}

}  // namespace

const std::vector<std::wstring>& _getFontWordVector(FTFInfo* info, const char* text, int width)
{
    // Keyed by the box width too: the same text wraps differently in
    // another box.
    std::string key(text);
    key.append(1, '\0').append(std::to_string(width));
    auto cached = info->lineCache.find(key);
    if (cached != info->lineCache.end())
        return cached->second;
    static std::wstring decoded;
    _UTF8ToUnicode(text, decoded);
    std::vector<std::wstring> lines;
    std::wstring line, token;
    int currentWidth = 0;
    auto placeToken = [&]() {
        if (token.empty())
            return;
        const int tokenWidth = lineWidth(info, token);
        if (!line.empty() && currentWidth + tokenWidth > width) {
            lines.push_back(line);
            line.clear();
            currentWidth = 0;
        }
        line += token;
        currentWidth += tokenWidth;
        token.clear();
    };
    for (wchar_t c : decoded) {
        if (c == L'\n' || c == L'\r') {
            placeToken();
            if (c == L'\n') {
                lines.push_back(line);
                line.clear();
                currentWidth = 0;
            }
        } else if (c == L' ') {
            placeToken();
            token = L" ";
            placeToken();
        } else {
            token.push_back(c);
        }
    }
    placeToken();
    if (!line.empty())
        lines.push_back(line);
    return info->lineCache[key] = lines;
}

void _getFontStartPosition(FTFInfo* info, const std::vector<std::wstring>& lines, int width, int height,
                           FTDWORD flags, Fixed* x, Fixed* y)
{
    *x = *y = Fixed::fromRaw(0);
    if (lines.empty())
        return;
    const int n = int(lines.size());
    const int blockHeight = info->height * n + info->lineSpace * (n - 1);
    int blockWidth = 0;
    for (const std::wstring& line : lines)
        blockWidth = std::max(blockWidth, lineWidth(info, line));
    int sx = 0, sy = 0;
    if (flags & FTF_ALIGN_HCENTER)
        sx = (width - blockWidth) / 2;
    else if (flags & FTF_ALIGN_RIGHT)
        sx = width - blockWidth;
    if (flags & FTF_ALIGN_BOTTOM)
        sy = blockHeight < height ? height - blockHeight : 0;
    else if (flags & FTF_ALIGN_VCENTER)
        sy = (height - blockHeight) / 2;
    *x = Fixed(sx);
    *y = Fixed(sy);
}

}  // namespace FTF_Internal

using namespace FTF_Internal;

namespace {

std::vector<std::wstring> singleLine(const char* text)
{
    std::wstring decoded;
    _UTF8ToUnicode(text, decoded);
    return {decoded};
}

}  // namespace

int FTF_GetTextAABB(_FTFont* font, tMath::tAABB<int, 2>* box, const char* text, Fixed, Fixed, int width, int height,
                    FTDWORD flags)
{
    FTFInfo* info = _info(font);
    if (!box)
        return 1;
    box->min = tMath::tVector<int, 2>(0, 0);
    box->max = tMath::tVector<int, 2>(0, 0);
    if (!text)
        return 1;
    Fixed sx, sy;
    if (flags & FTF_SINGLELINE) {
        const std::vector<std::wstring> lines = singleLine(text);
        _getFontStartPosition(info, lines, width, height, flags, &sx, &sy);
        const int x0 = int(sx.raw() >> 12), y0 = int(sy.raw() >> 12);
        const int x1 = x0 + lineWidth(info, lines[0]), y1 = y0 + info->height;
        box->min = tMath::tVector<int, 2>(std::min(x0, x1), std::min(y0, y1));
        box->max = tMath::tVector<int, 2>(std::max(x0, x1), std::max(y0, y1));
        return 1;
    }
    const std::vector<std::wstring>& lines = _getFontWordVector(info, text, width);
    if (lines.empty())
        return 1;
    _getFontStartPosition(info, lines, width, height, flags, &sx, &sy);
    int blockWidth = 0;
    for (const std::wstring& line : lines)
        blockWidth = std::max(blockWidth, lineWidth(info, line));
    const int n = int(lines.size());
    const int x0 = int(sx.raw() >> 12), y0 = int(sy.raw() >> 12);
    box->min = tMath::tVector<int, 2>(x0, y0);
    box->max = tMath::tVector<int, 2>(x0 + blockWidth, y0 + info->height * n + info->lineSpace * (n - 1));
    return 1;
}

int FTF_DrawText(_FTFont* font, const char* text, Fixed x, Fixed y, const FTVector4* colors, int width, int height,
                 FTDWORD flags, const FTMatrix* matrix)
{
    FTFInfo* info = _info(font);
    assert(text && "text");
    if (!text)
        return 0;
    if (!colors && (!_FontColorBuffer || (flags & FTF_GLOW))) {
        trace(__FILE__, __LINE__, false, false, false, "FTF_DrawText: no colours for \"%s\"", text);
        return 0;
    }
    Fixed sx, sy, penY;
    if (flags & FTF_SINGLELINE) {
        const std::vector<std::wstring> lines = singleLine(text);
        _getFontStartPosition(info, lines, width, height, flags, &sx, &sy);
        const Fixed endX = drawSingleLine(info, lines[0], x + sx, y + sy, colors, flags, matrix, &penY);
        if (flags & FTF_UNDERLINE)
            drawUnderline(info, x + sx, endX, penY, colors, matrix);
        return 1;
    }
    const std::vector<std::wstring> lines = _getFontWordVector(info, text, width);
    _getFontStartPosition(info, lines, width, height, flags, &sx, &sy);
    std::vector<Fixed> ends(lines.size());
    std::vector<Fixed> pens(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        const Fixed lineY = y + sy + Fixed(int(i) * (info->height + info->lineSpace));
        ends[i] = drawSingleLine(info, lines[i], x + sx, lineY, colors, flags, matrix, &pens[i]);
    }
    if (flags & FTF_UNDERLINE)
        for (size_t i = 0; i < lines.size(); ++i)
            drawUnderline(info, x + sx, ends[i], pens[i], colors, matrix);
    return 1;
}

int FTF_SetColorBuffer(const FTFontColorBuffer* buffer)
{
    _FontColorBuffer = buffer;
    return 1;
}

int FTF_SetRenderMode(FTF_RENDER_MODE mode)
{
    _RenderMode = mode;
    return 1;
}

FTF_RENDER_MODE FTF_GetRenderMode() { return _RenderMode; }
