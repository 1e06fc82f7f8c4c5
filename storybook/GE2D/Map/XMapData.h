// One layer of a tile map as a render-able: its view rectangle with parallax,
// automatic scroll and wrap, the z pass that marks opaque tiles in the depth
// grid, and the drawing of its visible tiles. Layer 0 (the background) is
// stored row-major and also runs the texture animations of the map.
#pragma once

#include <cstdint>
#include <vector>

#include "GE2D/BaseObject/IRenderAble.h"
#include "GE2D/Map/XMap.h"

class Render2D;

class XMapData : public IRenderAble, public IUpdateAble {
public:
    typedef tMath::tVector<float, 2> Vec2;

    explicit XMapData(XMap* owner);
    virtual ~XMapData();
    XMapData(const XMapData&) = delete;
    XMapData& operator=(const XMapData&) = delete;

    void render() override;
    void renderZPass() override;
    RenderParams getRenderParams() override;
    void update(float dt) override;
    // Binds the owner's layer record n when it has this class's arrangement;
    // the result tells whether a record is bound.
    virtual bool bindMapData(MapLayer n);

    // Moves the rectangle; along an axis that repeats, by the move less whole
    // spans of the content, so that any finite move keeps it finite. A move
    // that would take it to infinity is not made.
    void moveBy(double dx, double dy);
    // Brings the rectangle back over the content along the axes that repeat,
    // in the direction the layer scrolls.
    void wrapFrustum();
    // The bound record, null when none.
    virtual const CompressedMap::XCompressedMapData* record() const { return data; }

    int layer;
    XMap* owner;
    tMath::tAABB<float, 2> frustum;
    tMath::tAABB<float, 2> contentBounds;
    unsigned firstCol;
    unsigned firstRow;
    unsigned lastCol;
    unsigned lastRow;
    Vec2 speed;
    Vec2 autoScroll;
    bool parallaxOn;
    bool wrapX;
    bool wrapY;
    CompressedMap::XStandardArrangeCompressData* data;
    // How often the list of visible tiles was built: only when the tile
    // range in view or the map's textures changed.
    unsigned tileListBuilds = 0;
    // How often the screen places of every tile in the list were worked out:
    // only for a new tile list or when the columns and rows did not all move
    // alike; other frames move the places worked out before.
    unsigned tilePlacements = 0;
    // How often the depth-grid cells under the tiles' centres were worked
    // out: with the places, and when the tiles moved into other cells or the
    // grid changed its size.
    unsigned centrePlacements = 0;

protected:
    // The owner's record n when it has that arrangement, else null.
    CompressedMap::XCompressedMapData* ownerRecord(MapLayer n, uint8_t arrangement) const;
    void bindRecord(MapLayer n, const CompressedMap::XCompressedMapData& record);
    // Tile (column, row) of the bound record, null outside it.
    virtual const CompressedMap::MapTile* tileAt(unsigned column, unsigned row) const;

public:
    // A column's (row's) screen edges in 16.16 and its depth-grid cell.
    struct Edge {
        int32_t near, far;
        int64_t cell;
    };

private:
    enum : uint8_t { kCoordsKnown, kCoordsUnknown, kNotDrawable, kNoTexture };
    // A tile in view with a texture slot, at its map position; what its
    // quad needs is kept with it while the tile range and the textures stay.
    struct VisibleTile {
        uint16_t column, row;  // from the first of the range
        GLTexture* texture;
        uint8_t slot, cell, flags;
        // kCoordsKnown, kCoordsUnknown (its texture not resident yet),
        // kNotDrawable or kNoTexture
        uint8_t coordsState;
        int32_t coords[8];  // 16.16 texture coordinates of the four corners
    };
    // The tiles in view, built again only when the tile range or the map's
    // textures changed, and where the range's columns and rows are on the
    // screen now; false when nothing of the layer can be drawn.
    bool refreshVisibleTiles();
    // Works out a tile's texture coordinates, fetching its texture first;
    // false when the tile cannot be drawn.
    static bool knowCoords(VisibleTile& tile);
    // Gives the tile those texture coordinates; null: it cannot be drawn.
    static void setCoords(VisibleTile& tile, const int32_t* corners);

