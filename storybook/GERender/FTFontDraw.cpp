// Text drawing of the FTF_ functions: glyph quads from the atlas and the
// glyph cache through the quad batcher, with shadow, glow, underline,
// per-character colours and a transform.
#include "GERender/FTFont.h"

#include <algorithm>
#include <cstring>

#include "GEBase/Math/tMatrix.h"
#include "GEBase/trace.h"
#include "GERender/GLDynamicRender.h"
#include "GERender/GLPort.h"
#include "GERender/RHI.h"
#include "GERender/Render2D.h"

namespace FTF_Internal {

// Raw values are 1/4096ths: packColour turns this into bytes 249, 237, 66 and 255. The fourth
// component does not reach the screen from here, since each glow copy replaces it with its own
// entry of _glowDrawAlpha.
const FTVector4 _clrGlow(Fixed::fromRaw(4014), Fixed::fromRaw(3809), Fixed::fromRaw(1065), Fixed::fromRaw(4096));

namespace {

const unsigned kModeTextured = Render2D::kModePosition | Render2D::kModeTexCoord;
const unsigned kModeColoured = kModeTextured | Render2D::kModeColor;
// The middle index of the 49 glow copies, 0 to 48. The copy with this index takes the text's
// colour; the others take the tint.
const int kGlowCentre = 24;

// Scales 0..4096 to 0..255, truncating: 2048 gives 127. The product is formed in 64 bits because
// raw * 255 can pass the 32-bit range, and values outside 0..1 are clamped, so an overbright
// colour cannot wrap round to a dark byte.
uint8_t colourByte(Fixed value)
{
    const int v = int(int64_t(value.raw()) * 255 / 4096);
    return uint8_t(std::min(255, std::max(0, v)));
}

// The bytes are copied in memory order, not shifted into a word, so R comes first whatever the
// machine's byte order. The entries of a colour buffer's table have the same form.
uint32_t packColour(const FTVector4& c)
{
    const uint8_t bytes[4] = {colourByte(c.x), colourByte(c.y), colourByte(c.z), colourByte(c.w)};
    uint32_t packed;
    memcpy(&packed, bytes, 4);
    return packed;
}

// The mesh a draw of FTF_DrawTextKept records into, and whether what it
// drew can be put into the batch again as it stands.
FTTextMesh* sRecording = nullptr;
// Raised by FTF_DrawTextKept before its draw and cleared by glyphFor during it. It tells nothing
// outside that span.
bool sKeepable = false;

// Called beside each batch operation so that the list mirrors the draw in order. A new operation
// in drawSingleLine needs a matching call here and a case in replay, or a kept text will differ
// from a fresh one.
void record(FTTextMesh::Op::Kind kind, unsigned mode = 0, const FTVector4* colour = nullptr,
            GLTexture* texture = nullptr)
{
    // Plain draws pass through here as well, with no mesh to fill.
    if (!sRecording)
        return;
    std::vector<FTTextMesh::Op>& ops = sRecording->ops;
    // A glyph on the texture of the glyph before joins its run.
    if (kind == FTTextMesh::Op::Quad && !ops.empty() && ops.back().kind == kind && ops.back().texture == texture) {
        // Ten glyphs in a row on the atlas thus become one Quad operation with quads at 10, which
        // replay puts in with one copy.
        ++ops.back().quads;
        return;
    }
    FTTextMesh::Op op = {kind, mode, colour ? *colour : FTVector4(), texture, 1};
    ops.push_back(op);
}

struct Point {
    Fixed x, y;
};

// Applies the two-dimensional part of a matrix stored by columns: m[0], m[1], m[4] and m[5] turn
// and scale, m[12] and m[13] move. A null matrix leaves the point as it is.
Point transform(const FTMatrix* matrix, Fixed x, Fixed y)
{
    if (!matrix)
        return {x, y};
    const Fixed* m = matrix->data();
    const Fixed one = Fixed::fromRaw(4096), zero = Fixed::fromRaw(0);
    // With nothing but a translation the four multiplications are skipped. This runs for each
    // corner of each quad, 196 times for a single glowing glyph.
    if (m[0] == one && m[5] == one && m[1] == zero && m[4] == zero)
        return {x + m[12], y + m[13]};
    return {m[0] * x + m[4] * y + m[12], m[1] * x + m[5] * y + m[13]};
}

// Appends one quad, top-left, bottom-left, bottom-right, top-right.
void appendQuad(Render2D& batch, const FTCharData& glyph, Fixed penX, Fixed penY, Fixed dx, Fixed dy,
                const FTMatrix* matrix, const uint32_t* colour)
{
    // The glyph's edges are offsets from the pen, so a pen at 10 with left -1 and right 9 gives a
    // quad from 9 to 19. dx and dy are nonzero only for glow copies.
    const Fixed x0 = penX + dx + Fixed(int(glyph.left)), y0 = penY + dy + Fixed(int(glyph.top));
    const Fixed x1 = penX + dx + Fixed(int(glyph.right)), y1 = penY + dy + Fixed(int(glyph.bottom));
    // Each corner is transformed on its own, so that a turned or sheared text keeps its shape. The
    // order must match that of u and v below.
    const Point corners[4] = {transform(matrix, x0, y0), transform(matrix, x0, y1), transform(matrix, x1, y1),
                              transform(matrix, x1, y0)};
    const Fixed u[4] = {glyph.texLeft, glyph.texLeft, glyph.texRight, glyph.texRight};
    const Fixed v[4] = {glyph.texTop, glyph.texBottom, glyph.texBottom, glyph.texTop};
    int32_t positions[8], coords[8];
    uint32_t colours[4];
    for (int i = 0; i < 4; ++i) {
        positions[2 * i] = GLPort::tglFixedToFixed(corners[i].x);
        positions[2 * i + 1] = GLPort::tglFixedToFixed(corners[i].y);
        coords[2 * i] = GLPort::tglFixedToFixed(u[i]);
        coords[2 * i + 1] = GLPort::tglFixedToFixed(v[i]);
        if (colour)
            colours[i] = *colour;
    }
    // The colours array is filled only when a colour was given, so it must not be handed on
    // otherwise.
    batch.writeQuads(positions, coords, colour ? colours : nullptr, 1);
    // Keeps the very bytes the batcher was given: 32 of positions, 32 of texture coordinates and,
    // if coloured, 16 of colours. replay steps through the mesh with these sizes, so both places
    // must change together.
    if (sRecording) {
        const auto* p = reinterpret_cast<const uint8_t*>(positions);
        const auto* t = reinterpret_cast<const uint8_t*>(coords);
        sRecording->positions.insert(sRecording->positions.end(), p, p + sizeof positions);
        sRecording->texCoords.insert(sRecording->texCoords.end(), t, t + sizeof coords);
        if (colour) {
            const auto* c = reinterpret_cast<const uint8_t*>(colours);
            sRecording->vertexColours.insert(sRecording->vertexColours.end(), c, c + sizeof colours);
        }
    }
}

// The glyph of a code and its texture; null when it cannot be rendered.
const FTCharData* glyphFor(FTFInfo* info, uint32_t code, GLTexture** texture)
{
    // Preloaded characters end here. They leave sKeepable alone, which is what lets an ordinary
    // text be kept.
    if (const FTCharData* entry = info->tableEntry(code)) {
        *texture = info->atlas;
        return entry;
    }
    auto cached = info->cache.find(code);
    FTCharData* glyph = nullptr;
    // A glyph of the cache may lose its cell to another character; quads
    // that use one are not kept.
    sKeepable = false;
    Render2D::instance().spoilRecording();
    if (cached != info->cache.end()) {
        glyph = &cached->second;
        // Counts a hit on a glyph already in the cache. FTF_GetCharBoxes comes through here too,
        // so measuring a text also counts uses and can enter new glyphs.
        ++glyph->useCount;
    } else {
        glyph = _dynamicLoadBitmap(info, code);
    }
    *texture = info->cacheTexture;
    // May be null when the load failed, although *texture has been set, so callers test the glyph
    // before the texture.
    return glyph;
}

// How far a pass's pen sits right of and below the place asked for: the
// shadow pass of a drop-shadowed text and any plain text sit one pixel off;
// the text pass above a shadow sits on it.
int passShift(FTDWORD flags, int pass) { return (flags & FTF_DROPSHADOW) ? 1 - pass : 1; }

// Shared by drawing and FTF_GetCharBoxes, which keeps the boxes under the letters. An advance of 7
// with a charSpace of 2 moves the pen 9 pixels.
Fixed penAdvance(const FTFInfo* info, const FTCharData& glyph) { return Fixed(int(glyph.advance) + info->config.charSpace); }

// The lines a draw of text puts in a width x height box, and where their
// block starts inside it.
std::vector<std::wstring> layoutLines(FTFInfo* info, const char* text, int width, int height, FTDWORD flags,
                                      Fixed* sx, Fixed* sy)
{
    // This is a copy even when the lines come from the font's cache, so the caller's lines do not
    // depend on what later happens to that cache.
    std::vector<std::wstring> lines =
        (flags & FTF_SINGLELINE) ? _singleLine(text) : _getFontWordVector(info, text, width);
    _getFontStartPosition(info, lines, width, height, flags, sx, sy);
    return lines;
}

Fixed lineTop(const FTFInfo* info, Fixed y, size_t line) { return y + Fixed(int(line) * (info->height + info->lineSpace)); }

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
    // With a drop shadow, pass 0 draws colors[0] one pixel off and pass 1 draws colors[1] in place
    // above it. Without one, the single pass uses colors[1].
    for (int pass = 0; pass < passes; ++pass) {
        const int shift = passShift(flags, pass);
        const FTVector4* colour = colors ? &colors[passes == 2 ? pass : 1] : nullptr;
        // The pen returns to the line's start for each pass, so the value returned at the end is
        // that of the last pass alone.
        penX = x + Fixed(shift);
        const Fixed penY = y + Fixed(shift);
        *lastPenY = penY;
        // Remembers whether this pass pushed a colour, so that the pop below happens exactly when
        // the push did.
        bool pushed = false;
        if (!batched) {
            // In its own batch a text of one colour is drawn without vertex colours, the colour
            // being pushed once. Only a colour buffer needs a colour at each vertex.
            batch.begin(buffer ? kModeColoured : kModeTextured);
            record(FTTextMesh::Op::Begin, buffer ? kModeColoured : kModeTextured);
            if (!buffer && colour) {
                GLPort::tglPushColor4(&colour->x);
                record(FTTextMesh::Op::PushColour, 0, colour);
                pushed = true;
            }
        }
        // A caller's open batch holds vertex colours, so there every quad must bring its own, even
        // when the text has one colour.
        const bool vertexColours = batched || buffer;
        // The zero stands in when colors is null and is not drawn: FTF_DrawText refuses a glow
        // without colours, and a plain text without them reads the buffer.
        const uint32_t textColour = colors ? packColour(colors[1]) : 0;
        const uint32_t passColour = colour ? packColour(*colour) : 0;
        // The position in the colour buffer's indices. It starts again at zero in each pass, so
        // the shadow and the text read the same entries.
        unsigned drawn = 0;
        for (wchar_t c : line) {
            GLTexture* texture = nullptr;
            const FTCharData* glyph = glyphFor(info, uint32_t(c), &texture);
            if (!glyph)
                continue;
            if (texture) {
                const float offset = 0.0f;
                batch.swapTexture(texture, 1, offset);
                // Stands for the quad appended next, or for the first of the 49 copies of a glow.
                record(FTTextMesh::Op::Quad, 0, nullptr, texture);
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
                        // The first copy was recorded with the texture above. This adds the other
                        // 48, so that the run's count agrees with the 49 quads stored.
                        if (i + 1 < 49)
                            record(FTTextMesh::Op::Quad, 0, nullptr, texture);
                    }
                } else {
                    uint32_t quadColour = passColour;
                    // The buffer takes precedence over the pass's colour, for the shadow pass as
                    // well. Glowing glyphs do not read it and so record no slots.
                    if (buffer) {
                        quadColour = buffer->colors[buffer->indices[drawn]];
                        if (sRecording) {
                            // The slot and the colour found there let meshShows notice that the
                            // caller has changed the buffer's contents behind the same pointer.
                            sRecording->glyphSlots.push_back(uint16_t(drawn));
                            sRecording->glyphColours.push_back(quadColour);
                        }
                    }
                    appendQuad(batch, *glyph, penX, penY, Fixed::fromRaw(0), Fixed::fromRaw(0), matrix,
                               vertexColours ? &quadColour : nullptr);
                }
            }
            // A glyph without a texture still takes an index and moves the pen. One that failed to
            // load does neither.
            ++drawn;
            penX += penAdvance(info, *glyph);
        }
        if (!batched) {
            // The batch is closed before the colour is popped, so the quads are drawn while their
            // colour is still in force.
            batch.end();
            record(FTTextMesh::Op::End);
            if (pushed) {
                GLPort::tglPopColor4();
                record(FTTextMesh::Op::PopColour);
            }
        }
    }
    return penX;
}

