/*
 * Collects vertices one at a time and draws them through GL buffer objects in fixed-size batches.
 * Init makes the client arrays and buffers, Begin picks the primitive and streams, Transmit copies
 * each vertex in, and End draws the remainder. A full batch is uploaded and drawn at once, then
 * writing moves to the next region of the same buffers, wrapping to the start. Cursors, first
 * index and count move together, so a batch sits at the same index in the arrays and in the
 * buffers. The GL calls need a current context, also in ShutDown once buffers exist.
 */
#include "GERender/GLDynamicRender.h"

#include <GLES/gl.h>

#include <cstring>

#include "GERender/GLPort.h"

namespace {

// Room for two batches of either size: 2 * 129 = 258 uses it fully, 2 * 128 = 256 leaves two
// entries idle.
constexpr uint32_t kCapacity = 258;
constexpr uint32_t kBatchSize = 128;
// A triangle list must not be split inside a triangle.
constexpr uint32_t kTriangleBatchSize = 129;

// Only sizes the allocation, with room for either position format. The entries themselves are
// packed at 8 or 12 bytes.
constexpr unsigned kPositionArrayStride = 16;
constexpr unsigned kPosition2DSize = 8;
constexpr unsigned kPosition3DSize = 12;
constexpr unsigned kNormalSize = 12;
constexpr unsigned kColorFixedSize = 16;
constexpr unsigned kColorByteSize = 4;
constexpr unsigned kTexCoordSize = 8;

// The 2D flag wins when both position flags are set.
unsigned positionSize(unsigned format) { return (format & GLDynamicRender::kFormatPosition2D) ? kPosition2DSize : kPosition3DSize; }

uint32_t makeBuffer(unsigned bytes)
{
    GLuint name = 0;
    glGenBuffers(1, &name);
    glBindBuffer(GL_ARRAY_BUFFER, name);
    // A null source reserves the storage without filling it; upload writes the regions later.
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_DYNAMIC_DRAW);
    return name;
}

// Zeroing the name makes a repeated ShutDown harmless.
void deleteBuffer(uint32_t& name)
{
    if (name) {
        GLuint n = name;
        glDeleteBuffers(1, &n);
        name = 0;
    }
}

void freeArray(uint8_t*& array)
{
    delete[] array;
    array = nullptr;
}

// Uploads the batch's entries of one stream into the same region of its
// buffer object, leaving the buffer bound for the pointer call.
void upload(uint32_t buffer, unsigned first, unsigned count, unsigned size, uint8_t const* cursor)
{
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // The cursor stands just past the batch's last entry, so its start is count entries back. With
    // first 128, count 128 and size 8, 1024 bytes from cursor - 1024 go to offset 1024.
    glBufferSubData(GL_ARRAY_BUFFER, GLintptr(first * size), GLsizeiptr(count * size), cursor - count * size);
}

}  // namespace

// Null arrays and zero buffer names let Init call ShutDown before anything has been made.
GLDynamicRender::GLDynamicRender()
    : m_bActive(0), m_uiFormat(0), m_uiFirst(0), m_uiCapacity(kCapacity), m_uiUsable(0), m_uiBatchSize(kBatchSize),
      m_uiCount(0), m_uiPrimitive(0), m_uiMinVertices(1), m_SavedVertex(), m_uiPositionBuffer(0), m_uiNormalBuffer(0),
      m_uiColorFixedBuffer(0), m_uiColorByteBuffer(0), m_uiTexCoordBuffer(0), m_pPositions(nullptr),
      m_pNormals(nullptr), m_pColorsFixed(nullptr), m_pColorsByte(nullptr), m_pTexCoords(nullptr),
      m_pPosCursor(nullptr), m_pNormalCursor(nullptr), m_pColorFixedCursor(nullptr), m_pColorByteCursor(nullptr),
      m_pTexCursor(nullptr)
{
}

GLDynamicRender::~GLDynamicRender() { ShutDown(); }

