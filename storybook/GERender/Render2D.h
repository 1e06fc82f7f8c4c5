// The quad batcher through which 2D images, text, tiles and sprites are
// drawn: quads collect per texture in up to three slots and each slot is drawn
// with one indexed draw call.
#pragma once

#include <cstdint>
#include <vector>

#include "GEBase/Singleton.h"

class GLTexture;

class Render2D : public Singleton<Render2D, Tag_Singleton_Manual> {
public:
    // Mode bits of begin: the streams drawn at end.
    enum : unsigned {
        kModePosition = 0x1,
        kModeTexCoord = 0x2,
        kModeColor = 0x8,
    };
    // Texture flags of swapTexture: scroll by the slot's offset in s or t.
    enum : unsigned {
        kTexScrollS = 0x2,
        kTexScrollT = 0x4,
    };

    static constexpr unsigned kQuadsPerSlot = 4096;
    static constexpr unsigned kVerticesPerSlot = kQuadsPerSlot * 4;

    // The vertex arrays of one slot: 16.16 positions and texture coordinates,
    // RGBA byte colours, each followed by guard bytes.
    struct BatchBuffer {
        BatchBuffer();
        ~BatchBuffer();
        BatchBuffer(BatchBuffer const&) = delete;
        BatchBuffer& operator=(BatchBuffer const&) = delete;

        // Allocates the arrays; the bytes allocated.
        unsigned init();
        void rewind()
        {
            m_pPosCursor = m_pPositions;
            m_pTexCursor = m_pTexCoords;
            m_pColCursor = m_pColors;
        }

        uint8_t* m_pPositions;
        uint8_t* m_pTexCoords;
        uint8_t* m_pColors;
        uint8_t* m_pPosCursor;
        uint8_t* m_pTexCursor;
        uint8_t* m_pColCursor;
        GLTexture* m_pTexture;
    };

    struct Slot {
        BatchBuffer m_Buffer;
        uint8_t m_bUsed;
        uint8_t m_ucTexFlags;
        float m_fOffset;
    };

    // What a run of draws put into the batch: the texture swaps and the
    // quads, in order. Put into a batch in the same state again, it makes the
    // same draws. complete is false when anything else reached the batch
    // while it recorded (its own vertex writers, begin or end), or a drawer
    // said its output cannot be repeated.
    struct Recording {
        struct Step {
            GLTexture* texture;  // a swap; null: quads
            unsigned flags;
            float offset;
            unsigned quads;
            bool coloured;
        };
        std::vector<Step> steps;
        std::vector<uint8_t> positions, coords, colours;
        bool complete = false;
    };

    Render2D();
    ~Render2D();

    // Records what reaches the batch into recording (emptied first) until
    // stopRecording; one recording at a time.
    void startRecording(Recording* recording);
    void stopRecording();
    // Tells the recording that what is drawn now cannot be repeated.
    void spoilRecording();
    // Puts a complete recording's swaps and quads into the batch.
    void replay(Recording const& recording);

    // 1 when a batch was opened; 0 when one is open already.
    int begin(unsigned mode);
    // Makes texture (not null) the texture of the following vertices; 1.
    int swapTexture(GLTexture* texture, unsigned flags, float const& offset);
    void vertex2(float x, float y);
    void tex2(float s, float t);
    // Writers that fill the current slot's cursors themselves call this
    // first: a slot without room for that many quads is drawn and the batch
    // restarted with the same texture. quads is at most kQuadsPerSlot.
    void reserveQuads(unsigned quads);
    // Copies count quads of ready vertices (32 bytes of positions, 32 of
    // texture coordinates and, when colours is not null, 16 of colours a
    // quad) into the current slot, drawing a full slot and going on as
    // reserveQuads does: the same batches as count single quads.
    void writeQuads(void const* positions, void const* coords, void const* colours, unsigned count);
    // writeQuads of quads without colours whose positions (16.16, x then y)
    // are moved by (dx, dy) on the way: the same batches as writeQuads of
    // the moved positions.
    void writeMovedQuads(int32_t const* positions, int32_t const* coords, unsigned count, int32_t dx, int32_t dy);
    // begin(mode), swapTexture(texture, flags, offset), writeQuads and end in
    // one call: the same draws and the same batch state afterwards. texture is
    // not null.
    void drawQuads(unsigned mode, GLTexture* texture, unsigned flags, float offset, void const* positions,
                   void const* coords, void const* colours, unsigned count);
    // The slot that receives vertices now.
    BatchBuffer& current() { return m_Slots[m_iCurSlot].m_Buffer; }
    // Draws what the batch holds and closes it.
    void end();

private:
    void restart(unsigned mode);
    // Makes slot index the current one, holding texture.
    void take(int index, GLTexture* texture, unsigned flags, float offset);
    // Adds a swap to the recording.
    void recordSwap(GLTexture* texture, unsigned flags, float offset);
    // Adds count quads to the recording.
    void record(uint8_t const* positions, uint8_t const* coords, uint8_t const* colours, unsigned count);
    void makeRoom(unsigned quads);
    // The quads a slot's three streams all still have room for.
    static unsigned quadRoom(BatchBuffer const& buffer);
    // Calls write(slot's buffer, n) for the next n of count quads until all
    // are written, drawing each full slot and going on as reserveQuads does.
    template <class Write>
    void writeInRoom(unsigned count, Write&& write);
    void flush();
    void append(uint8_t* BatchBuffer::*cursor, uint8_t* BatchBuffer::*array, float a, float b);
    void drawSlot(Slot& slot);

    uint32_t m_uiPositionBuffer;
    uint32_t m_uiTexCoordBuffer;
    uint32_t m_uiColorBuffer;
    uint32_t m_uiIndexBuffer;
    uint8_t m_bBegun;
    int m_iCurSlot;
    Slot m_Slots[3];
    uint32_t m_uiMode;
    Recording* m_pRecording = nullptr;
};
