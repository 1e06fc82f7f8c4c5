/*
 * Tracks one current item for the image being loaded, plus a running byte count that decides when
 * entries may be added or swept. Imgc_Cache finds or inserts the item for a path, and
 * Imgc_GetCurrent then hands it out while an ImgCacheGuard is alive. Bytes are counted through
 * Imgc_UpdateMemSize and taken off again when an item is destroyed. This state is global and has
 * no locking.
 */
#include "GERender/ImageDataCache.h"

#include "GEBase/sys.h"
#include "GERender/Bitset.h"

uint32_t GImgMaxMemory = 0x800000;
int32_t GImgMemoryUsed = 0;
bool GImgcForceSweep = false;
bool GImgcCached = false;
ImgCacheItem* GImgCurCacheItem = nullptr;
bool ImgCacheGuard::s_bCaching = false;
bool GcImgcSweepingStrategy::s_bStarted = false;
uint32_t GcImgcSweepingStrategy::s_uiLastSweepFrame = 0;

namespace {
const uint32_t kMinFramesBetweenSweeps = 1000;

ImgcGcCacheManager& manager() { return ImgcGcCacheManager::instance(); }
} // namespace

ImgCacheItem::~ImgCacheItem()
{
    // The mask's size is read before the mask is deleted. The sum must match what was added for
    // this item, or the count drifts.
    GImgMemoryUsed -= static_cast<int32_t>(pixelSize + extraSize + (alphaMask ? alphaMask->byteSize() : 0));
    delete[] pixels;
    delete[] extra;
    delete alphaMask;
}

uint32_t GcImgcComparison::hash(const std::string& key) const
{
    uint32_t h = 0;
    // Going through signed char gives bytes above 0x7F the same hash whether or not plain char is
    // signed.
    for (char c : key)
        h = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c))) * 131925805u + h * 399283u;
    return h;
}

bool GcImgcSweepingStrategy::sweepable()
{
    if (GImgcForceSweep) {
        GImgcForceSweep = false;
        return true;
    }
    // 64-bit arithmetic keeps the tripled budget from overflowing; the default 8388608 gives a
    // threshold of 6291456 bytes.
    if (static_cast<uint64_t>(GImgMemoryUsed < 0 ? 0 : GImgMemoryUsed) < (static_cast<uint64_t>(GImgMaxMemory) * 3 >> 2))
        return false;
    const uint32_t now = sys::getFrameCount();
    // The first pass only starts the clock, so the difference below is 0 and no sweep follows yet.
    if (!s_bStarted) {
        s_bStarted = true;
        s_uiLastSweepFrame = now;
    }
    if (now - s_uiLastSweepFrame <= kMinFramesBetweenSweeps)
        return false;
    s_uiLastSweepFrame = now;
    return true;
}

// A swept item that is still current must not be handed out afterwards.
void GcImgcRelease::release(ImgCacheItem*& item)
{
    if (item == GImgCurCacheItem) {
        GImgCurCacheItem = nullptr;
        GImgcCached = false;
    }
    delete item;
    item = nullptr;
}

void Imgc_SetEnable(bool enable) { manager().m_bEnabled = enable; }

unsigned Imgc_SetMaxMemory(unsigned bytes)
{
    if (GImgMemoryUsed == 0)
        GImgMaxMemory = bytes;
    return bytes;
}

unsigned Imgc_GetMaxMemory() { return GImgMaxMemory; }

int Imgc_UpdateMemSize(int delta)
{
    GImgMemoryUsed += delta;
    return GImgMemoryUsed;
}

int Imgc_Cache(const char* path)
{
    ImgcGcCacheManager& cache = manager();
    GImgCurCacheItem = nullptr;
    GImgcCached = false;
    if (!cache.m_bEnabled)
        return 0;
    if (!path)
        return 1;
    const uint32_t now = sys::getFrameCount();
    const std::string key(path);
    if (ImgcGcCache::GcBlock* block = cache.m_Cache.find(key)) {
        ImgcGcCache::touch(*block, now);
        GImgCurCacheItem = block->target;
        return 1;
    }
    // Usage is tested before the new item has any data, so filling it can take the total past the
    // budget.
    if (static_cast<int64_t>(GImgMemoryUsed) < static_cast<int64_t>(GImgMaxMemory)) {
        ImgcGcCache::GcBlock& block = cache.m_Cache.insert(key, new ImgCacheItem, now);
        ImgcGcCache::touch(block, now);
        GImgCurCacheItem = block.target;
        GImgcCached = true;
    } else {
        GImgcForceSweep = true;
    }
    cache.m_Cache.sweepIfDue(now);
    return 1;
}

ImgCacheItem* Imgc_GetCurrent(bool* isNew)
{
    if (manager().m_bEnabled && ImgCacheGuard::s_bCaching) {
        if (isNew)
            *isNew = GImgcCached;
        return GImgCurCacheItem;
    }
    // Asking outside a guard also drops the current item, so a later guarded call gets null until
    // Imgc_Cache runs again.
    GImgCurCacheItem = nullptr;
    GImgcCached = false;
    if (isNew)
        *isNew = false;
    return nullptr;
}

void Imgc_Clear()
{
    if (manager().m_bEnabled)
        manager().m_Cache.clear();
}

int Imgc_Sweep()
{
    if (!manager().m_bEnabled)
        return 0;
    return manager().m_Cache.sweepIfDue(sys::getFrameCount());
}
