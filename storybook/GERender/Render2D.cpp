#include "GERender/Render2D.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cassert>
#include <cstring>

#include "GEBase/trace.h"
#include "GERender/GLPort.h"
#include "GERender/GLTexture.h"

namespace {

constexpr unsigned kPositionBytes = Render2D::kVerticesPerSlot * 8;
constexpr unsigned kTexCoordBytes = kPositionBytes;
constexpr unsigned kColorBytes = Render2D::kVerticesPerSlot * 4;
// One extra vertex past the end of each array is absorbed by these.
constexpr unsigned kPositionGuard = 8;
constexpr unsigned kColorGuard = 4;
constexpr uint8_t kGuardByte = 0xCD;
constexpr unsigned kIndexCount = Render2D::kQuadsPerSlot * 6;

uint32_t makeBuffer(GLenum target, unsigned bytes, void const* data, GLenum usage)
{
    GLuint name = 0;
    glGenBuffers(1, &name);
    glBindBuffer(target, name);
    glBufferData(target, bytes, data, usage);
    return name;
}

void deleteBuffer(uint32_t name)
{
    if (name) {
        GLuint n = name;
        glDeleteBuffers(1, &n);
    }
}

// Enables a client array and fills the start of its buffer object, which
// stays bound for the pointer call.
void upload(GLenum array, uint32_t buffer, unsigned bytes, void const* data)
{
    glEnableClientState(array);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, data);
}

// Copies n quads of one stream (bytes to a quad) in blocks of that known
// size, and moves both pointers past them.
template <unsigned bytes>
void copyQuads(uint8_t*& out, uint8_t const*& in, unsigned n)
{
    // The pointers are copied: bytes written through out could be the
    // pointers themselves.
    uint8_t* to = out;
    uint8_t const* from = in;
    for (; n >= 4; n -= 4, to += 4 * bytes, from += 4 * bytes)
        std::memcpy(to, from, 4 * bytes);
    for (; n; --n, to += bytes, from += bytes)
        std::memcpy(to, from, bytes);
    out = to;
    in = from;
}

// Copies n quads of positions (x then y, 16.16) moved by (dx, dy), and
// moves both pointers past them.
void moveQuads(uint8_t*& out, int32_t const*& in, unsigned n, int32_t dx, int32_t dy)
{
    // Four values at a time, as one vector add. The pointers are copied:
    // bytes written through out could be the pointers themselves.
    typedef uint32_t Values __attribute__((vector_size(16)));
    const Values by = {uint32_t(dx), uint32_t(dy), uint32_t(dx), uint32_t(dy)};
    uint8_t* const to = out;
    int32_t const* const from = in;
    for (size_t q = 0; q < n; ++q) {
        Values near, far;
        std::memcpy(&near, from + q * 8, sizeof near);
        std::memcpy(&far, from + q * 8 + 4, sizeof far);
        near += by;
        far += by;
        std::memcpy(to + q * 32, &near, sizeof near);
        std::memcpy(to + q * 32 + 16, &far, sizeof far);
    }
    out = to + size_t(n) * 32;
    in = from + size_t(n) * 8;
}

}  // namespace

Render2D::BatchBuffer::BatchBuffer()
    : m_pPositions(nullptr), m_pTexCoords(nullptr), m_pColors(nullptr), m_pPosCursor(nullptr),
      m_pTexCursor(nullptr), m_pColCursor(nullptr), m_pTexture(nullptr)
{
}

Render2D::BatchBuffer::~BatchBuffer()
{
    delete[] m_pPositions;
    delete[] m_pTexCoords;
    delete[] m_pColors;
}

unsigned Render2D::BatchBuffer::init()
{
    m_pPositions = new uint8_t[kPositionBytes + kPositionGuard];
    m_pTexCoords = new uint8_t[kTexCoordBytes + kPositionGuard];
    m_pColors = new uint8_t[kColorBytes + kColorGuard];
    std::memset(m_pPositions + kPositionBytes, kGuardByte, kPositionGuard);
    std::memset(m_pTexCoords + kTexCoordBytes, kGuardByte, kPositionGuard);
    std::memset(m_pColors + kColorBytes, kGuardByte, kColorGuard);
    rewind();
    return kPositionBytes + kTexCoordBytes + kColorBytes + 2 * kPositionGuard + kColorGuard;
}