// Takes the pen positions drawSingleLine returned and draws from fromX to toX, passing both ends
// through the same matrix as the glyphs.
void drawUnderline(FTFInfo* info, Fixed fromX, Fixed toX, Fixed penY, const FTVector4* colors,
                   const FTMatrix* matrix)
{
    // Lines outside the batch: a recording of the batch misses them.
    Render2D::instance().spoilRecording();
    if (_RenderMode == FTF_RENDER_MODE_BATCHED) {
        RHI::SetMatrix(RHI::MM_World, tMath::tMatrix4Const<float>::Identity.data());
    }
    tMath::tVector<float, 4> colour(1, 1, 1, 1);
    // Reads the first entry of the colour table directly, not through the indices, so the whole
    // underline has one colour. A buffer takes precedence over colors here too.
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
        // With penY at 100, ascent 15 and underlinePosition 2, the lines lie at 117, 118 and
        // onwards.
        const Fixed y = penY + Fixed(info->ascent + info->underlinePosition + i);
        const Point a = transform(matrix, fromX, y), b = transform(matrix, toX, y);
        GLDynamicRender::instance().DrawLine(a.x.toFloat(), a.y.toFloat(), b.x.toFloat(), b.y.toFloat(), colour);
    }
}

}  // namespace

}  // namespace FTF_Internal