int GLDynamicRender::Init()
{
    // A second start releases what the first one made.
    ShutDown();
    m_pPositions = new uint8_t[m_uiCapacity * kPositionArrayStride];
    m_pNormals = new uint8_t[m_uiCapacity * kNormalSize];
    m_pColorsFixed = new uint8_t[m_uiCapacity * kColorFixedSize];
    m_pColorsByte = new uint8_t[m_uiCapacity * kColorByteSize];
    m_pTexCoords = new uint8_t[m_uiCapacity * kTexCoordSize];
    resetCursors();
    m_uiPositionBuffer = makeBuffer(m_uiCapacity * kPositionArrayStride);
    m_uiNormalBuffer = makeBuffer(m_uiCapacity * kNormalSize);
    m_uiTexCoordBuffer = makeBuffer(m_uiCapacity * kTexCoordSize);
    m_uiColorByteBuffer = makeBuffer(m_uiCapacity * kColorByteSize);
    m_uiColorFixedBuffer = makeBuffer(m_uiCapacity * kColorFixedSize);
    return 1;
}

void GLDynamicRender::ShutDown()
{
    freeArray(m_pPositions);
    freeArray(m_pNormals);
    freeArray(m_pColorsFixed);
    freeArray(m_pColorsByte);
    freeArray(m_pTexCoords);
    deleteBuffer(m_uiPositionBuffer);
    deleteBuffer(m_uiNormalBuffer);
    deleteBuffer(m_uiColorFixedBuffer);
    deleteBuffer(m_uiColorByteBuffer);
    deleteBuffer(m_uiTexCoordBuffer);
}

// Gives 0 for primitives not listed, such as GL_LINE_LOOP, which is why End also tests for a count
// above zero.
unsigned GLDynamicRender::GetMinRequireNum(unsigned primitive)
{
    switch (primitive) {
    case GL_POINTS:
        return 1;
    case GL_LINES:
    case GL_LINE_STRIP:
        return 2;
    case GL_TRIANGLES:
    case GL_TRIANGLE_STRIP:
    case GL_TRIANGLE_FAN:
        return 3;
    default:
        return 0;
    }
}

// Leftover vertices of lists are dropped: 7 make 2 triangles. Strips and fans subtract unsigned
// values, so pass at least the number from GetMinRequireNum.
unsigned GLDynamicRender::GetPrimitiveNum(unsigned primitive, unsigned vertices)
{
    switch (primitive) {
    case GL_POINTS:
        return vertices;
    case GL_LINES:
        return vertices / 2;
    case GL_LINE_STRIP:
        return vertices - 1;
    case GL_TRIANGLES:
        return vertices / 3;
    case GL_TRIANGLE_STRIP:
    case GL_TRIANGLE_FAN:
        return vertices - 2;
    default:
        return 0;
    }
}

int GLDynamicRender::Begin(unsigned primitive, unsigned format)
{
    // Before Init there are no arrays to write the vertices into.
    if (m_bActive || !m_pPositions || !(format & (kFormatPosition2D | kFormatPosition3D)))
        return 0;
    m_bActive = 1;
    m_uiFormat = format;
    m_uiPrimitive = primitive;
    // Chosen per primitive: a batch size left at 129 by a triangle list
    // would pair the vertices of a later line list across batches wrongly.
    m_uiBatchSize = primitive == GL_TRIANGLES ? kTriangleBatchSize : kBatchSize;
    m_uiMinVertices = GetMinRequireNum(primitive);
    m_uiFirst = 0;
    m_uiCount = 0;
    // Rounds down to whole batches: 258 - 258 % 128 = 256, while triangle lists keep all 258. A
    // batch therefore never runs past the end of the arrays.
    m_uiUsable = m_uiCapacity - m_uiCapacity % m_uiBatchSize;
    resetCursors();
    glEnableClientState(GL_VERTEX_ARRAY);
    return 1;
}

// Depends on m_uiFirst and m_uiFormat, so both must be set before the call.
void GLDynamicRender::resetCursors()
{
    unsigned const first = m_uiFirst;
    m_pPosCursor = m_pPositions + first * positionSize(m_uiFormat);
    m_pNormalCursor = m_pNormals + first * kNormalSize;
    m_pColorFixedCursor = m_pColorsFixed + first * kColorFixedSize;
    m_pColorByteCursor = m_pColorsByte + first * kColorByteSize;
    m_pTexCursor = m_pTexCoords + first * kTexCoordSize;
}