Render2D::Render2D()
    : m_uiPositionBuffer(0), m_uiTexCoordBuffer(0), m_uiColorBuffer(0), m_uiIndexBuffer(0), m_bBegun(0),
      m_iCurSlot(0), m_Slots(), m_uiMode(0)
{
    m_uiPositionBuffer = makeBuffer(GL_ARRAY_BUFFER, kPositionBytes, nullptr, GL_DYNAMIC_DRAW);
    m_uiTexCoordBuffer = makeBuffer(GL_ARRAY_BUFFER, kTexCoordBytes, nullptr, GL_DYNAMIC_DRAW);
    m_uiColorBuffer = makeBuffer(GL_ARRAY_BUFFER, kColorBytes, nullptr, GL_DYNAMIC_DRAW);

    // Quad q is the triangles (4q, 4q+1, 4q+2) and (4q+2, 4q+3, 4q).
    uint16_t* indices = new uint16_t[kIndexCount];
    for (unsigned q = 0; q < kQuadsPerSlot; ++q) {
        uint16_t const v = uint16_t(q * 4);
        uint16_t* out = indices + q * 6;
        out[0] = v;
        out[1] = uint16_t(v + 1);
        out[2] = uint16_t(v + 2);
        out[3] = uint16_t(v + 2);
        out[4] = uint16_t(v + 3);
        out[5] = v;
    }
    m_uiIndexBuffer = makeBuffer(GL_ELEMENT_ARRAY_BUFFER, kIndexCount * 2, indices, GL_STATIC_DRAW);
    delete[] indices;

    unsigned slotBytes = 0;
    for (Slot& slot : m_Slots)
        slotBytes += slot.m_Buffer.init();
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);

    double const vramBytes = kPositionBytes + kTexCoordBytes + kColorBytes + kIndexCount * 2;
    TraceCategoryGuard guard(1);
    trace("Render2D", 104, false, false, false, "Render2D memory usaged: %f, vram: %f", slotBytes / 1048576.0,
          vramBytes / 1048576.0);
}

Render2D::~Render2D()
{
    deleteBuffer(m_uiPositionBuffer);
    deleteBuffer(m_uiTexCoordBuffer);
    deleteBuffer(m_uiColorBuffer);
    deleteBuffer(m_uiIndexBuffer);
}

void Render2D::restart(unsigned mode)
{
    // Only the first slot takes vertices before a texture takes it; the
    // others hold none unless they were taken.
    for (Slot& slot : m_Slots) {
        if (&slot != m_Slots && !slot.m_bUsed)
            continue;
        slot.m_Buffer.rewind();
        slot.m_Buffer.m_pTexture = nullptr;
        slot.m_bUsed = 0;
    }
    m_uiMode = mode;
    m_iCurSlot = 0;
    m_bBegun = 1;
}

int Render2D::begin(unsigned mode)
{
    spoilRecording();
    if (m_bBegun)
        return 0;
    restart(mode);
    return 1;
}

int Render2D::swapTexture(GLTexture* texture, unsigned flags, float const& offset)
{
    assert(texture);
    if (m_pRecording)
        recordSwap(texture, flags, offset);
    if (!m_Slots[0].m_bUsed) {
        take(0, texture, flags, offset);
        return 1;
    }
    if (m_Slots[m_iCurSlot].m_Buffer.m_pTexture == texture)
        return 1;
    for (int i = 0; i < 3; ++i) {
        if (m_Slots[i].m_bUsed && m_Slots[i].m_Buffer.m_pTexture == texture) {
            m_iCurSlot = i;
            return 1;
        }
    }
    for (int i = 1; i < 3; ++i) {
        if (!m_Slots[i].m_bUsed) {
            take(i, texture, flags, offset);
            return 1;
        }
    }
    // A fourth texture: draw the three and go on in a new batch. The mode
    // is kept so that per-vertex colours written afterwards still count.
    unsigned const mode = m_uiMode;
    flush();
    restart(mode);
    take(0, texture, flags, offset);
    return 1;
}