using namespace FTF_Internal;

// Lays the text out once, draws every line's glyphs and then the underlines. It returns 0 for a
// null font or text or missing colours, and otherwise 1, even if some glyphs could not be loaded.
int FTF_DrawText(_FTFont* font, const char* text, Fixed x, Fixed y, const FTVector4* colors, int width, int height,
                 FTDWORD flags, const FTMatrix* matrix)
{
    FTFInfo* info = _info(font);
    if (!info || !text)
        return 0;
    // A colour buffer can replace colors for plain text, but a glow always reads colors[1] for its
    // centre copy.
    if (!colors && (!_FontColorBuffer || (flags & FTF_GLOW))) {
        trace(__FILE__, __LINE__, false, false, false, "FTF_DrawText: no colours for \"%s\"", text);
        return 0;
    }
    Fixed sx, sy;
    const std::vector<std::wstring> lines = layoutLines(info, text, width, height, flags, &sx, &sy);
    // Where each line's last pass ended and how high its pen was, kept for the underlines, which
    // are drawn after all the glyphs.
    std::vector<Fixed> ends(lines.size());
    std::vector<Fixed> pens(lines.size());
    for (size_t i = 0; i < lines.size(); ++i)
        ends[i] = drawSingleLine(info, lines[i], x + sx, lineTop(info, y + sy, i), colors, flags, matrix, &pens[i]);
    if (flags & FTF_UNDERLINE)
        for (size_t i = 0; i < lines.size(); ++i)
            drawUnderline(info, x + sx, ends[i], pens[i], colors, matrix);
    return 1;
}