// Reads only the pointers whose format bit is set; the others may be null. Byte colours win over
// fixed ones, and drawBatch makes the same choice.
void GLDynamicRender::append(VertexRef const* vertex)
{
    unsigned const format = m_uiFormat;
    unsigned const posSize = positionSize(format);
    std::memcpy(m_pPosCursor, vertex->pPosition, posSize);
    m_pPosCursor += posSize;
    if (format & kFormatNormal) {
        std::memcpy(m_pNormalCursor, vertex->pNormal, kNormalSize);
        m_pNormalCursor += kNormalSize;
    }
    if (format & kFormatColorByte) {
        std::memcpy(m_pColorByteCursor, vertex->pColorByte, kColorByteSize);
        m_pColorByteCursor += kColorByteSize;
    } else if (format & kFormatColorFixed) {
        std::memcpy(m_pColorFixedCursor, vertex->pColorFixed, kColorFixedSize);
        m_pColorFixedCursor += kColorFixedSize;
    }
    if (format & kFormatTexCoord) {
        std::memcpy(m_pTexCursor, vertex->pTexCoord, kTexCoordSize);
        m_pTexCursor += kTexCoordSize;
    }
    ++m_uiCount;
}

// Copies the data, not the pointers, since the caller may reuse its storage before the batch is
// full.
void GLDynamicRender::save(VertexRef const* vertex)
{
    unsigned const format = m_uiFormat;
    std::memcpy(m_SavedVertex.position, vertex->pPosition, positionSize(format));
    if (format & kFormatNormal)
        std::memcpy(m_SavedVertex.normal, vertex->pNormal, kNormalSize);
    if (format & kFormatColorByte)
        std::memcpy(m_SavedVertex.colorByte, vertex->pColorByte, kColorByteSize);
    else if (format & kFormatColorFixed)
        std::memcpy(m_SavedVertex.colorFixed, vertex->pColorFixed, kColorFixedSize);
    if (format & kFormatTexCoord)
        std::memcpy(m_SavedVertex.texCoord, vertex->pTexCoord, kTexCoordSize);
}

// The result points into m_SavedVertex, so it holds only until the next save.
GLDynamicRender::VertexRef GLDynamicRender::savedRef() const
{
    SavedVertex const& s = m_SavedVertex;
    return VertexRef{s.position, s.normal, s.colorFixed, s.texCoord, &s.unused, s.colorByte};
}

void GLDynamicRender::Transmit(VertexRef const* vertex)
{
    // Without an open primitive (a refused Begin) nothing is written.
    if (!m_bActive)
        return;
    append(vertex);
    if (m_uiCount < m_uiBatchSize) {
        // A strip saves its 127th vertex, the last but one of the batch. A fan saves its first,
        // the hub shared by its triangles.
        if ((m_uiPrimitive == GL_TRIANGLE_STRIP && m_uiCount == m_uiBatchSize - 1) ||
            (m_uiPrimitive == GL_TRIANGLE_FAN && m_uiCount == 1))
            save(vertex);
        return;
    }
    drawBatch();
    // Moves on only after the draw, which still needs the old first index. Strips go 0, 128, 0 and
    // triangle lists 0, 129, 0, so the next upload avoids the region just drawn.
    m_uiFirst += m_uiBatchSize;
    if (m_uiFirst >= m_uiUsable)
        m_uiFirst = 0;
    resetCursors();
    m_uiCount = 0;
    // Strips and fans go on from where the full batch stopped.
    switch (m_uiPrimitive) {
    // The last point is repeated, or the segment between the two batches would be missing.
    case GL_LINE_STRIP:
        append(vertex);
        break;
    case GL_TRIANGLE_STRIP:
    case GL_TRIANGLE_FAN: {
        // A strip resumes with its last two vertices, a fan with its hub and last vertex. The
        // strip's carried pair starts at vertex 126 of the run, an even index, so the winding of
        // its triangles does not flip.
        VertexRef const saved = savedRef();
        append(&saved);
        append(vertex);
        break;
    }
    default:
        break;
    }
}

