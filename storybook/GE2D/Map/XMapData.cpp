#include "GE2D/Map/XMapData.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "GE2D/BaseObject/XRenderAbleController.h"
#include "GERender/GLPort.h"
#include "GERender/GLTexture.h"
#include "GERender/RHI.h"
#include "GERender/Render2D.h"

using CompressedMap::MapTile;

namespace {

const int kTile = 16;
const unsigned kNoTile = 0xFFFFFFFFu;
const unsigned kMaxSlot = 100;
// A layer rectangle is the size of the screen; a larger one is drawn only
// this far, so that a wild rectangle cannot stall the frame.
const int64_t kMaxVisibleTiles = 1024;
// Rectangles beyond this are not drawn (their tile numbers would not fit).
const float kMaxCoordinate = 1.0e8f;

struct CellEntry {
    int32_t uLeft, vTop, uRight, vBottom;  // 1/4096 of the texture
};

int roundBySign(double v) { return int(v < 0 ? v - 0.5 : v + 0.5); }

// For a power of two only, as isMapTextureSide checks first.
int log2Of(unsigned side) { return __builtin_ctz(side); }

// The cell tables of every texture size, by log2(H) * 10 + log2(W).
const std::vector<CellEntry>* cellTable(unsigned width, unsigned height)
{
    static const std::vector<std::vector<CellEntry>> tables = [] {
        std::vector<std::vector<CellEntry>> all(100);
        for (unsigned h = 16; h <= 256; h *= 2) {
            for (unsigned w = 16; w <= 256; w *= 2) {
                std::vector<CellEntry>& table = all[size_t(log2Of(h) * 10 + log2Of(w))];
                for (unsigned row = 0; row < h / 16; ++row) {
                    for (unsigned column = 0; column < w / 16; ++column) {
                        CellEntry e;
                        e.uLeft = roundBySign(4096.0 * 16 * column / w);
                        e.vTop = roundBySign(4096.0 * 16 * row / h);
                        e.uRight = e.uLeft + roundBySign(4096.0 * 16 / w);
                        e.vBottom = e.vTop + roundBySign(4096.0 * 16 / h);
                        table.push_back(e);
                    }
                }
            }
        }
        return all;
    }();
    if (!isMapTextureSide(width) || !isMapTextureSide(height))
        return nullptr;
    return &tables[size_t(log2Of(height) * 10 + log2Of(width))];
}

// The column (or row) read for tile c of a repeating layer whose tiles run
// from first to first + span: one period left of first continues at the
// far end, one period right at the near end.
int64_t wrapIndex(int64_t c, int64_t first, int64_t span)
{
    int64_t t = c - first;
    if (t < 0)
        t = (t % span + span) % span;
    else if (t > span)
        t = (t - 1) % span + 1;
    return first + t;
}

// Moves [low, high] by whole spans so that it lies back over the content,
// in the direction the layer scrolls.
void wrapAxis(float& low, float& high, float contentLow, float contentHigh, float scroll)
{
    const float span = contentHigh - contentLow;
    const float size = high - low;
    if (!(span > 0) || !std::isfinite(low) || !std::isfinite(high))
        return;
    if (scroll > 0) {
        if (low > contentHigh)
            low -= span * std::ceil((low - contentHigh) / span);
        while (low > contentHigh)
            low -= span;
        high = low + size;
    } else if (scroll < 0) {
        if (high < contentLow)
            high += span * std::ceil((contentLow - high) / span);
        while (high < contentLow)
            high += span;
        low = high - size;
    }
}

// The depth grid cell (i, j) of the screen, stored with a border of one
// cell; null outside the grid.
float* depthCell(int64_t i, int64_t j)
{
    if (!GDepthBuf.cells || i < 0 || j < 0 || i + 1 >= GDepthBuf.columns || j + 1 >= GDepthBuf.rows)
        return nullptr;
    return &GDepthBuf.cells[j + 1][i + 1];
}

// floor((screen + 8) / 16) for the coordinates a drawn layer has (below
// 1e8 in size), without a call into the maths library.
int64_t cellOf(float screen)
{
    const float v = (screen + 8.0f) / kTile;
    const int64_t t = int64_t(v);
    return float(t) > v ? t - 1 : t;
}

// The cells of the depth grid (with its border) that lie under something
// nearer than depth, one byte a cell: all that decides which tiles of a
// layer at that depth are hidden.
void markNearer(float depth, std::vector<uint8_t>& nearer)
{
    if (!GDepthBuf.cells || GDepthBuf.columns <= 0 || GDepthBuf.rows <= 0) {
        nearer.clear();
        return;
    }
    // Every byte is written below: the same size keeps the array as it is,
    // without filling it first.
    const size_t columns = size_t(GDepthBuf.columns);
    nearer.resize(columns * size_t(GDepthBuf.rows));
    for (size_t r = 0; r < size_t(GDepthBuf.rows); ++r) {
        const float* row = GDepthBuf.cells[r];
        uint8_t* out = &nearer[r * columns];
        for (size_t c = 0; c < columns; ++c)
            out[c] = row[c] < depth;
    }
}

// Where each column's (row's) centre cell sits in the marked grid, for a
// grid of `cells` columns (rows) a line apart by `stride`; -1 when the cell
// or a neighbour is outside the grid, where a tile is never hidden.
void centreCells(const std::vector<XMapData::Edge>& edges, int64_t cells, int64_t stride,
                 std::vector<int64_t>& out)
{
    out.resize(edges.size());
    for (size_t n = 0; n < edges.size(); ++n) {
        const int64_t i = edges[n].cell;
        out[n] = i >= 1 && i + 2 < cells ? (i + 1) * stride : -1;
    }
}

}  // namespace

