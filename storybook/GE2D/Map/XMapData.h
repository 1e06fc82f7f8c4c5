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

protected:
    // The owner's record n when it has that arrangement, else null.
    CompressedMap::XCompressedMapData* ownerRecord(MapLayer n, uint8_t arrangement) const;
    void bindRecord(MapLayer n, const CompressedMap::XCompressedMapData& record);
    // Tile (column, row) of the bound record, null outside it.
    virtual const CompressedMap::MapTile* tileAt(unsigned column, unsigned row) const;
    // Visits the visible tiles that have a texture slot, with their screen
    // positions.
    template <class Visit>
    void forVisibleTiles(Visit visit) const;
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
