// The editing form of a map layer and the two compressors that turn it into
// a layer record with its tiles (and block-table entries) and back.
#pragma once

#include "GE2D/Map/XCompressedMap.h"

namespace CompressedMap {

// A layer while it is edited: the 20 record bytes and a fixed grid of tiles,
// tile (x, y) at tiles[y * kLayerColumns + x].
struct Layer {
    static const unsigned kLayerColumns = 1600;
    static const unsigned kLayerRows = 256;

    MapLayerInfo info;
    MapTile tiles[kLayerColumns * kLayerRows];

    MapTile& at(unsigned x, unsigned y) { return tiles[size_t(y) * kLayerColumns + x]; }
    const MapTile& at(unsigned x, unsigned y) const { return tiles[size_t(y) * kLayerColumns + x]; }
};

class XMapCompresser {
public:
    virtual ~XMapCompresser() = default;
    // Writes the layer's record to out and its tiles to tileOut (and its
    // block-table entries to blockTable), counting what it wrote; returns
    // the tile count, 0 for a null record or a layer larger than the grid.
    // The blocked compressor takes an XStandardArrangeCompressData record.
    virtual int compress(XCompressedMapData* out, const Layer& in, unsigned short* blockTable, MapTile* tileOut,
                         int& blockCount, int& tileCount) = 0;
    virtual void unCompress(XCompressedMapData* in, Layer& out) = 0;
};

class XOrigArrangeMapCompresser : public XMapCompresser {
public:
    int compress(XCompressedMapData* out, const Layer& in, unsigned short* blockTable, MapTile* tileOut,
                 int& blockCount, int& tileCount) override;
    void unCompress(XCompressedMapData* in, Layer& out) override;
};

class XStandardArrangeMapCompresser : public XMapCompresser {
public:
    int compress(XCompressedMapData* out, const Layer& in, unsigned short* blockTable, MapTile* tileOut,
                 int& blockCount, int& tileCount) override;
    void unCompress(XCompressedMapData* in, Layer& out) override;
};

}  // namespace CompressedMap