void Render2D::take(int index, GLTexture* texture, unsigned flags, float offset)
{
    Slot& slot = m_Slots[index];
    slot.m_Buffer.m_pTexture = texture;
    slot.m_bUsed = 1;
    slot.m_ucTexFlags = uint8_t(flags);
    slot.m_fOffset = offset;
    m_iCurSlot = index;
}

void Render2D::drawQuads(unsigned mode, GLTexture* texture, unsigned flags, float offset, void const* positions,
                         void const* coords, void const* colours, unsigned count)
{
    if (m_bBegun || m_pRecording || !texture || count > kQuadsPerSlot) {
        // An open batch takes the quads with what it holds; a recording sees
        // each step.
        begin(mode);
        swapTexture(texture, flags, offset);
        writeQuads(positions, coords, colours, count);
        end();
        return;
    }
    // A new batch whose first slot takes them all.
    restart(mode);
    take(0, texture, flags, offset);
    BatchBuffer& buffer = m_Slots[0].m_Buffer;
    if (count == 1) {
        std::memcpy(buffer.m_pPosCursor, positions, 32);
        std::memcpy(buffer.m_pTexCursor, coords, 32);
        if (colours)
            std::memcpy(buffer.m_pColCursor, colours, 16);
    } else if (count) {
        std::memcpy(buffer.m_pPosCursor, positions, size_t(count) * 32);
        std::memcpy(buffer.m_pTexCursor, coords, size_t(count) * 32);
        if (colours)
            std::memcpy(buffer.m_pColCursor, colours, size_t(count) * 16);
    }
    buffer.m_pPosCursor += size_t(count) * 32;
    buffer.m_pTexCursor += size_t(count) * 32;
    if (colours)
        buffer.m_pColCursor += size_t(count) * 16;
    flush();
}

void Render2D::reserveQuads(unsigned quads)
{
    // The caller writes the cursors itself, unseen by a recording.
    spoilRecording();
    makeRoom(quads);
}

void Render2D::makeRoom(unsigned quads)
{
    // A flush makes room for at most one slot's quads.
    FATAL_CHECK(quads <= kQuadsPerSlot);
    BatchBuffer const& buffer = current();
    if (unsigned(buffer.m_pPosCursor - buffer.m_pPositions) + quads * 32 <= kPositionBytes &&
        unsigned(buffer.m_pTexCursor - buffer.m_pTexCoords) + quads * 32 <= kTexCoordBytes &&
        unsigned(buffer.m_pColCursor - buffer.m_pColors) + quads * 16 <= kColorBytes)
        return;
    // A full slot is drawn and the batch goes on with the same texture.
    Slot const& slot = m_Slots[m_iCurSlot];
    GLTexture* texture = slot.m_bUsed ? buffer.m_pTexture : nullptr;
    unsigned const flags = slot.m_ucTexFlags;
    float const offset = slot.m_fOffset;
    unsigned const mode = m_uiMode;
    flush();
    restart(mode);
    if (texture) {
        // The same slot again, not a swap of the recorded draws.
        Recording* const recording = m_pRecording;
        m_pRecording = nullptr;
        swapTexture(texture, flags, offset);
        m_pRecording = recording;
    }
}

void Render2D::recordSwap(GLTexture* texture, unsigned flags, float offset)
{
    // Quads go on into the slot of the texture last swapped to (a full slot
    // is drawn and that texture taken again), so a second swap to the same
    // texture with only quads in between changes nothing: it is left out, and
    // the quads after it join the step before.
    std::vector<Recording::Step>& steps = m_pRecording->steps;
    for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
        if (!step->texture)
            continue;
        if (step->texture == texture)
            return;
        break;
    }
    steps.push_back(Recording::Step{texture, flags, offset, 0, false});
}

void Render2D::record(uint8_t const* positions, uint8_t const* coords, uint8_t const* colours, unsigned count)
{
    std::vector<Recording::Step>& steps = m_pRecording->steps;
    if (!steps.empty() && !steps.back().texture && steps.back().coloured == (colours != nullptr))
        steps.back().quads += count;
    else
        steps.push_back(Recording::Step{nullptr, 0, 0.0f, count, colours != nullptr});
    m_pRecording->positions.insert(m_pRecording->positions.end(), positions, positions + size_t(count) * 32);
    m_pRecording->coords.insert(m_pRecording->coords.end(), coords, coords + size_t(count) * 32);
    if (colours)
        m_pRecording->colours.insert(m_pRecording->colours.end(), colours, colours + size_t(count) * 16);
}