GLTexture* mapSlotTexture(const std::vector<GLTextureEx>& slots, unsigned slot)
{
    if (slot == 0 || slot >= slots.size() || slot > kMaxSlot || !slots[slot].texture)
        return nullptr;
    const int frame = slots[slot].currentFrame;
    if (frame < 0 || size_t(frame) >= slots.size())
        return nullptr;
    return slots[size_t(frame)].texture;
}

bool isMapTextureSide(unsigned side) { return side >= 16 && side <= 256 && (side & (side - 1)) == 0; }

void appendMapTileQuad(GLTexture* texture, const GLTextureEx& slot, float x, float y, float uLeft, float vTop,
                       float uRight, float vBottom)
{
    Render2D& batch = Render2D::instance();
    batch.swapTexture(texture, slot.animFlags, slot.scrollOffset);
    batch.vertex2(x, y);
    batch.tex2(uLeft, vTop);
    batch.vertex2(x + kTile, y);
    batch.tex2(uRight, vTop);
    batch.vertex2(x + kTile, y + kTile);
    batch.tex2(uRight, vBottom);
    batch.vertex2(x, y + kTile);
    batch.tex2(uLeft, vBottom);
}

XMapData::XMapData(XMap* owner_)
    : layer(0), owner(owner_), frustum(Vec2(0, 0), Vec2(0, 0)), contentBounds(Vec2(0, 0), Vec2(0, 0)),
      firstCol(kNoTile), firstRow(kNoTile), lastCol(0), lastRow(0), speed(1, 1), autoScroll(0, 0), parallaxOn(false),
      wrapX(false), wrapY(false), data(nullptr)
{
}

XMapData::~XMapData() {}

const MapTile* XMapData::tileAt(unsigned column, unsigned row) const
{
    return data ? data->getData(column, row) : nullptr;
}

CompressedMap::XCompressedMapData* XMapData::ownerRecord(MapLayer n, uint8_t arrangement) const
{
    CompressedMap::XCompressedMapData* found = owner ? owner->map.getLayer(unsigned(n)) : nullptr;
    return found && found->arrangement == arrangement ? found : nullptr;
}

bool XMapData::bindMapData(MapLayer n)
{
    CompressedMap::XCompressedMapData* found = ownerRecord(n, CompressedMap::kBlocked);
    if (!found)
        return false;
    data = static_cast<CompressedMap::XStandardArrangeCompressData*>(found);
    bindRecord(n, *found);
    return true;
}

void XMapData::bindRecord(MapLayer n, const CompressedMap::XCompressedMapData& record)
{
    layer = n;
    speed = Vec2(record.parallaxX / 100.0f, record.parallaxY / 100.0f);
    autoScroll = Vec2(record.scrollX, record.scrollY);
    parallaxOn = !(record.parallaxX == 100 && record.parallaxY == 100);
    firstCol = firstRow = kNoTile;
    lastCol = lastRow = 0;
    for (unsigned row = 0; row < record.height; ++row) {
        for (unsigned column = 0; column < record.width; ++column) {
            const MapTile* tile = tileAt(column, row);
            if (!tile || tile->slot == 0)
                continue;
            firstCol = std::min(firstCol, column);
            lastCol = std::max(lastCol, column);
            firstRow = std::min(firstRow, row);
            lastRow = std::max(lastRow, row);
        }
    }
    contentBounds.min = Vec2(float(firstCol) * kTile, float(firstRow) * kTile);
    contentBounds.max = Vec2(float(lastCol) * kTile, float(lastRow) * kTile);
}

