// One layer of a tile map as a render-able: its view rectangle with parallax,
// automatic scroll and wrap, the z pass that marks opaque tiles in the depth
// grid, and the drawing of its visible tiles. Layer 0 (the background) is
// stored row-major and also runs the texture animations of the map.
#pragma once

#include <cstdint>
#include <vector>

#include "GE2D/BaseObject/IRenderAble.h"
#include "GE2D/Map/XMap.h"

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

    // Moves the rectangle and wraps it along the axes that repeat.
    void moveBy(float dx, float dy);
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
    // How often the layer's quads were built: only when the tile list, the
    // depth grid under the layer or the grid cells of its columns and rows
    // changed; other frames hand the batch the quads of the frame before,
    // moved with the layer.
    unsigned quadBuilds = 0;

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
    // A tile in view with a texture slot, at its map position; what its
    // quad needs is kept with it while the tile range and the textures stay.
    struct VisibleTile {
        uint16_t column, row;  // from the first of the range
        GLTexture* texture;
        uint8_t slot, cell, flags;
        // 0: texture coordinates not known yet, 1: known, 2: not drawable
        uint8_t coordsState;
        int32_t coords[8];  // 16.16 texture coordinates of the four corners
    };
    // The tiles in view, built again only when the tile range or the map's
    // textures changed, and where the range's columns and rows are on the
    // screen now; false when nothing of the layer can be drawn.
    bool refreshVisibleTiles();

    // Whether the edges took whole pixels, exact in integers.
    static bool placeEdges(std::vector<Edge>& edges, int64_t first, int64_t last, float origin);
    // A run of quads of one texture, from the tiles of one slot onwards.
    struct QuadRun {
        GLTexture* texture;
        uint8_t slot;
        unsigned quads;
    };
    // What the quads were built for.
    struct QuadsFor {
        unsigned version = 0;
        std::vector<Edge> columns, rows;
        float origin[2] = {0, 0};
        bool exact[2] = {false, false};
        float depth = 0;
        std::vector<uint8_t> nearer;
    };
    // Whether the quads built before still hold, moved with the layer when
    // it moved.
    bool keepQuads(float depth);
    // The amount every edge moved by from built to now, when each kept its
    // depth-grid cell and all moved alike; false otherwise.
    static bool movedAlike(const std::vector<Edge>& built, const std::vector<Edge>& now, int32_t& by);
    // The same for the columns (axis 0) or the rows (1) of the quads built.
    bool edgesMovedAlike(int axis, int32_t& by) const;
    void buildQuads(float depth);

    struct TileRange {
        const CompressedMap::XCompressedMapData* record;
        int64_t c0, c1, r0, r1;
        bool repeatColumns, repeatRows;
        unsigned textureState;
        bool operator==(const TileRange& o) const;
    };
    std::vector<VisibleTile> visibleTiles;
    // The tiles of the list that mark the depth grid, in list order.
    std::vector<uint32_t> opaqueTiles;
    TileRange builtFor = {};
    std::vector<Edge> columnEdges, rowEdges;
    float edgesOrigin[2] = {0, 0};
    bool edgesExact[2] = {false, false};
    unsigned listVersion = 0;
    std::vector<QuadRun> quadRuns;
    // The arrays keep the room of the largest build; the quads are the
    // first quadCount.
    std::vector<int32_t> quadPositions, quadCoords;
    size_t quadCount = 0;
    QuadsFor quadsFor;
    std::vector<uint8_t> nearerNow;
    // The depth grid's count and the depth nearerNow was marked for; count 0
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
