#include "GE2D/Map/XMapData.h"

#include <algorithm>
#include <cmath>
#include <vector>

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

int log2Of(unsigned side)
{
    for (int n = 0; n <= 10; ++n)
        if ((1u << n) == side)
            return n;
    return -1;
}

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

int64_t cellOf(float screen) { return int64_t(std::floor((screen + 8.0f) / kTile)); }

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

template <class Visit>
void XMapData::forVisibleTiles(Visit visit) const
{
    const CompressedMap::XCompressedMapData* bound = record();
    if (!bound)
        return;
    const float left = frustum.min.x, top = frustum.min.y, right = frustum.max.x, bottom = frustum.max.y;
    for (float v : {left, top, right, bottom})
        if (!(std::fabs(v) < kMaxCoordinate))
            return;
    // A layer without tiles, or whose tiles lie in one column (row), does
    // not repeat.
    const bool repeatColumns = wrapX && firstCol != kNoTile && lastCol > firstCol;
    const bool repeatRows = wrapY && firstRow != kNoTile && lastRow > firstRow;
    int64_t c0 = int64_t(std::floor(left / kTile)), c1 = int64_t(std::floor(right / kTile));
    int64_t r0 = int64_t(std::floor(top / kTile)), r1 = int64_t(std::floor(bottom / kTile));
    if (!repeatColumns) {
        c0 = std::max<int64_t>(c0, 0);
        c1 = std::min<int64_t>(c1, int64_t(bound->width) - 1);
    }
    if (!repeatRows) {
        r0 = std::max<int64_t>(r0, 0);
        r1 = std::min<int64_t>(r1, int64_t(bound->height) - 1);
    }
    c1 = std::min(c1, c0 + kMaxVisibleTiles);
    r1 = std::min(r1, r0 + kMaxVisibleTiles);
    const float originX = std::floor(left), originY = std::floor(top);
    for (int64_t r = r0; r <= r1; ++r) {
        const int64_t row = repeatRows ? wrapIndex(r, firstRow, int64_t(lastRow) - firstRow) : r;
        for (int64_t c = c0; c <= c1; ++c) {
            const int64_t column = repeatColumns ? wrapIndex(c, firstCol, int64_t(lastCol) - firstCol) : c;
            const MapTile* tile = tileAt(unsigned(column), unsigned(row));
            if (!tile || tile->slot == 0)
                continue;
            visit(*tile, float(kTile * c) - originX, float(kTile * r) - originY);
        }
    }
}

void XMapData::renderZPass()
{
    const CompressedMap::XCompressedMapData* bound = record();
    if (!bound || !GDepthBuf.cells)
        return;
    const float depth = bound->depth;
    forVisibleTiles([&](const MapTile& tile, float x, float y) {
        if (!(tile.flags & MapTile::kOpaque))
            return;
        if (float* cell = depthCell(cellOf(x), cellOf(y)))
            *cell = std::min(*cell, depth);
    });
}

void XMapData::render()
{
    const CompressedMap::XCompressedMapData* bound = record();
    if (!bound || !owner)
        return;
    float savedProjection[16];
    RHI::GetMatrix(RHI::MM_Projection, savedProjection);
    RHI::SetMatrix(RHI::MM_Projection, XMap::sProjectMatrix);
    Render2D& batch = Render2D::instance();
    batch.begin(Render2D::kModePosition | Render2D::kModeTexCoord);

    const std::vector<GLTextureEx>& slots = owner->slots;
    const float depth = bound->depth;
    forVisibleTiles([&](const MapTile& tile, float x, float y) {
        const unsigned s = tile.slot;
        GLTexture* texture = mapSlotTexture(slots, s);
        if (!texture)
            return;
        // Hidden when the cell under the centre and its four neighbours all
        // lie under something nearer.
        const int64_t i = cellOf(x), j = cellOf(y);
        const int64_t around[5][2] = {{i, j - 1}, {i - 1, j}, {i, j}, {i + 1, j}, {i, j + 1}};
        int covered = 0;
        for (const auto& at : around) {
            const float* cell = depthCell(at[0], at[1]);
            if (cell && *cell < depth)
                ++covered;
        }
        if (covered == 5)
            return;
        if (!texture->IsResident())
            texture->Prefetch();
        const std::vector<CellEntry>* table = cellTable(texture->GetWidth(), texture->GetHeight());
        if (!table || tile.cell >= table->size())
            return;
        CellEntry e = (*table)[tile.cell];
        if (tile.flags & MapTile::kMirrorX)
            std::swap(e.uLeft, e.uRight);
        if (tile.flags & MapTile::kMirrorY)
            std::swap(e.vTop, e.vBottom);
        appendMapTileQuad(texture, slots[s], x, y, e.uLeft / 4096.0f, e.vTop / 4096.0f, e.uRight / 4096.0f,
                          e.vBottom / 4096.0f);
    });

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
                    slot.currentFrame = int(k) + int(slot.frameClock / slot.frameDuration);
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
