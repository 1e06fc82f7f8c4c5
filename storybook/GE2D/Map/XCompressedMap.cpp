/*
 * Loads a compressed tile map into memory and answers tile lookups on its layers. Loading clears
 * the map, checks the sizes in the header against the file, inflates the body, then copies the
 * tables out of it and builds one record per layer. The map owns the block table, tile array and
 * animations. The layer records only point into the first two, so a layer, and a tile pointer into
 * the array, is good only until the next clear or load. A failed check ends in a trace and a
 * cleared map.
 */
#include "GE2D/Map/XCompressedMap.h"

#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "GEBase/File.h"
#include "GEBase/trace.h"

namespace CompressedMap {

namespace {

// The header and the 4 unread bytes at the end, which both sizes count.
const uint32_t kFrame = 28;
// The most that deflate can shrink data by: a larger announced body cannot
// come out of the stream, so it is refused before it is allocated.
const uint64_t kMaxDeflateRatio = 1032;
// A map file, and the body it inflates to, are at most this large: 4 million
// tiles, over a thousand screens of 16 x 16 tiles on each of the 6 layers.
const size_t kMaxMapFileBytes = size_t(16) << 20;
const uint64_t kMaxMapBodyBytes = uint64_t(16) << 20;

// Reads count items of T from the body at *at; false when they do not fit.
template <class T>
bool take(const uint8_t* body, size_t size, size_t& at, T* out, uint64_t count)
{
    // The callers pass counts of at most 32 bits, so the 64-bit product cannot overflow. at never
    // passes size, so the subtraction below cannot wrap.
    const uint64_t bytes = count * sizeof(T);
    if (bytes > size - at)
        return false;
    if (bytes)
        std::memcpy(out, body + at, size_t(bytes));
    at += size_t(bytes);
    return true;
}

}  // namespace

void XOrigArrangeMapData::getData(void* out, unsigned x, unsigned y, unsigned count) const
{
    if (!out || !tiles || y >= height || x >= width)
        return;
    // x is below width here, so the subtraction cannot wrap, as x + count could. With width 40, x
    // 30 and count 16, 10 tiles are copied and the rest of out stays as it was.
    if (count > width - x)
        count = width - x;
    std::memcpy(out, tiles + size_t(y) * width + x, count * sizeof(MapTile));
}

const MapTile* XStandardArrangeCompressData::getData(unsigned x, unsigned y) const
{
    if (x >= width || y >= height || !blocks || !tiles)
        return &kEmptyTile;
    // With width 32, tile (18, 2) is number 82: entry 5, tile 2 of that block. Using x alone for
    // the place in the block relies on the width being a multiple of 16, which loadBody enforces.
    const uint16_t block = blocks[(size_t(y) * width + x) / kBlockTiles];
    if (block == kEmptyBlock)
        return &kEmptyTile;
    return tiles + size_t(block) * kBlockTiles + x % kBlockTiles;
}

const MapTile* XStandardArrangeCompressData::getDataBlock(int index) const
{
    if (index < 0 || !blocks || !tiles || size_t(index) >= size_t(width) * height)
        return nullptr;
    // An index inside a block gives the block's first tile, not its own: 82 leads to entry 5,
    // tiles 80 to 95.
    const uint16_t block = blocks[size_t(index) / kBlockTiles];
    return block == kEmptyBlock ? nullptr : tiles + size_t(block) * kBlockTiles;
}

// out needs room for count * 16 tiles. An x inside a block is taken back to the block's start, so
// x 18 yields columns 16 to 31.
void XStandardArrangeCompressData::getDataBlock(MapTile* out, unsigned x, unsigned y, unsigned count) const
{
    if (!out)
        return;
    for (unsigned i = 0; i < count; ++i, x += kBlockTiles, out += kBlockTiles) {
        const MapTile* block = nullptr;
        // Without the test on x, a column past the row's end would number a tile of the next row:
        // with width 32, (32, 0) is the same number as (0, 1).
        if (x < width && y < height)
            block = getDataBlock(int(size_t(y) * width + x));
        for (unsigned t = 0; t < kBlockTiles; ++t)
            out[t] = block ? block[t] : kEmptyTile;
    }
}

// The pointers must start null, because load begins with clear, which deletes them.
XCompressedMap::XCompressedMap()
    : layers(), header(), blockTable(nullptr), blockCount(0), tileArray(nullptr), tileCount(0), animations(nullptr),
      animationCount(0)
{
}

XCompressedMap::~XCompressedMap() { clear(); }

void XCompressedMap::clear()
{
    for (XCompressedMapData*& layer : layers) {
        // The records are plain data: each is deleted as the type it was
        // made as.
        if (layer && layer->arrangement == kBlocked)
            delete static_cast<XStandardArrangeCompressData*>(layer);
        else if (layer)
            delete static_cast<XOrigArrangeMapData*>(layer);
        // Nulling what was deleted lets clear run repeatedly: load, fail and the destructor all
        // call it.
        layer = nullptr;
    }
    std::memset(&header, 0, sizeof header);
    delete[] blockTable;
    blockTable = nullptr;
    blockCount = 0;
    delete[] tileArray;
    tileArray = nullptr;
    tileCount = 0;
    delete[] animations;
    animations = nullptr;
    animationCount = 0;
}

// Frees whatever a partial load had already stored, and returns false so that loadBody can report
// and leave in one statement.
bool XCompressedMap::fail(const char* path, const char* why)
{
    trace(__FILE__, __LINE__, false, false, false, "Map file %s: %s", path ? path : "(null)", why);
    clear();
    return false;
}

void XCompressedMap::load(const char* path)
{
    clear();
    // Refused before it is read when it is larger than a map can be; a
    // missing file or one that is not a regular file likewise.
    std::string file;
    if (!path || !File::readWholeFile(path, &file, kMaxMapFileBytes)) {
        fail(path, "cannot be read");
        return;
    }
    const size_t length = file.size();
    if (length < kFrame) {
        fail(path, "too short");
        return;
    }
    std::memcpy(&header, file.data(), sizeof header);
    if (header.fileSize != uint64_t(length)) {
        fail(path, "the size field differs from the file's length");
        return;
    }
    // A smaller value would wrap the unsigned subtraction of bodySize below.
    if (header.bodySizePlus28 < kFrame) {
        fail(path, "body size out of range");
        return;
    }
    // Drops the header and the 4 bytes at the end: a file of 1028 bytes holds 1000 packed ones.
    const size_t packedSize = length - kFrame;
    const uint64_t bodySize = header.bodySizePlus28 - kFrame;
    if (bodySize > kMaxMapBodyBytes) {
        fail(path, "its body is larger than a map holds (16 MiB)");
        return;
    }
    if (bodySize > packedSize * kMaxDeflateRatio + 64) {
        fail(path, "body size larger than the stream can hold");
        return;
    }
    std::vector<uint8_t> body(size_t(bodySize) + 1);
    uLongf inflated = uLongf(bodySize);
    const Bytef* packed = reinterpret_cast<const Bytef*>(file.data()) + sizeof header;
    // inflated goes in as the room in the buffer and comes back as the bytes written. A longer
    // stream is an error here, but a shorter one succeeds, hence the comparison that follows.
    if (uncompress(body.data(), &inflated, packed, uLong(packedSize)) != Z_OK) {
        fail(path, "the body does not inflate");
        return;
    }
    if (inflated != bodySize) {
        fail(path, "the body inflates short");
        return;
    }
    // Swapping with a temporary releases the file's memory before loadBody allocates the tables.
    std::string().swap(file);
    loadBody(path, body.data(), size_t(bodySize));
}

bool XCompressedMap::loadBody(const char* path, const uint8_t* body, size_t size)
{
    // Must come before the records are read, as the array on the stack holds only 6.
    if (header.layerCount > kMaxLayers)
        return fail(path, "more than 6 layers");
    size_t at = 0;
    MapLayerInfo records[kMaxLayers];
    if (!take(body, size, at, records, header.layerCount))
        return fail(path, "layer records past the body");

    blockCount = header.blockCount;
    tileCount = header.tileCount;
    // Each count is checked before its array is allocated, so an oversized one costs no memory and
    // the take that follows cannot fail.
    if (uint64_t(blockCount) * sizeof(uint16_t) > size - at)
        return fail(path, "block table past the body");
    blockTable = new uint16_t[blockCount ? blockCount : 1];
    take(body, size, at, blockTable, blockCount);
    if (uint64_t(tileCount) * sizeof(MapTile) > size - at)
        return fail(path, "tile array past the body");
    tileArray = new MapTile[tileCount ? tileCount : 1];
    take(body, size, at, tileArray, tileCount);
    uint32_t count = 0;
    if (!take(body, size, at, &count, 1))
        return fail(path, "animation count past the body");
    if (uint64_t(count) * sizeof(TextureAnimation) > size - at)
        return fail(path, "animation records past the body");
    animationCount = count;
    animations = new TextureAnimation[count ? count : 1];
    take(body, size, at, animations, count);

    // A layer is allocated only after its checks and stored at the end of its turn, so on failure
    // clear finds every layer made so far.
    for (unsigned i = 0; i < header.layerCount; ++i) {
        const MapLayerInfo& record = records[i];
        const uint64_t area = uint64_t(record.width) * record.height;
        XCompressedMapData* layer = nullptr;
        if (record.arrangement == kRowMajor) {
            // The sum is 64-bit, so a large firstTile cannot wrap past the test. A 40 x 30 layer
            // from tile 500 needs a tileCount of at least 1700.
            if (uint64_t(record.firstTile) + area > tileCount)
                return fail(path, "row-major layer tiles past the tile array");
            layer = new XOrigArrangeMapData;
        } else if (record.arrangement == kBlocked) {
            if (record.width % kBlockTiles)
                return fail(path, "blocked layer width not a multiple of 16");
            const uint64_t entries = area / kBlockTiles;
            if (uint64_t(record.firstBlock) + entries > blockCount)
                return fail(path, "blocked layer entries past the block table");
            for (uint64_t e = 0; e < entries; ++e) {
                const uint16_t block = blockTable[record.firstBlock + e];
                // Block numbers count from the layer's firstTile: with firstTile 100, block 2
                // covers tiles 132 to 147 and needs a tileCount of 148. Empty entries name no
                // tiles and are skipped.
                if (block != kEmptyBlock
                    && uint64_t(record.firstTile) + (uint64_t(block) + 1) * kBlockTiles > tileCount)
                    return fail(path, "block past the tile array");
            }
            auto* blocked = new XStandardArrangeCompressData;
            blocked->blocks = blockTable + record.firstBlock;
            layer = blocked;
        } else {
            return fail(path, "unknown layer arrangement");
        }
        // Assigns only the record part, so the blocks pointer set above survives. It also sets the
        // arrangement by which clear picks the type to delete.
        static_cast<MapLayerInfo&>(*layer) = record;
        layer->tiles = tileArray + record.firstTile;
        layers[i] = layer;
    }
    return true;
}

}  // namespace CompressedMap