unsigned Render2D::quadRoom(BatchBuffer const& buffer)
{
    // The quads each stream still has room for.
    unsigned room = (kPositionBytes - unsigned(buffer.m_pPosCursor - buffer.m_pPositions)) / 32;
    room = std::min(room, (kTexCoordBytes - unsigned(buffer.m_pTexCursor - buffer.m_pTexCoords)) / 32);
    return std::min(room, (kColorBytes - unsigned(buffer.m_pColCursor - buffer.m_pColors)) / 16);
}

template <class Write>
void Render2D::writeInRoom(unsigned count, Write&& write)
{
    while (count) {
        BatchBuffer& buffer = current();
        const unsigned room = quadRoom(buffer);
        if (!room) {
            makeRoom(1);
            continue;
        }
        const unsigned n = std::min(room, count);
        write(buffer, n);
        count -= n;
    }
}

void Render2D::writeQuads(void const* positions, void const* coords, void const* colours, unsigned count)
{
    auto const* p = static_cast<uint8_t const*>(positions);
    auto const* t = static_cast<uint8_t const*>(coords);
    auto const* c = static_cast<uint8_t const*>(colours);
    if (m_pRecording && count)
        record(p, t, c, count);
    writeInRoom(count, [&](BatchBuffer& buffer, unsigned n) {
        if (n == 1) {
            // One quad, the most common write: copies of a known size.
            std::memcpy(buffer.m_pPosCursor, p, 32);
            buffer.m_pPosCursor += 32;
            std::memcpy(buffer.m_pTexCursor, t, 32);
            buffer.m_pTexCursor += 32;
            if (c) {
                std::memcpy(buffer.m_pColCursor, c, 16);
                buffer.m_pColCursor += 16;
            }
            p += 32;
            t += 32;
            c = c ? c + 16 : c;
            return;
        }
        copyQuads<32>(buffer.m_pPosCursor, p, n);
        copyQuads<32>(buffer.m_pTexCursor, t, n);
        if (c)
            copyQuads<16>(buffer.m_pColCursor, c, n);
    });
}

void Render2D::writeMovedQuads(int32_t const* positions, int32_t const* coords, unsigned count, int32_t dx, int32_t dy)
{
    auto const* t = reinterpret_cast<uint8_t const*>(coords);
    writeInRoom(count, [&](BatchBuffer& buffer, unsigned n) {
        uint8_t const* const moved = buffer.m_pPosCursor;
        uint8_t const* const copied = buffer.m_pTexCursor;
        moveQuads(buffer.m_pPosCursor, positions, n, dx, dy);
        copyQuads<32>(buffer.m_pTexCursor, t, n);
        // A recording takes the quads as they reached the batch.
        if (m_pRecording)
            record(moved, copied, nullptr, n);
    });
}

void Render2D::append(uint8_t* BatchBuffer::*cursor, uint8_t* BatchBuffer::*array, float a, float b)
{
    spoilRecording();
    // Both streams written this way hold kPositionBytes.
    if (current().*cursor == current().*array + kPositionBytes)
        reserveQuads(1);
    int32_t const v[2] = {GLPort::tglFloatToFixed(a), GLPort::tglFloatToFixed(b)};
    uint8_t*& out = current().*cursor;
    std::memcpy(out, v, sizeof v);
    out += sizeof v;
}

void Render2D::vertex2(float x, float y) { append(&BatchBuffer::m_pPosCursor, &BatchBuffer::m_pPositions, x, y); }

void Render2D::tex2(float s, float t) { append(&BatchBuffer::m_pTexCursor, &BatchBuffer::m_pTexCoords, s, t); }