namespace {

static_assert(sizeof(Fixed) == sizeof(int32_t) && sizeof(FTVector4) == 4 * sizeof(int32_t) &&
                  sizeof(FTMatrix) == 16 * sizeof(int32_t),
              "colours and matrices are kept and compared as raw words");

// Whether Bytes bytes (a multiple of eight) are the same, compared eight at
// a time without a call.
template <size_t Bytes>
bool sameBytes(const void* a, const void* b)
{
    static_assert(Bytes % 8 == 0, "compared in eight-byte pieces");
    const auto* x = static_cast<const unsigned char*>(a);
    const auto* y = static_cast<const unsigned char*>(b);
    // Differences are gathered with OR and tested once at the end, so the loop has no branch on
    // the data. The copies into u and v make any alignment of the inputs acceptable.
    uint64_t diff = 0;
    for (size_t i = 0; i < Bytes; i += 8) {
        uint64_t u, v;
        std::memcpy(&u, x + i, 8);
        std::memcpy(&v, y + i, 8);
        diff |= u ^ v;
    }
    return diff == 0;
}

// Decides whether the kept quads are exactly what a fresh draw would produce. Any new input that
// affects the drawing must be stored in the mesh and compared here, or stale text will be shown.
bool meshShows(const FTTextMesh& mesh, const FTFInfo* info, const char* text, size_t length, Fixed x, Fixed y,
               const FTVector4* colors, int width, int height, FTDWORD flags, const FTMatrix* matrix)
{
    // The font is known by its serial, not its address, which a later record could reuse. The
    // lengths are compared before memcmp, so it cannot read past the shorter text, and hasBuffer
    // is compared before the loop below uses _FontColorBuffer.
    if (!mesh.valid || mesh.fontSerial != info->serial || mesh.atlas != info->atlas || mesh.x != x.raw() ||
        mesh.y != y.raw() || mesh.width != width || mesh.height != height || mesh.flags != flags ||
        mesh.mode != _RenderMode || mesh.hasColours != (colors != nullptr) ||
        mesh.hasMatrix != (matrix != nullptr) || mesh.hasBuffer != (_FontColorBuffer != nullptr) ||
        mesh.text.size() != length || std::memcmp(mesh.text.data(), text, length) != 0)
        return false;
    if (colors && !sameBytes<sizeof mesh.colours>(colors, mesh.colours))
        return false;
    if (matrix && !sameBytes<sizeof mesh.matrix>(matrix->data(), mesh.matrix))
        return false;
    // The same buffer entries the draw would read, with the same colours.
    for (size_t i = 0; i < mesh.glyphSlots.size(); ++i)
        if (_FontColorBuffer->colors[_FontColorBuffer->indices[mesh.glyphSlots[i]]] != mesh.glyphColours[i])
            return false;
    return true;
}

// Walks the operations in order while quad counts the quads used so far, which gives the offsets
// into the byte arrays. A mesh recorded in batched mode holds only Quad operations and goes into
// the batch its caller has open.
void replay(const FTTextMesh& mesh)
{
    Render2D& batch = Render2D::instance();
    // One answer serves the whole mesh, because render mode and buffer stay the same through a
    // draw: either all its quads have vertex colours or none has.
    const bool coloured = !mesh.vertexColours.empty();
    size_t quad = 0;
    const std::vector<FTTextMesh::Op>& ops = mesh.ops;
    for (size_t i = 0; i < ops.size(); ++i) {
        const FTTextMesh::Op& op = ops[i];
        switch (op.kind) {
        case FTTextMesh::Op::Begin: {
            // A batch of one run of quads (after its colour) goes to the
            // batcher in one call; the colour is sent before the draw either
            // way.
            size_t run = i + 1;
            if (run < ops.size() && ops[run].kind == FTTextMesh::Op::PushColour)
                ++run;
            // Only a Begin whose quads form a single run directly before its End qualifies. An
            // empty batch, or one using two textures, is replayed step by step.
            if (run + 1 < ops.size() && ops[run].kind == FTTextMesh::Op::Quad &&
                ops[run + 1].kind == FTTextMesh::Op::End) {
                // The push is done here because the loop will skip its operation. The matching
                // PopColour is left for the loop.
                if (run != i + 1)
                    GLPort::tglPushColor4(&ops[i + 1].colour.x);
                batch.drawQuads(op.mode, ops[run].texture, 1, 0.0f, &mesh.positions[quad * 32],
                                &mesh.texCoords[quad * 32], coloured ? &mesh.vertexColours[quad * 16] : nullptr,
                                ops[run].quads);
                quad += ops[run].quads;
                // Leaves i on the End, which drawQuads has covered. For Begin, PushColour, Quad,
                // End, PopColour, run is 2, i becomes 3 and the loop goes on with the pop at 4.
                i = run + 1;
                break;
            }
            batch.begin(op.mode);
            break;
        }
        case FTTextMesh::Op::PushColour:
            GLPort::tglPushColor4(&op.colour.x);
            break;
        case FTTextMesh::Op::Quad: {
            const float offset = 0.0f;
            batch.swapTexture(op.texture, 1, offset);
            batch.writeQuads(&mesh.positions[quad * 32], &mesh.texCoords[quad * 32],
                             coloured ? &mesh.vertexColours[quad * 16] : nullptr, op.quads);
            quad += op.quads;
            break;
        }
        case FTTextMesh::Op::End:
            batch.end();
            break;
        case FTTextMesh::Op::PopColour:
            GLPort::tglPopColor4();
            break;
        }
    }
}

}  // namespace

