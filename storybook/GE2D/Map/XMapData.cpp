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

int roundBySign(double v) { return int(v < 0 ? v - 0.5 : v + 0.5); }

// For a power of two only, as isMapTextureSide checks first.
int log2Of(unsigned side) { return __builtin_ctz(side); }

// A tile's texture coordinates (16.16), corner by corner as its quad's.
struct Corners {
    int32_t v[8];
};

// Every cell's corners in a texture of that size, four to a cell: as
// stored, mirrored left to right, top to bottom, and both (the tile flags'
// two mirror bits). Each size's table is made at its first ask; null for a
// size a tile texture cannot have.
const std::vector<Corners>* cornerTable(unsigned width, unsigned height)
{
    if (!isMapTextureSide(width) || !isMapTextureSide(height))
        return nullptr;
    // By log2(H) * 10 + log2(W).
    static std::vector<Corners> tables[100];
    std::vector<Corners>& table = tables[size_t(log2Of(height) * 10 + log2Of(width))];
    if (table.empty()) {
        for (unsigned row = 0; row < height / 16; ++row) {
            for (unsigned column = 0; column < width / 16; ++column) {
                // 1/4096 of the texture; 1/4096 in 16.16 is 16, exactly what
                // a float division and the rounding to 16.16 give.
                const int32_t left = roundBySign(4096.0 * 16 * column / width);
                const int32_t top = roundBySign(4096.0 * 16 * row / height);
                const int32_t right = left + roundBySign(4096.0 * 16 / width);
                const int32_t bottom = top + roundBySign(4096.0 * 16 / height);
                for (unsigned mirror = 0; mirror < 4; ++mirror) {
                    const int32_t l = mirror & 1 ? right : left, r = mirror & 1 ? left : right;
                    const int32_t t = mirror & 2 ? bottom : top, b = mirror & 2 ? top : bottom;
                    table.push_back(Corners{{l * 16, t * 16, r * 16, t * 16, r * 16, b * 16, l * 16, b * 16}});
                }
            }
        }
    }
    return &table;
}

