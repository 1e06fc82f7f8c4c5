// The primitive batcher: points, lines, strips and fans handed over one vertex
// at a time, streamed through a ring of two batch regions in GL buffer
// objects, in the manner of an immediate-mode begin/vertex/end interface.
#pragma once

#include <cstdint>

#include "GEBase/Singleton.h"
#include "GEBase/Math/tVector.h"

class GLDynamicRender : public Singleton<GLDynamicRender, Tag_Singleton_Manual> {
public:
    // Format bits of Begin: which components each vertex carries.
    enum : unsigned {
        kFormatPosition2D = 0x01,
        kFormatPosition3D = 0x02,  // only without kFormatPosition2D
        kFormatNormal = 0x04,
        kFormatColorByte = 0x08,
        kFormatColorFixed = 0x10,  // only without kFormatColorByte
        kFormatTexCoord = 0x20,
    };

    // One vertex as pointers to its components, all GL 16.16 except the byte
    // colour; only the components the format selects are read.
    struct VertexRef {
        int32_t const* pPosition;    // 2 or 3 values
        int32_t const* pNormal;      // 3
        int32_t const* pColorFixed;  // 4, RGBA
        int32_t const* pTexCoord;    // 2
        void const* pUnused;
        uint8_t const* pColorByte;   // 4, RGBA
    };

    GLDynamicRender();
    ~GLDynamicRender();

    // Allocates the arrays and creates the buffer objects; 1.
    int Init();
    void ShutDown();

    // 1 when the primitive (a GL primitive type) was opened; 0 before Init,
    // when one is open already or when the format has no position.
    int Begin(unsigned primitive, unsigned format);
    // Appends one vertex; draws the batch when it is full.
    void Transmit(VertexRef const* vertex);
    // Draws what remains and closes the primitive.
    void End();

    // One line, and a rectangle's outline, in one RGBA colour; both leave
    // 2D texturing enabled.
    void DrawLine(float x1, float y1, float x2, float y2, tMath::tVector<float, 4> const& colour);
    void DrawRectangle(float x1, float y1, float x2, float y2, tMath::tVector<float, 4> const& colour);

    static unsigned GetMinRequireNum(unsigned primitive);
    static unsigned GetPrimitiveNum(unsigned primitive, unsigned vertices);

private:
    // A vertex with every component, kept to carry strips and fans across
    // batches.
    struct SavedVertex {
        int32_t position[4];
        int32_t normal[3];
        int32_t colorFixed[4];
        int32_t texCoord[2];
        uint32_t unused;
        uint8_t colorByte[4];
    };

    void drawBatch();
    void resetCursors();
    void append(VertexRef const* vertex);
    void save(VertexRef const* vertex);
    VertexRef savedRef() const;
    void drawOutline(unsigned primitive, float const* xy, unsigned vertices, tMath::tVector<float, 4> const& colour);

    uint32_t m_bActive;
    uint32_t m_uiFormat;
    uint32_t m_uiFirst;
    uint32_t m_uiCapacity;
    uint32_t m_uiUsable;
    uint32_t m_uiBatchSize;
    uint32_t m_uiCount;
    uint32_t m_uiPrimitive;
    uint32_t m_uiMinVertices;
    SavedVertex m_SavedVertex;
    uint32_t m_uiPositionBuffer;
    uint32_t m_uiNormalBuffer;
    uint32_t m_uiColorFixedBuffer;
    uint32_t m_uiColorByteBuffer;
    uint32_t m_uiTexCoordBuffer;
    uint8_t* m_pPositions;
    uint8_t* m_pNormals;
    uint8_t* m_pColorsFixed;
    uint8_t* m_pColorsByte;
    uint8_t* m_pTexCoords;
    uint8_t* m_pPosCursor;
    uint8_t* m_pNormalCursor;
    uint8_t* m_pColorFixedCursor;
    uint8_t* m_pColorByteCursor;
    uint8_t* m_pTexCursor;
};
