/*
 * Converts a layer between the fixed editing grid and two stored forms: plain rows back to back,
 * or runs of kBlockTiles tiles found through a table, where empty runs store no tiles. The record
 * keeps pointers to the caller's buffers, which must be large enough and outlive it.
 */
#include "GE2D/Map/XMapCompresser.h"

#include <cstring>

#include "GEBase/trace.h"

namespace CompressedMap {

namespace {

bool fitsGrid(unsigned width, unsigned height)
{
    if (width <= Layer::kLayerColumns && height <= Layer::kLayerRows)
        return true;
    trace(__FILE__, __LINE__, false, false, false, "Map layer of %u x %u tiles larger than the editing grid", width,
          height);
    return false;
}

// A width of kBlockTiles + 1 becomes 2 * kBlockTiles; multiples, and 0, stay as they are.
unsigned roundedWidth(unsigned width) { return (width + kBlockTiles - 1) / kBlockTiles * kBlockTiles; }

}  // namespace

int XOrigArrangeMapCompresser::compress(XCompressedMapData* out, const Layer& in, unsigned short*, MapTile* tileOut,
                                        int& blockCount, int& tileCount)
{
    if (!out || !fitsGrid(in.info.width, in.info.height))
        return 0;
    static_cast<MapLayerInfo&>(*out) = in.info;
    out->arrangement = kRowMajor;
    blockCount = 0;
    tileCount = int(in.info.width) * in.info.height;
    out->tiles = tileOut;
    // Copied row by row because grid rows lie kLayerColumns apart, stored rows only width apart.
    for (unsigned y = 0; y < in.info.height; ++y)
        std::memcpy(tileOut + size_t(y) * in.info.width, &in.at(0, y), in.info.width * sizeof(MapTile));
    return tileCount;
}

void XOrigArrangeMapCompresser::unCompress(XCompressedMapData* in, Layer& out)
{
    if (!in || !fitsGrid(in->width, in->height))
        return;
    // Tiles outside the record's size keep what the grid held before.
    out.info = *in;
    for (unsigned y = 0; y < in->height; ++y)
        std::memcpy(&out.at(0, y), in->tiles + size_t(y) * in->width, in->width * sizeof(MapTile));
}

int XStandardArrangeMapCompresser::compress(XCompressedMapData* out, const Layer& in, unsigned short* blockTable,
                                            MapTile* tileOut, int& blockCount, int& tileCount)
{
    const unsigned width = in.info.width;
    // Tests the rounded width, because unCompress writes whole blocks into the grid.
    if (!out || !fitsGrid(roundedWidth(width), in.info.height))
        return 0;
    static_cast<MapLayerInfo&>(*out) = in.info;
    out->tiles = tileOut;
    static_cast<XStandardArrangeCompressData*>(out)->blocks = blockTable;
    out->arrangement = kBlocked;
    // Must follow the info copy, which brought the unrounded width. A layer read back therefore
    // has the rounded width.
    out->width = uint16_t(roundedWidth(width));
    blockCount = 0;
    tileCount = 0;
    for (unsigned y = 0; y < in.info.height; ++y) {
        for (unsigned x = 0; x < out->width; x += kBlockTiles) {
            bool present = false;
            for (unsigned t = 0; t < kBlockTiles && x + t < width; ++t)
                present = present || !in.at(x + t, y).empty();
            if (!present) {
                blockTable[blockCount++] = kEmptyBlock;
                continue;
            }
            // Entries count stored blocks, not tiles: filled, empty, filled gives 0, kEmptyBlock,
            // 1.
            blockTable[blockCount++] = uint16_t(tileCount / int(kBlockTiles));
            // Columns past the layer's real width are padded with empty tiles.
            for (unsigned t = 0; t < kBlockTiles; ++t)
                tileOut[tileCount + int(t)] = x + t < width ? in.at(x + t, y) : kEmptyTile;
            tileCount += int(kBlockTiles);
        }
    }
    // An entirely empty layer also returns 0, so 0 alone does not mean failure.
    return tileCount;
}

void XStandardArrangeMapCompresser::unCompress(XCompressedMapData* in, Layer& out)
{
    if (!in || !fitsGrid(roundedWidth(in->width), in->height))
        return;
    const uint16_t* blocks = static_cast<XStandardArrangeCompressData*>(in)->blocks;
    out.info = *in;
    // Runs on across rows, since the table has no row starts.
    size_t entry = 0;
    for (unsigned y = 0; y < in->height; ++y) {
        for (unsigned x = 0; x < in->width; x += kBlockTiles, ++entry) {
            const uint16_t block = blocks[entry];
            for (unsigned t = 0; t < kBlockTiles; ++t)
                out.at(x + t, y) = block == kEmptyBlock ? kEmptyTile : in->tiles[size_t(block) * kBlockTiles + t];
        }
    }
}

}  // namespace CompressedMap