// The corners of a tile of that cell and flags (its two mirror bits) in a
// texture of that table; null when the texture has no such cell.
const int32_t* cellCorners(const std::vector<Corners>* table, uint8_t cell, uint8_t flags)
{
    const size_t mirror = (flags & MapTile::kMirrorX ? 1u : 0u) | (flags & MapTile::kMirrorY ? 2u : 0u);
    return table && size_t(cell) * 4 < table->size() ? (*table)[size_t(cell) * 4 + mirror].v : nullptr;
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

// (x - origin) modulo span, from 0 to span. fmod is exact, and so is the
// difference of the two remainders for the coordinates a layer has (floats,
// its span below 2^24 pixels): only a sum that rounds up reaches span.
double phaseOf(float x, float origin, double span)
{
    const double r = std::fmod(double(x), span) - std::fmod(double(origin), span);
    return r < 0 ? r + span : r;
}

// Moves [low, high] by whole spans so that it lies back over the content,
// in the direction the layer scrolls: at once, however far off it is (taking
// a span at a time, a position far enough out never changed).
void wrapAxis(float& low, float& high, float contentLow, float contentHigh, float scroll)
{
    const float span = contentHigh - contentLow;
    const float size = high - low;
    if (!(span > 0) || !std::isfinite(low) || !std::isfinite(high))
        return;
    if (scroll > 0) {
        if (low > contentHigh)
            low = float(double(contentHigh) - phaseOf(contentHigh, low, span));
        high = low + size;
    } else if (scroll < 0) {
        if (high < contentLow)
            high = float(double(contentLow) + phaseOf(high, contentLow, span));
        low = high - size;
    }
}

// Moves [low, high] by step. Along an axis that repeats every span (0: one
// that does not), whole spans are taken off the step first, exactly, so that
// any finite step keeps the rectangle finite. A step that would take it to
// infinity, or one that is not a number, is not taken.
void moveAxis(float& low, float& high, double step, float span)
{
    if (span > 0 && !(std::fabs(step) < span))
        step = std::fmod(step, double(span));
    const float move = float(step);
    if (!std::isfinite(low + move) || !std::isfinite(high + move))
        return;
    low += move;
    high += move;
}

// A texture animation's clock taken back into [0, period); a time step
// below 0 winds it back from the end.
float clockIn(float clock, float period)
{
    if (clock >= 0 && clock < period)
        return clock;
    clock = std::fmod(clock, period);
    if (clock < 0)
        clock += period;
    return clock < period ? clock : 0.0f;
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

// Which cells of the depth grid (with its border) hide a tile centred on
// them, one byte a cell: the cell and its four neighbours all lie under
// something nearer than depth. That is all that decides which tiles of a
// layer at that depth are hidden. Cells on the grid's edge hide nothing, nor
// does the byte after the last cell. Without a grid, that byte alone.
void markHidden(float depth, std::vector<uint8_t>& nearer, std::vector<uint8_t>& hidden, int64_t& markedColumns,
                int64_t& markedRows)
{
    markedColumns = markedRows = 0;
    if (!GDepthBuf.cells || GDepthBuf.columns <= 0 || GDepthBuf.rows <= 0) {
        hidden.assign(1, 0);
        return;
    }
    markedColumns = GDepthBuf.columns;
    markedRows = GDepthBuf.rows;
    // Every byte is written below: the same size keeps the arrays as they
    // are, without filling them first.
    const size_t columns = size_t(GDepthBuf.columns), rows = size_t(GDepthBuf.rows);
    nearer.resize(columns * rows);
    // One cell more, never hiding: the one tiles off the grid are under.
    hidden.resize(columns * rows + 1);
    hidden[columns * rows] = 0;
    for (size_t r = 0; r < rows; ++r) {
        const float* row = GDepthBuf.cells[r];
        uint8_t* out = &nearer[r * columns];
        for (size_t c = 0; c < columns; ++c)
            out[c] = row[c] < depth;
    }
    const uint8_t* const in = nearer.data();
    uint8_t* const out = hidden.data();
    for (size_t r = 0; r < rows; ++r) {
        uint8_t* line = out + r * columns;
        if (r == 0 || r + 1 == rows || columns < 3) {
            std::memset(line, 0, columns);
            continue;
        }
        // The rows above and below by pointers of their own: an index
        // c - columns wraps around as a size_t, and so would the pointer.
        const uint8_t* centre = in + r * columns;
        const uint8_t* above = centre - columns;
        const uint8_t* below = centre + columns;
        line[0] = line[columns - 1] = 0;
        for (size_t c = 1; c + 1 < columns; ++c)
            line[c] = centre[c] & centre[c - 1] & centre[c + 1] & above[c] & below[c];
    }
}

// A centre offset that keeps the sum of a column's and a row's negative:
// the tile is never hidden.
const int64_t kOffGrid = INT64_MIN / 4;

// Where each column's (row's) centre cell sits in the marked grid, for a
// grid of `cells` columns (rows) a line apart by `stride`; kOffGrid when the
// cell or a neighbour is outside the grid, where a tile is never hidden.
void centreCells(const std::vector<XMapData::Edge>& edges, int64_t cells, int64_t stride,
                 std::vector<int64_t>& out)
{
    out.resize(edges.size());
    for (size_t n = 0; n < edges.size(); ++n) {
        const int64_t i = edges[n].cell;
        out[n] = i >= 1 && i + 2 < cells ? (i + 1) * stride : kOffGrid;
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

void XMapData::moveBy(double dx, double dy)
{
    moveAxis(frustum.min.x, frustum.max.x, dx, wrapX ? contentBounds.max.x - contentBounds.min.x : 0.0f);
    moveAxis(frustum.min.y, frustum.max.y, dy, wrapY ? contentBounds.max.y - contentBounds.min.y : 0.0f);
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
    // In double, where a finite speed times a finite time stays finite.
    moveBy(double(autoScroll.x) * dt, double(autoScroll.y) * dt);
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

    // The list of a range that overlaps the one before, of the same record,
    // wrap and textures, keeps the tiles both hold, as they were.
    const TileRange before = builtFor;
    const bool keeps = before.record == range.record && before.repeatColumns == range.repeatColumns &&
                       before.repeatRows == range.repeatRows && before.textureState == range.textureState;
    builtFor = range;
    ++tileListBuilds;
    ++listVersion;
    visibleTiles.swap(previousTiles);
    rowStarts.swap(previousRowStarts);
    visibleTiles.clear();
    opaqueTiles.clear();
    rowStarts.clear();
    // The corner table of the last texture seen: neighbouring tiles mostly
    // share one.
    const GLTexture* tableOf = nullptr;
    const std::vector<Corners>* table = nullptr;
    pendingTiles = 0;
    auto add = [&](const VisibleTile& visible) {
        pendingTiles += visible.coordsState == kCoordsUnknown || visible.coordsState == kNotDrawable;
        if (visible.flags & MapTile::kOpaque)
            opaqueTiles.push_back(uint32_t(visibleTiles.size()));
        visibleTiles.push_back(visible);
    };
    // The tiles of columns from to last (unwrapped) of row r.
    auto fetch = [&](int64_t from, int64_t last, int64_t r, int64_t row) {
        for (int64_t c = from; c <= last; ++c) {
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
            visible.coordsState = visible.texture ? kCoordsUnknown : kNoTexture;
            // A resident texture's size is known: the tile's coordinates
            // are worked out now; others when the tile is first drawn.
            if (visible.texture && visible.texture->IsResident()) {
                if (visible.texture != tableOf) {
                    tableOf = visible.texture;
                    table = cornerTable(tableOf->GetWidth(), tableOf->GetHeight());
                }
                setCoords(visible, cellCorners(table, visible.cell, visible.flags));
            }
            add(visible);
        }
    };
    for (int64_t r = range.r0; r <= range.r1; ++r) {
        rowStarts.push_back(uint32_t(visibleTiles.size()));
        const int64_t row = range.repeatRows ? wrapIndex(r, firstRow, int64_t(lastRow) - firstRow) : r;
        if (!keeps || r < before.r0 || r > before.r1 || range.c1 < before.c0 || range.c0 > before.c1) {
            fetch(range.c0, range.c1, r, row);
            continue;
        }
        // The columns left of the kept ones, the kept ones, those right.
        fetch(range.c0, before.c0 - 1, r, row);
        const size_t rowBefore = size_t(r - before.r0);
        for (uint32_t t = previousRowStarts[rowBefore]; t < previousRowStarts[rowBefore + 1]; ++t) {
            VisibleTile kept = previousTiles[t];
            const int64_t c = before.c0 + kept.column;
            if (c < range.c0 || c > range.c1)
                continue;
            kept.column = uint16_t(c - range.c0);
            kept.row = uint16_t(r - range.r0);
            add(kept);
        }
        fetch(std::max(range.c0, before.c1 + 1), range.c1, r, row);
    }
    rowStarts.push_back(uint32_t(visibleTiles.size()));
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

bool XMapData::knowCoords(VisibleTile& tile)
{
    if (tile.coordsState == kNoTexture)
        return false;
    GLTexture* texture = tile.texture;
    if (!texture->IsResident())
        texture->Prefetch();
    // A texture's size is known once it is resident.
    if (tile.coordsState == kCoordsUnknown)
        setCoords(tile, cellCorners(cornerTable(texture->GetWidth(), texture->GetHeight()), tile.cell, tile.flags));
    return tile.coordsState == kCoordsKnown;
}

void XMapData::setCoords(VisibleTile& tile, const int32_t* corners)
{
    tile.coordsState = corners ? kCoordsKnown : kNotDrawable;
    if (corners)
        std::memcpy(tile.coords, corners, sizeof tile.coords);
}

bool XMapData::sameCells(int axis) const
{
    const std::vector<int64_t>& placed = placedFor.cells[axis];
    const std::vector<Edge>& now = axis ? rowEdges : columnEdges;
    if (placed.size() != now.size())
        return false;
    for (size_t n = 0; n < now.size(); ++n)
        if (now[n].cell != placed[n])
            return false;
    return true;
}

void XMapData::placeTiles(int32_t moveBy[2])
{
    moveBy[0] = moveBy[1] = 0;
    const int64_t gridColumns = hiddenColumns, gridRows = hiddenRows;
    // Whole-pixel edges of the same tile list all move with the origin;
    // others are placed again, tile by tile.
    bool places = placedFor.version != listVersion;
    for (int axis = 0; axis < 2 && !places; ++axis) {
        if (!placedFor.exact[axis] || !edgesExact[axis]) {
            const std::vector<Edge>& placed = axis ? placedFor.rows : placedFor.columns;
            const std::vector<Edge>& now = axis ? rowEdges : columnEdges;
            places = placed.size() != now.size();
            for (size_t n = 0; n < now.size() && !places; ++n)
                places = now[n].near != placed[n].near || now[n].far != placed[n].far;
        } else {
            moveBy[axis] = int32_t((int64_t(placedFor.origin[axis]) - int64_t(edgesOrigin[axis])) * 65536);
        }
    }
    if (places) {
        ++tilePlacements;
        moveBy[0] = moveBy[1] = 0;
        // Room for every tile, kept from list to list so that the arrays
        // are written without being filled first.
        const size_t room = visibleTiles.size();
        if (drawn.columns.size() < room) {
            drawn.positions.resize(room * 8);
            drawn.coords.resize(room * 8);
            drawn.centres.resize(room);
            drawn.columns.resize(room);
            drawn.rows.resize(room);
        }
        drawn.runs.clear();
        // Plain pointers: the arrays' bytes could alias the vectors' own
        // fields, which the loop would otherwise read again for every tile.
        const Edge* const columns = columnEdges.data();
        const Edge* const rows = rowEdges.data();
        int32_t* const positions = drawn.positions.data();
        int32_t* const coords = drawn.coords.data();
        uint32_t n = 0;
        for (const VisibleTile& tile : visibleTiles) {
            if (tile.coordsState != kCoordsKnown)
                continue;
            if (drawn.runs.empty() || drawn.runs.back().texture != tile.texture)
                drawn.runs.push_back(Run{tile.texture, tile.slot, n, n});
            ++drawn.runs.back().end;
            // Corners (near, near), (far, near), (far, far), (near, far).
            const Edge& column = columns[tile.column];
            const Edge& row = rows[tile.row];
            int32_t* p = positions + size_t(n) * 8;
            p[0] = column.near;
            p[1] = row.near;
            p[2] = column.far;
            p[3] = row.near;
            p[4] = column.far;
            p[5] = row.far;
            p[6] = column.near;
            p[7] = row.far;
            std::memcpy(coords + size_t(n) * 8, tile.coords, sizeof tile.coords);
            drawn.columns[n] = tile.column;
            drawn.rows[n] = tile.row;
            ++n;
        }
        drawn.count = n;
        placedFor.version = listVersion;
        placedFor.columns = columnEdges;
        placedFor.rows = rowEdges;
        placedFor.origin[0] = edgesOrigin[0];
        placedFor.origin[1] = edgesOrigin[1];
        placedFor.exact[0] = edgesExact[0];
        placedFor.exact[1] = edgesExact[1];
    }
    if (!places && gridColumns == placedFor.gridColumns && gridRows == placedFor.gridRows && sameCells(0) &&
        sameCells(1))
        return;
    ++centrePlacements;
    // The centre offsets of a column and a row sum to a negative number off
    // the grid.
    if (gridColumns) {
        centreCells(columnEdges, gridColumns, 1, centreColumns);
        centreCells(rowEdges, gridRows, gridColumns, centreRows);
    } else {
        centreColumns.assign(columnEdges.size(), kOffGrid);
        centreRows.assign(rowEdges.size(), kOffGrid);
    }
    const int64_t* const centreColumn = centreColumns.data();
    const int64_t* const centreRow = centreRows.data();
    const uint32_t offGrid = uint32_t(gridColumns * gridRows);
    for (size_t n = 0; n < drawn.count; ++n) {
        const int64_t centre = centreColumn[drawn.columns[n]] + centreRow[drawn.rows[n]];
        drawn.centres[n] = centre < 0 ? offGrid : uint32_t(centre);
    }
    for (int axis = 0; axis < 2; ++axis) {
        const std::vector<Edge>& edges = axis ? rowEdges : columnEdges;
        placedFor.cells[axis].resize(edges.size());
        for (size_t n = 0; n < edges.size(); ++n)
            placedFor.cells[axis][n] = edges[n].cell;
    }
    placedFor.gridColumns = gridColumns;
    placedFor.gridRows = gridRows;
}

bool XMapData::knowPendingCoords()
{
    const uint8_t* const hidden = hiddenNow.data();
    bool drawable = false;
    pendingTiles = 0;
    for (VisibleTile& tile : visibleTiles) {
        if (tile.coordsState != kCoordsUnknown && tile.coordsState != kNotDrawable)
            continue;
        const int64_t centre = centreColumns[tile.column] + centreRows[tile.row];
        if (!(centre >= 0 && hidden[centre]))
            drawable = knowCoords(tile) || drawable;
        pendingTiles += tile.coordsState != kCoordsKnown;
    }
    return drawable;
}

void XMapData::drawTiles(Render2D& batch, const int32_t moveBy[2])
{
    const uint8_t* const hidden = hiddenNow.data();
    const uint32_t* const centres = drawn.centres.data();
    auto shown = [&](uint32_t n) { return !hidden[centres[n]]; };
    const std::vector<GLTextureEx>& slots = owner->slots;
    GLTexture* texture = nullptr;
    for (const Run& run : drawn.runs) {
        // Each stretch of the run's tiles that are not hidden goes to the
        // batch as one write, after one swap for the tiles of a texture
        // that follow one another.
        for (uint32_t n = run.begin; n < run.end;) {
            while (n < run.end && !shown(n))
                ++n;
            uint32_t end = n;
            while (end < run.end && shown(end))
                ++end;
            if (end == n)
                break;
            if (run.texture != texture) {
                texture = run.texture;
                // A texture evicted since its tiles' coordinates were known
                // is fetched again.
                if (!texture->IsResident())
                    texture->Prefetch();
                batch.swapTexture(texture, slots[run.slot].animFlags, slots[run.slot].scrollOffset);
            }
            batch.writeMovedQuads(&drawn.positions[size_t(n) * 8], &drawn.coords[size_t(n) * 8], end - n, moveBy[0],
                                  moveBy[1]);
            n = end;
        }
    }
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
        markHidden(depth, nearerNow, hiddenNow, hiddenColumns, hiddenRows);
        nearerEpoch = settled ? depthGridEpoch() : 0;
        nearerDepth = depth;
    }
    int32_t moveBy[2];
    placeTiles(moveBy);
    // Tiles whose textures were not resident become drawable when they are
    // to be drawn.
    if (pendingTiles && knowPendingCoords()) {
        ++listVersion;
        placeTiles(moveBy);
    }
    float savedProjection[16];
    RHI::GetMatrix(RHI::MM_Projection, savedProjection);
    RHI::SetMatrix(RHI::MM_Projection, XMap::sProjectMatrix);
    Render2D& batch = Render2D::instance();
    batch.begin(Render2D::kModePosition | Render2D::kModeTexCoord);
    drawTiles(batch, moveBy);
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
                    slot.frameClock = clockIn(slot.frameClock, total);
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
                    slot.scrollClock = clockIn(slot.scrollClock, period);
                    slot.scrollOffset = slot.scrollRate * slot.scrollClock;
                }
            }
        }
    }
    XMapData::update(dt);
}