RenderParams XMapData::getRenderParams()
{
    RenderParams params;
    const CompressedMap::XCompressedMapData* bound = record();
    params.enabled = bound != nullptr;
    params.depth = bound ? float(bound->depth) : 0.0f;
    return params;
}

void XMapData::moveBy(float dx, float dy)
{
    frustum.min.x += dx;
    frustum.max.x += dx;
    frustum.min.y += dy;
    frustum.max.y += dy;
}

void XMapData::wrapFrustum()
{
    if (wrapX)
        wrapAxis(frustum.min.x, frustum.max.x, contentBounds.min.x, contentBounds.max.x, autoScroll.x);
    if (wrapY)
        wrapAxis(frustum.min.y, frustum.max.y, contentBounds.min.y, contentBounds.max.y, autoScroll.y);
}

void XMapData::update(float dt)
{
    if (!wrapX && !wrapY)
        return;
    moveBy(autoScroll.x * dt, autoScroll.y * dt);
    wrapFrustum();
}

bool XMapData::TileRange::operator==(const TileRange& o) const
{
    return record == o.record && c0 == o.c0 && c1 == o.c1 && r0 == o.r0 && r1 == o.r1 &&
           repeatColumns == o.repeatColumns && repeatRows == o.repeatRows && textureState == o.textureState;
}

bool XMapData::refreshVisibleTiles()
{
    const CompressedMap::XCompressedMapData* bound = record();
    if (!bound)
        return false;
    const float left = frustum.min.x, top = frustum.min.y, right = frustum.max.x, bottom = frustum.max.y;
    for (float v : {left, top, right, bottom})
        if (!(std::fabs(v) < kMaxCoordinate))
            return false;
    // A layer without tiles, or whose tiles lie in one column (row), does
    // not repeat.
    TileRange range;
    range.record = bound;
    range.repeatColumns = wrapX && firstCol != kNoTile && lastCol > firstCol;
    range.repeatRows = wrapY && firstRow != kNoTile && lastRow > firstRow;
    range.c0 = int64_t(std::floor(left / kTile));
    range.c1 = int64_t(std::floor(right / kTile));
    range.r0 = int64_t(std::floor(top / kTile));
    range.r1 = int64_t(std::floor(bottom / kTile));
    if (!range.repeatColumns) {
        range.c0 = std::max<int64_t>(range.c0, 0);
        range.c1 = std::min<int64_t>(range.c1, int64_t(bound->width) - 1);
    }
    if (!range.repeatRows) {
        range.r0 = std::max<int64_t>(range.r0, 0);
        range.r1 = std::min<int64_t>(range.r1, int64_t(bound->height) - 1);
    }
    range.c1 = std::min(range.c1, range.c0 + kMaxVisibleTiles);
    range.r1 = std::min(range.r1, range.r0 + kMaxVisibleTiles);
    range.textureState = owner ? owner->textureState : 0;
    // Where the columns and rows of the range are on the screen this frame:
    // a tile's edges and depth-grid cell come from its column and row.
    const float originX = std::floor(left), originY = std::floor(top);
    const bool sameRange = range == builtFor;
    if (!sameRange || !(originX == edgesOrigin[0]) || !(originY == edgesOrigin[1])) {
        edgesExact[0] = placeEdges(columnEdges, range.c0, range.c1, originX);
        edgesExact[1] = placeEdges(rowEdges, range.r0, range.r1, originY);
        edgesOrigin[0] = originX;
        edgesOrigin[1] = originY;
    }
    if (sameRange)
        return true;

    builtFor = range;
    ++tileListBuilds;
    ++listVersion;
    visibleTiles.clear();
    opaqueTiles.clear();
    for (int64_t r = range.r0; r <= range.r1; ++r) {
        const int64_t row = range.repeatRows ? wrapIndex(r, firstRow, int64_t(lastRow) - firstRow) : r;
        for (int64_t c = range.c0; c <= range.c1; ++c) {
            const int64_t column = range.repeatColumns ? wrapIndex(c, firstCol, int64_t(lastCol) - firstCol) : c;
            const MapTile* tile = tileAt(unsigned(column), unsigned(row));
            if (!tile || tile->slot == 0)
                continue;
            VisibleTile visible;
            visible.column = uint16_t(c - range.c0);
            visible.row = uint16_t(r - range.r0);
            visible.texture = owner ? mapSlotTexture(owner->slots, tile->slot) : nullptr;
            visible.slot = tile->slot;
            visible.cell = tile->cell;
            visible.flags = tile->flags;
            visible.coordsState = 0;
            if (tile->flags & MapTile::kOpaque)
                opaqueTiles.push_back(uint32_t(visibleTiles.size()));
            visibleTiles.push_back(visible);
        }
    }
    return true;
}