int FTF_DrawTextKept(FTTextMesh* mesh, _FTFont* font, const char* text, Fixed x, Fixed y, const FTVector4* colors,
                     int width, int height, FTDWORD flags, const FTMatrix* matrix)
{
    // A null text gets length 0 here and is refused further down, so strlen is never given null.
    return FTF_DrawTextKept(mesh, font, text, text ? std::strlen(text) : 0, x, y, colors, width, height, flags,
                            matrix);
}

int FTF_DrawTextKept(FTTextMesh* mesh, _FTFont* font, const char* text, size_t length, Fixed x, Fixed y,
                     const FTVector4* colors, int width, int height, FTDWORD flags, const FTMatrix* matrix)
{
    FTFInfo* info = _info(font);
    // Without a mesh, or with arguments that FTF_DrawText refuses, the plain draw gives the result
    // and the trace, and the mesh stays as it was.
    if (!mesh || !info || !text || (!colors && (!_FontColorBuffer || (flags & FTF_GLOW))))
        return FTF_DrawText(font, text, x, y, colors, width, height, flags, matrix);
    if (meshShows(*mesh, info, text, length, x, y, colors, width, height, flags, matrix)) {
        replay(*mesh);
        return 1;
    }
    // From here the mesh is being rewritten, and it counts as invalid until the draw has finished.
    mesh->valid = false;
    mesh->fontSerial = info->serial;
    mesh->atlas = info->atlas;
    mesh->text.assign(text, length);
    mesh->x = x.raw();
    mesh->y = y.raw();
    mesh->width = width;
    mesh->height = height;
    mesh->flags = flags;
    mesh->mode = _RenderMode;
    mesh->hasColours = colors != nullptr;
    mesh->hasMatrix = matrix != nullptr;
    mesh->hasBuffer = _FontColorBuffer != nullptr;
    if (colors)
        std::memcpy(mesh->colours, colors, sizeof mesh->colours);
    if (matrix)
        std::memcpy(mesh->matrix, matrix->data(), sizeof mesh->matrix);
    // clear leaves the vectors their capacity, so a text that keeps changing reuses the same
    // memory.
    mesh->ops.clear();
    mesh->positions.clear();
    mesh->texCoords.clear();
    mesh->vertexColours.clear();
    mesh->glyphSlots.clear();
    mesh->glyphColours.clear();
    // A quad a byte of text at most without glow: room for them at once, not
    // grown by doubling a quad at a time while a new text is drawn.
    const size_t quadBytes = 8 * sizeof(int32_t);
    // A ten-byte text reserves 320 bytes. This is only a starting size: the second pass of a
    // shadow or the copies of a glow make the vectors grow past it.
    mesh->positions.reserve(length * quadBytes);
    mesh->texCoords.reserve(length * quadBytes);
    mesh->ops.reserve(8); // a text of one colour and texture: begin, colour, its quads, end
    mesh->glyphSlots.reserve(length);
    mesh->glyphColours.reserve(length);
    // The underline is drawn as lines, outside the batch.
    sKeepable = !(flags & FTF_UNDERLINE);
    // Set for this one draw only. Left in place, it would make the next plain draw append its
    // quads to this mesh.
    sRecording = mesh;
    const int result = FTF_DrawText(font, text, x, y, colors, width, height, flags, matrix);
    sRecording = nullptr;
    // A text that drew well but used the glyph cache or an underline stays invalid, so the next
    // call lays it out again.
    mesh->valid = result && sKeepable;
    return result;
}