    // Whether the edges took whole pixels, exact in integers.
    static bool placeEdges(std::vector<Edge>& edges, int64_t first, int64_t last, float origin);
    // Brings the tiles' places and centre cells up to the edges of this
    // frame; the amount (16.16) the places are to be moved by when drawn.
    void placeTiles(int32_t moveBy[2]);
    // Works out the coordinates of the tiles whose texture was not resident
    // when the list was built and that are not hidden now, fetching their
    // textures; true when a tile became drawable.
    bool knowPendingCoords();
    // Hands the batch every drawable tile that is not hidden, in list
    // order, its place moved by moveBy.
    void drawTiles(Render2D& batch, const int32_t moveBy[2]);
    // Whether every column (axis 0) or row (1) kept the cell its tiles'
    // centres were worked out in.
    bool sameCells(int axis) const;

    struct TileRange {
        const CompressedMap::XCompressedMapData* record;
        int64_t c0, c1, r0, r1;
        bool repeatColumns, repeatRows;
        unsigned textureState;
        bool operator==(const TileRange& o) const;
    };
    std::vector<VisibleTile> visibleTiles;
    // The tiles of the list whose coordinates are not known.
    unsigned pendingTiles = 0;
    // The drawable tiles of the list, in its order, where they were placed:
    // each tile's quad (16.16 corners, then texture coordinates), its
    // column and row, and the depth-grid cell under its centre (an index
    // into hiddenNow, its last byte where it is never hidden); and the runs
    // of tiles of one texture.
    struct Run {
        GLTexture* texture;
        uint8_t slot;
        uint32_t begin, end;
    };
    struct Drawn {
        size_t count = 0;
        std::vector<int32_t> positions, coords;
        std::vector<uint32_t> centres;
        std::vector<uint16_t> columns, rows;
        std::vector<Run> runs;
    };
    Drawn drawn;
    // Where each row of the range starts in visibleTiles, and one past the
    // last tile.
    std::vector<uint32_t> rowStarts;
    // The list before, while the next is built from it.
    std::vector<VisibleTile> previousTiles;
    std::vector<uint32_t> previousRowStarts;
    // The tiles of the list that mark the depth grid, in list order.
    std::vector<uint32_t> opaqueTiles;
    TileRange builtFor = {};
    std::vector<Edge> columnEdges, rowEdges;
    float edgesOrigin[2] = {0, 0};
    bool edgesExact[2] = {false, false};
    unsigned listVersion = 0;
    // What the tiles' places and centres were worked out for.
    struct PlacedFor {
        unsigned version = 0;
        std::vector<Edge> columns, rows;
        float origin[2] = {0, 0};
        bool exact[2] = {false, false};
        // The centres: the cells of the columns and rows and the grid's size
        // they index, 0 when there was no grid.
        std::vector<int64_t> cells[2];
        int64_t gridColumns = 0, gridRows = 0;
    };
    PlacedFor placedFor;
    // The cells under something nearer than the layer, and those that hide
    // a tile centred on them.
    std::vector<uint8_t> nearerNow, hiddenNow;
    // The grid's size hiddenNow was marked for, 0 without a grid.
    int64_t hiddenColumns = 0, hiddenRows = 0;
    // The depth grid's count and the depth hiddenNow was marked for; count 0
    // is never settled.
    unsigned nearerEpoch = 0;
    float nearerDepth = 0;
    std::vector<int64_t> centreColumns, centreRows;
};

class XBackgroundMapData : public XMapData {
public:
    explicit XBackgroundMapData(XMap* owner);

    void renderZPass() override {}
    void update(float dt) override;
    bool bindMapData(MapLayer n) override;
    const CompressedMap::XCompressedMapData* record() const override { return origData; }

    CompressedMap::XOrigArrangeMapData* origData;

protected:
    const CompressedMap::MapTile* tileAt(unsigned column, unsigned row) const override;
};

// Appends one 16 x 16 tile at screen (x, y) to the open 2D batch with the
// texture coordinates given (0 to 1), selecting texture with the scroll of
// the slot that names it.
void appendMapTileQuad(GLTexture* texture, const GLTextureEx& slot, float x, float y, float uLeft, float vTop,
                       float uRight, float vBottom);
// The texture a tile of that slot shows now (its current frame's), null
// when the slot or the frame is not in the array or has no texture.
GLTexture* mapSlotTexture(const std::vector<GLTextureEx>& slots, unsigned slot);
// Whether a tile texture side is a power of two from 16 to 256.
bool isMapTextureSide(unsigned side);