bool XMapData::placeEdges(std::vector<Edge>& edges, int64_t first, int64_t last, float origin)
{
    edges.resize(size_t(std::max<int64_t>(0, last - first + 1)));
    // Edges within kExactEdge of the origin are whole pixels: their float
    // sums, 16.16 values and cells are exact in integers too, which cost a
    // fraction of the float conversions. Others take the float path.
    const int64_t kExactEdge = 16384;
    const int64_t whole = int64_t(origin);
    if (!edges.empty() && float(whole) == origin && std::fabs(origin) < float(kExactEdge)) {
        const int64_t nearFirst = kTile * first - whole;
        const int64_t nearLast = kTile * (first + int64_t(edges.size()) - 1) - whole;
        if (nearFirst > -kExactEdge && nearLast < kExactEdge) {
            int64_t near = nearFirst;
            for (Edge& edge : edges) {
                // floor((near + 8) / 16) for a negative sum too.
                edge = Edge{int32_t(near * 65536), int32_t((near + kTile) * 65536), (near + 8) >> 4};
                near += kTile;
            }
            return true;
        }
    }
    for (Edge& edge : edges) {
        const float near = float(kTile * first++) - origin;
        edge = Edge{GLPort::tglFloatToFixed(near), GLPort::tglFloatToFixed(near + kTile), cellOf(near)};
    }
    return false;
}

void XMapData::renderZPass()
{
    const CompressedMap::XCompressedMapData* bound = record();
    if (!bound || !GDepthBuf.cells || !refreshVisibleTiles())
        return;
    const float depth = bound->depth;
    for (uint32_t index : opaqueTiles) {
        const VisibleTile& tile = visibleTiles[index];
        if (float* cell = depthCell(columnEdges[tile.column].cell, rowEdges[tile.row].cell))
            *cell = std::min(*cell, depth);
    }
}

bool XMapData::movedAlike(const std::vector<Edge>& built, const std::vector<Edge>& now, int32_t& by)
{
    if (built.size() != now.size())
        return false;
    by = built.empty() ? 0 : int32_t(uint32_t(now.front().near) - uint32_t(built.front().near));
    for (size_t n = 0; n < now.size(); ++n)
        if (now[n].cell != built[n].cell || uint32_t(now[n].near) - uint32_t(built[n].near) != uint32_t(by) ||
            uint32_t(now[n].far) - uint32_t(built[n].far) != uint32_t(by))
            return false;
    return true;
}

bool XMapData::keepQuads(float depth)
{
    if (quadsFor.version != listVersion || !(quadsFor.depth == depth))
        return false;
    // Tiles are left out by the depth grid: its cells nearer than the layer
    // must be the ones they were built under.
    if (nearerNow != quadsFor.nearer)
        return false;
    // A texture no longer resident is fetched again by a new build.
    for (const QuadRun& run : quadRuns)
        if (!run.texture->IsResident())
            return false;
    // A layer that moved with every tile in the same cell leaves out the
    // same tiles: its quads move along.
    int32_t dx, dy;
    if (!edgesMovedAlike(0, dx) || !edgesMovedAlike(1, dy))
        return false;
    if (dx || dy) {
        // A whole quad at a time, which the compiler turns into vector adds.
        const uint32_t by[8] = {uint32_t(dx), uint32_t(dy), uint32_t(dx), uint32_t(dy),
                                uint32_t(dx), uint32_t(dy), uint32_t(dx), uint32_t(dy)};
        int32_t* p = quadPositions.data();
        for (size_t q = 0; q < quadCount; ++q, p += 8)
            for (int k = 0; k < 8; ++k)
                p[k] = int32_t(uint32_t(p[k]) + by[k]);
        quadsFor.columns = columnEdges;
        quadsFor.rows = rowEdges;
        quadsFor.origin[0] = edgesOrigin[0];
        quadsFor.origin[1] = edgesOrigin[1];
        quadsFor.exact[0] = edgesExact[0];
        quadsFor.exact[1] = edgesExact[1];
    }
    return true;
}