void GLDynamicRender::drawBatch()
{
    unsigned const format = m_uiFormat;
    unsigned const first = m_uiFirst;
    unsigned const count = m_uiCount;
    glEnableClientState(GL_VERTEX_ARRAY);
    unsigned const posSize = positionSize(format);
    upload(m_uiPositionBuffer, first, count, posSize, m_pPosCursor);
    // GL ties the pointer to the buffer bound at this call, so upload must come just before it.
    // The offset stays zero because glDrawArrays already skips to first. Components are 4 bytes
    // wide: 8 / 4 = 2 or 12 / 4 = 3.
    glVertexPointer(posSize / 4, GL_FIXED, 0, nullptr);
    if (format & kFormatNormal) {
        glEnableClientState(GL_NORMAL_ARRAY);
        upload(m_uiNormalBuffer, first, count, kNormalSize, m_pNormalCursor);
        glNormalPointer(GL_FIXED, 0, nullptr);
    }
    if (format & kFormatColorByte) {
        glEnableClientState(GL_COLOR_ARRAY);
        upload(m_uiColorByteBuffer, first, count, kColorByteSize, m_pColorByteCursor);
        glColorPointer(4, GL_UNSIGNED_BYTE, 0, nullptr);
    } else if (format & kFormatColorFixed) {
        glEnableClientState(GL_COLOR_ARRAY);
        upload(m_uiColorFixedBuffer, first, count, kColorFixedSize, m_pColorFixedCursor);
        glColorPointer(4, GL_FIXED, 0, nullptr);
    }
    if (format & kFormatTexCoord) {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        upload(m_uiTexCoordBuffer, first, count, kTexCoordSize, m_pTexCursor);
        glTexCoordPointer(2, GL_FIXED, 0, nullptr);
    }
    glDrawArrays(m_uiPrimitive, GLint(first), GLsizei(count));
    // A draw from a colour array leaves GL's current colour undefined.
    if (format & (kFormatColorByte | kFormatColorFixed))
        GLPort::tglForgetColor();
}

void GLDynamicRender::End()
{
    // After a strip of exactly 128 vertices only the two carried ones remain, below the minimum of
    // 3, so nothing is drawn twice.
    if (m_uiCount >= m_uiMinVertices && m_uiCount > 0)
        drawBatch();
    // With a buffer still bound, a later pointer call on client memory would be taken as an offset
    // into it.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDisableClientState(GL_VERTEX_ARRAY);
    // drawBatch only enables arrays, so an array left on here would be read by later draws that do
    // not supply it.
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    m_uiFirst = 0;
    m_bActive = 0;
}

// Takes vertices as x, y pairs and gives each the same colour. Texturing is on when it returns,
// whatever it was before.
void GLDynamicRender::drawOutline(unsigned primitive, float const* xy, unsigned vertices,
                                  tMath::tVector<float, 4> const& colour)
{
    int32_t const rgba[4] = {GLPort::tglFloatToFixed(colour.x), GLPort::tglFloatToFixed(colour.y),
                             GLPort::tglFloatToFixed(colour.z), GLPort::tglFloatToFixed(colour.w)};
    glDisable(GL_TEXTURE_2D);
    Begin(primitive, kFormatPosition2D | kFormatColorFixed);
    for (unsigned i = 0; i < vertices; ++i) {
        int32_t const position[2] = {GLPort::tglFloatToFixed(xy[2 * i]), GLPort::tglFloatToFixed(xy[2 * i + 1])};
        // Only position and fixed colour are in the format, so the other pointers can be null.
        VertexRef const vertex{position, nullptr, rgba, nullptr, nullptr, nullptr};
        Transmit(&vertex);
    }
    End();
    glEnable(GL_TEXTURE_2D);
}

void GLDynamicRender::DrawLine(float x1, float y1, float x2, float y2, tMath::tVector<float, 4> const& colour)
{
    float const xy[4] = {x1, y1, x2, y2};
    drawOutline(GL_LINES, xy, 2, colour);
}

void GLDynamicRender::DrawRectangle(float x1, float y1, float x2, float y2, tMath::tVector<float, 4> const& colour)
{
    // Corners run around the edge, not across the diagonal; the loop primitive adds the closing
    // side, so the first corner is not repeated.
    float const xy[8] = {x1, y1, x2, y1, x2, y2, x1, y2};
    drawOutline(GL_LINE_LOOP, xy, 4, colour);
}