int FTF_GetCharBoxes(_FTFont* font, const char* text, Fixed x, Fixed y, int width, int height, FTDWORD flags,
                     std::vector<FTCharBox>* boxes)
{
    FTFInfo* info = _info(font);
    if (!boxes)
        return 0;
    // Cleared before the other checks, so a refused call leaves no boxes from an earlier text.
    boxes->clear();
    if (!info || !text)
        return 0;
    Fixed sx, sy;
    const std::vector<std::wstring> lines = layoutLines(info, text, width, height, flags, &sx, &sy);
    // The text's own pass: the last one drawn.
    const int shift = passShift(flags, (flags & FTF_DROPSHADOW) ? 1 : 0);
    for (size_t i = 0; i < lines.size(); ++i) {
        // Starts where the text pass of drawSingleLine puts its pen: one pixel off for plain text,
        // none above a shadow.
        Fixed penX = x + sx + Fixed(shift);
        const float top = (lineTop(info, y + sy, i) + Fixed(shift)).toFloat();
        for (wchar_t c : lines[i]) {
            GLTexture* texture = nullptr;
            const FTCharData* glyph = glyphFor(info, uint32_t(c), &texture);
            // As in the drawing, a glyph that fails gets no box and no width, so the later boxes
            // stay in step with the letters.
            if (!glyph)
                continue;
            // Boxes of a line adjoin: a pen at 11 with an advance of 8 and a charSpace of 1 gives
            // a box from 11 to 20, and the next begins at 20.
            const Fixed next = penX + penAdvance(info, *glyph);
            boxes->push_back(FTCharBox{penX.toFloat(), top, next.toFloat(), top + float(info->height)});
            penX = next;
        }
    }
    return 1;
}
