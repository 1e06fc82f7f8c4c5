// The image data cache: what was uploaded for an image file loaded by path is
// kept in main memory within a byte budget, so that a texture released and
// loaded again is rebuilt without reading and decoding the file.
#pragma once

#include <cstdint>
#include <string>

#include "GEBase/GcCache.h"
#include "GEBase/Singleton.h"

class Bitset;

// The recorded arguments and data of one texture upload.
struct ImgCacheItem {
    ImgCacheItem() = default;
    ImgCacheItem(const ImgCacheItem&) = delete;
    ImgCacheItem& operator=(const ImgCacheItem&) = delete;
    // Frees the buffers and takes their bytes off the cache's count.
    ~ImgCacheItem();

    int level = 0;
    int internalFormat = 0;
    int width = 0;
    int height = 0;
    int border = 0;
    int format = 0;
    int type = 0;
    unsigned char* pixels = nullptr;  // new[]
    unsigned pixelSize = 0;
    bool compressed = false;          // uploaded with glCompressedTexImage2D
    Bitset* alphaMask = nullptr;
    unsigned char* extra = nullptr;   // new[]
    unsigned extraSize = 0;
    int pixelFormatCode = -1;
    int paletteKind = 0;
};

// Set by the texture manager while it loads a texture by path; the cache
// hands out its current item only then.
class ImgCacheGuard {
public:
    ImgCacheGuard() { s_bCaching = true; }
    ~ImgCacheGuard() { s_bCaching = false; }
    ImgCacheGuard(const ImgCacheGuard&) = delete;
    ImgCacheGuard& operator=(const ImgCacheGuard&) = delete;

    static bool s_bCaching;
};

// The cache's ageing: a use grows a block's generation while generation x 30
// frames is below its age; a block idle longer than that goes in a sweep.
struct GcImgcGeneration {
    static bool grows(uint32_t generation, uint32_t age) { return generation * 30 < age; }
    static bool expired(uint32_t generation, uint32_t idle) { return generation * 30 < idle; }
};

struct GcImgcComparison {
    uint32_t hash(const std::string& key) const;
    bool equal(const std::string& a, const std::string& b) const { return a == b; }
};

// Sweeps once usage reaches three quarters of the budget, then at most every
// 1000 frames; at once after a new entry was refused for want of budget.
struct GcImgcSweepingStrategy {
    bool sweepable();

    // Process-wide: the frame of the last sweep, from the first test at three
    // quarters of the budget on.
    static bool s_bStarted;
    static uint32_t s_uiLastSweepFrame;
};

struct GcImgcRelease {
    static void release(ImgCacheItem*& item);
};

using ImgcGcCache = GcCache<std::string, ImgCacheItem*, uint32_t, GcImgcComparison, uint32_t, GcImgcGeneration, true,
                            GcImgcSweepingStrategy, GcImgcRelease>;

class ImgcGcCacheManager : public Singleton<ImgcGcCacheManager, Tag_Singleton_Auto> {
public:
    ImgcGcCache m_Cache;
    bool m_bEnabled = true;
};

extern uint32_t GImgMaxMemory;
extern int32_t GImgMemoryUsed;
extern bool GImgcForceSweep;
extern bool GImgcCached;
extern ImgCacheItem* GImgCurCacheItem;

// Switches the cache on or off; switched off, it keeps its entries but looks
// nothing up.
void Imgc_SetEnable(bool enable);
// Sets the byte budget while nothing is cached; returns the argument.
unsigned Imgc_SetMaxMemory(unsigned bytes);
// The byte budget in force.
unsigned Imgc_GetMaxMemory();
// Adds to the bytes held by the cache's items; returns the new total.
int Imgc_UpdateMemSize(int delta);
// Makes the path's item current, creating an empty one when the budget
// allows; 0 when the cache is off, else 1.
int Imgc_Cache(const char* path);
// The current item and whether it still waits for data, while a texture
// loads by path; else null and false.
ImgCacheItem* Imgc_GetCurrent(bool* isNew);
void Imgc_Clear();
// Sweeps when the sweep test passes; returns the items removed.
int Imgc_Sweep();