bool XMapData::edgesMovedAlike(int axis, int32_t& by) const
{
    const std::vector<Edge>& built = axis ? quadsFor.rows : quadsFor.columns;
    const std::vector<Edge>& now = axis ? rowEdges : columnEdges;
    // Whole-pixel edges of the same range: edge n's cell is its column (row)
    // plus floor((8 - origin) / 16), and each edge moved by the origin's
    // change, so the origins alone answer.
    if (quadsFor.exact[axis] && edgesExact[axis] && built.size() == now.size()) {
        const int64_t from = int64_t(quadsFor.origin[axis]), to = int64_t(edgesOrigin[axis]);
        if (((8 - from) >> 4) != ((8 - to) >> 4))
            return false;
        by = int32_t((from - to) * 65536);
        return true;
    }
    return movedAlike(built, now, by);
}

void XMapData::buildQuads(float depth)
{
    ++quadBuilds;
    quadRuns.clear();
    // Room for every tile, kept from build to build so that a build writes
    // the quads without filling the arrays first.
    const size_t room = visibleTiles.size() * 8;
    if (quadPositions.size() < room) {
        quadPositions.resize(room);
        quadCoords.resize(room);
    }
    quadsFor.version = listVersion;
    quadsFor.columns = columnEdges;
    quadsFor.rows = rowEdges;
    quadsFor.origin[0] = edgesOrigin[0];
    quadsFor.origin[1] = edgesOrigin[1];
    quadsFor.exact[0] = edgesExact[0];
    quadsFor.exact[1] = edgesExact[1];
    quadsFor.depth = depth;
    quadsFor.nearer = nearerNow;

    // A tile is hidden when the cell under its centre and its four
    // neighbours all lie under something nearer.
    const int64_t gridColumns = GDepthBuf.columns;
    const bool marked = !nearerNow.empty();
    if (marked) {
        centreCells(columnEdges, gridColumns, 1, centreColumns);
        centreCells(rowEdges, GDepthBuf.rows, gridColumns, centreRows);
    }
    // Plain pointers: the grid's bytes could alias the vectors' own fields,
    // which the loop would otherwise read again for every tile.
    const Edge* const columns = columnEdges.data();
    const Edge* const rows = rowEdges.data();
    const uint8_t* const nearer = nearerNow.data();
    const int64_t* const centreColumn = centreColumns.data();
    const int64_t* const centreRow = centreRows.data();
    int32_t* const positions = quadPositions.data();
    int32_t* const coords = quadCoords.data();
    GLTexture* runTexture = nullptr;
    size_t made = 0, runStart = 0;
    for (VisibleTile& tile : visibleTiles) {
        GLTexture* texture = tile.texture;
        if (!texture)
            continue;
        if (marked) {
            const int64_t centreX = centreColumn[tile.column], centreY = centreRow[tile.row];
            if (centreX >= 0 && centreY >= 0) {
                const uint8_t* centre = nearer + size_t(centreY + centreX);
                if (centre[0] & centre[-1] & centre[1] & centre[-gridColumns] & centre[gridColumns])
                    continue;
            }
        }
        if (!texture->IsResident())
            texture->Prefetch();
        // A texture's size is known once it is resident.
        if (tile.coordsState == 0) {
            const std::vector<CellEntry>* table = cellTable(texture->GetWidth(), texture->GetHeight());
            tile.coordsState = 2;
            if (table && tile.cell < table->size()) {
                CellEntry e = (*table)[tile.cell];
                if (tile.flags & MapTile::kMirrorX)
                    std::swap(e.uLeft, e.uRight);
                if (tile.flags & MapTile::kMirrorY)
                    std::swap(e.vTop, e.vBottom);
                // 1/4096 in 16.16 is 16, exactly what the float division
                // and the rounding to 16.16 gave (the entries run 0 to 4096).
                const int32_t corners[8] = {e.uLeft, e.vTop, e.uRight, e.vTop, e.uRight, e.vBottom, e.uLeft, e.vBottom};
                for (int k = 0; k < 8; ++k)
                    tile.coords[k] = corners[k] * 16;
                tile.coordsState = 1;
            }
        }
        if (tile.coordsState != 1)
            continue;
        if (texture != runTexture) {
            if (runTexture)
                quadRuns.back().quads = unsigned(made - runStart);
            quadRuns.push_back(QuadRun{texture, tile.slot, 0});
            runTexture = texture;
            runStart = made;
        }
        const Edge& column = columns[tile.column];
        const Edge& row = rows[tile.row];
        int32_t* p = positions + made * 8;
        p[0] = column.near;
        p[1] = row.near;
        p[2] = column.far;
        p[3] = row.near;
        p[4] = column.far;
        p[5] = row.far;
        p[6] = column.near;
        p[7] = row.far;
        std::memcpy(coords + made * 8, tile.coords, sizeof tile.coords);
        ++made;
    }
    if (runTexture)
        quadRuns.back().quads = unsigned(made - runStart);
    quadCount = made;
}

