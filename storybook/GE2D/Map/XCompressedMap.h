// A tile map file (".wmp") as it is held in memory: the header, one record
// per layer over the shared block table and tile array, and the texture
// animation records. A layer stores its tiles row-major or in blocks of 16
// tiles, where blocks that hold no tile are not stored.
#pragma once

#include <cstddef>
#include <cstdint>

namespace CompressedMap {

// One 16 x 16 tile; all zero is the empty tile.
struct MapTile {
    uint8_t cell;   // atlas cell, row-major over the texture
    uint8_t slot;   // texture slot, 0 = no tile
    uint8_t flags;  // kMirrorX, kMirrorY, kOpaque
    uint8_t extra;  // kept; counts as content for the blocked compressor

    enum : uint8_t { kOpaque = 0x20, kMirrorY = 0x40, kMirrorX = 0x80 };
    bool empty() const { return slot == 0 && extra == 0; }
};
static_assert(sizeof(MapTile) == 4, "a tile is 4 bytes in the file");
constexpr MapTile kEmptyTile = {0, 0, 0, 0};

enum : uint8_t { kRowMajor = 0, kBlocked = 1 };
// Tiles per block of a blocked layer.
const unsigned kBlockTiles = 16;
// A block-table entry for a block of 16 empty tiles that is not stored.
const uint16_t kEmptyBlock = 0xFFFF;
const unsigned kMaxLayers = 6;

// The 20 bytes of a layer record, in file order.
struct MapLayerInfo {
    uint8_t parallaxX;  // percent; 100 moves with the camera
    uint8_t parallaxY;
    uint8_t scrollX;    // automatic scroll, pixels per second
    uint8_t scrollY;
    uint8_t reserved;
    uint8_t arrangement;  // kRowMajor or kBlocked
    int16_t depth;        // smaller is nearer
    uint16_t width;       // tiles
    uint16_t height;
    uint32_t firstBlock;  // blocked layers: first entry in the block table
    uint32_t firstTile;   // first tile in the tile array
};
static_assert(sizeof(MapLayerInfo) == 20, "a layer record is 20 bytes in the file");
static_assert(offsetof(MapLayerInfo, depth) == 6 && offsetof(MapLayerInfo, firstTile) == 16,
              "layer record fields at their file offsets");

struct XCompressedMapData : MapLayerInfo {
    MapTile* tiles = nullptr;  // the layer's first tile; not owned
};

// Row-major layer: tile (x, y) at tiles[y * width + x].
struct XOrigArrangeMapData : XCompressedMapData {
    // Copies count tiles of row y from column x, cut at the row's end.
    void getData(void* out, unsigned x, unsigned y, unsigned count) const;
};

// Blocked layer: the block-table entry of tile (x, y) is
// blocks[(y * width + x) / 16].
struct XStandardArrangeCompressData : XCompressedMapData {
    // Tile (x, y); the shared empty tile outside the layer or in an empty
    // block.
    const MapTile* getData(unsigned x, unsigned y) const;
    // The 16 tiles of the block holding tile number index (row-major over
    // the width), or null for an empty block or one outside the layer.
    const MapTile* getDataBlock(int index) const;
    // count blocks of row y from column x, 16 tiles each; empty blocks and
    // blocks outside the layer as empty tiles.
    void getDataBlock(MapTile* out, unsigned x, unsigned y, unsigned count) const;

    uint16_t* blocks = nullptr;  // the layer's first block-table entry; not owned
};

// A texture animation record as the file holds it.
struct TextureAnimation {
    uint32_t slot;
    uint32_t flags;  // low byte: 0x02 scroll u, 0x04 scroll v, 0x08 frames
    uint32_t frames;
    float scrollRate;     // texture sizes per second
    float frameDuration;  // seconds
};
static_assert(sizeof(TextureAnimation) == 20, "an animation record is 20 bytes in the file");

// The 24-byte file header.
struct MapFileHeader {
    uint32_t word0;
    uint32_t fileSize;
    uint32_t bodySizePlus28;
    uint32_t blockCount;
    uint32_t tileCount;
    uint8_t layerCount;
    uint8_t unused[3];
};
static_assert(sizeof(MapFileHeader) == 24, "the header is 24 bytes in the file");

class XCompressedMap {
public:
    XCompressedMap();
    virtual ~XCompressedMap();
    XCompressedMap(const XCompressedMap&) = delete;
    XCompressedMap& operator=(const XCompressedMap&) = delete;

    // Reads a ".wmp" file; on any failure the map is left cleared (no layer
    // records) with a trace.
    void load(const char* path);
    void clear();
    void save(const char*) {}

    XCompressedMapData* getLayer(unsigned n) const { return n < kMaxLayers ? layers[n] : nullptr; }

    XCompressedMapData* layers[kMaxLayers];
    MapFileHeader header;
    uint16_t* blockTable;
    unsigned blockCount;
    MapTile* tileArray;
    unsigned tileCount;
    TextureAnimation* animations;
    unsigned animationCount;

private:
    bool fail(const char* path, const char* why);
    bool loadBody(const char* path, const uint8_t* body, size_t size);
};

}  // namespace CompressedMap