void Render2D::drawSlot(Slot& slot)
{
    BatchBuffer& buffer = slot.m_Buffer;
    GLPort::tglBindTextureAlways(buffer.m_pTexture->GetID(), GL_TEXTURE_2D);
    // A texture without storage (a picture refused for want of texture
    // memory, a file that does not decode) is drawn absent: GL would draw
    // its quads as blank boxes.
    if ((m_uiMode & kModeTexCoord) && !buffer.m_pTexture->IsResident())
        return;

    bool const scrolled = (slot.m_ucTexFlags & (kTexScrollS | kTexScrollT)) != 0;
    GLint wrapS = 0;
    GLint wrapT = 0;
    if (scrolled) {
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        // GL_TEXTURE stays the matrix mode afterwards (the translation below
        // tells RHI that GL's matrices changed).
        glMatrixMode(GL_TEXTURE);
        glPushMatrix();
        glLoadIdentity();
        if (slot.m_ucTexFlags & kTexScrollS)
            GLPort::tglTranslate(slot.m_fOffset, 0, 0);
        else
            GLPort::tglTranslate(0, slot.m_fOffset, 0);
    }

    unsigned const bytes = unsigned(buffer.m_pPosCursor - buffer.m_pPositions);
    unsigned const requested = bytes / 32 * 6;
    // The index buffer covers one slot; anything past it is not drawn.
    unsigned const quads = bytes / 32 < kQuadsPerSlot ? bytes / 32 : kQuadsPerSlot;
    unsigned const indices = quads * 6;
    unsigned const vertices = bytes / 8 < kVerticesPerSlot ? bytes / 8 : kVerticesPerSlot;

    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    if (m_uiMode & kModePosition) {
        upload(GL_VERTEX_ARRAY, m_uiPositionBuffer, vertices * 8, buffer.m_pPositions);
        glVertexPointer(2, GL_FIXED, 0, nullptr);
    }
    if (m_uiMode & kModeTexCoord) {
        upload(GL_TEXTURE_COORD_ARRAY, m_uiTexCoordBuffer, vertices * 8, buffer.m_pTexCoords);
        glTexCoordPointer(2, GL_FIXED, 0, nullptr);
    } else {
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    if (m_uiMode & kModeColor) {
        upload(GL_COLOR_ARRAY, m_uiColorBuffer, vertices * 4, buffer.m_pColors);
        glColorPointer(4, GL_UNSIGNED_BYTE, 0, nullptr);
    }
    glDrawElements(GL_TRIANGLES, GLsizei(indices), GL_UNSIGNED_SHORT, nullptr);
    // A draw from a colour array leaves GL's current colour undefined.
    if (m_uiMode & kModeColor)
        GLPort::tglForgetColor();
    if (requested > kIndexCount) {
        TraceCategoryGuard guard(kTraceCategoryAll);
        trace("Render2D", 292, true, false, false, "Indices overflow!");
    }

    if (scrolled) {
        glPopMatrix();
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapS);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapT);
    }
}

void Render2D::end()
{
    spoilRecording();
    flush();
}

void Render2D::flush()
{
    m_bBegun = 0;
    if (!m_Slots[0].m_bUsed)
        return;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_uiIndexBuffer);
    for (Slot& slot : m_Slots) {
        if (!slot.m_bUsed)
            break;
        drawSlot(slot);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void Render2D::startRecording(Recording* recording)
{
    m_pRecording = recording;
    if (!recording)
        return;
    recording->steps.clear();
    recording->positions.clear();
    recording->coords.clear();
    recording->colours.clear();
    recording->complete = true;
}

void Render2D::stopRecording() { m_pRecording = nullptr; }

void Render2D::spoilRecording()
{
    if (m_pRecording)
        m_pRecording->complete = false;
}

void Render2D::replay(Recording const& recording)
{
    if (!recording.complete)
        return;
    size_t quad = 0, coloured = 0;
    for (Recording::Step const& step : recording.steps) {
        if (step.texture) {
            swapTexture(step.texture, step.flags, step.offset);
            continue;
        }
        writeQuads(&recording.positions[quad * 32], &recording.coords[quad * 32],
                   step.coloured ? &recording.colours[coloured * 16] : nullptr, step.quads);
        quad += step.quads;
        if (step.coloured)
            coloured += step.quads;
    }
}