void XMapData::render()
{
    const CompressedMap::XCompressedMapData* bound = record();
    if (!bound || !owner || !refreshVisibleTiles())
        return;
    const float depth = bound->depth;
    // The grid's cells are marked again only when the grid or the depth
    // changed since this layer marked them.
    const bool settled = depthGridSettled();
    if (!settled || nearerEpoch != depthGridEpoch() || !(nearerDepth == depth)) {
        markNearer(depth, nearerNow);
        nearerEpoch = settled ? depthGridEpoch() : 0;
        nearerDepth = depth;
    }
    if (!keepQuads(depth))
        buildQuads(depth);
    float savedProjection[16];
    RHI::GetMatrix(RHI::MM_Projection, savedProjection);
    RHI::SetMatrix(RHI::MM_Projection, XMap::sProjectMatrix);
    Render2D& batch = Render2D::instance();
    batch.begin(Render2D::kModePosition | Render2D::kModeTexCoord);
    // Each run of one texture goes to the batch as one write: the same
    // batches as one quad at a time. The slot's scroll is this frame's.
    const std::vector<GLTextureEx>& slots = owner->slots;
    size_t quad = 0;
    for (const QuadRun& run : quadRuns) {
        batch.swapTexture(run.texture, slots[run.slot].animFlags, slots[run.slot].scrollOffset);
        batch.writeQuads(&quadPositions[quad * 8], &quadCoords[quad * 8], nullptr, run.quads);
        quad += run.quads;
    }
    batch.end();
    RHI::SetMatrix(RHI::MM_Projection, savedProjection);
}

XBackgroundMapData::XBackgroundMapData(XMap* owner_) : XMapData(owner_), origData(nullptr) {}

const MapTile* XBackgroundMapData::tileAt(unsigned column, unsigned row) const
{
    if (!origData || column >= origData->width || row >= origData->height)
        return nullptr;
    return origData->tiles + size_t(row) * origData->width + column;
}

bool XBackgroundMapData::bindMapData(MapLayer n)
{
    CompressedMap::XCompressedMapData* found = ownerRecord(n, CompressedMap::kRowMajor);
    if (!found)
        return false;
    origData = static_cast<CompressedMap::XOrigArrangeMapData*>(found);
    bindRecord(n, *found);
    return true;
}

void XBackgroundMapData::update(float dt)
{
    if (owner) {
        std::vector<GLTextureEx>& slots = owner->slots;
        for (size_t k = 0; k < slots.size(); ++k) {
            GLTextureEx& slot = slots[k];
            if (slot.animFlags & GLTextureEx::kFrames) {
                slot.frameClock += dt;
                const float total = slot.frameDuration * slot.frameCount;
                if (total > 0 && std::isfinite(total) && std::isfinite(slot.frameClock)) {
                    if (slot.frameClock >= total)
                        slot.frameClock = std::fmod(slot.frameClock, total);
                    const int frame = int(k) + int(slot.frameClock / slot.frameDuration);
                    if (frame != slot.currentFrame)
                        ++owner->textureState;
                    slot.currentFrame = frame;
                }
            }
            if (slot.animFlags & (GLTextureEx::kScrollU | GLTextureEx::kScrollV)) {
                slot.scrollClock += dt;
                const float period = 1.0f / std::fabs(slot.scrollRate);
                if (std::isfinite(period) && period > 0 && std::isfinite(slot.scrollClock)) {
                    if (slot.scrollClock >= period)
                        slot.scrollClock = std::fmod(slot.scrollClock, period);
                    slot.scrollOffset = slot.scrollRate * slot.scrollClock;
                }
            }
        }
    }
    XMapData::update(dt);
}
