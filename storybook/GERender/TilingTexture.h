// Tiled images: large pictures cut into 16 x 16 cells packed into shared page
// textures. A tile database maps picture names to images in bank files; the
// Tix_ functions open pictures by name, draw them in five fitting modes, test
// their pixels and release them.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "GEBase/Math/Fixed.h"

class GLTexture;

namespace TilingTexture {

// One cell: page index in bits 0-9, the slot's column in bits 10-13 and row
// in bits 14-17, the cell's x in the picture in bits 18-24 and y in 25-31.
struct TiTextureTileInfo {
    uint32_t word;

    unsigned page() const { return word & 0x3FF; }
    unsigned column() const { return (word >> 10) & 0xF; }
    unsigned row() const { return (word >> 14) & 0xF; }
    unsigned cellX() const { return (word >> 18) & 0x7F; }
    unsigned cellY() const { return (word >> 25) & 0x7F; }
};

// One picture of a bank: its sizes, its cells, and the cells grouped by page
// into runs so that each page texture is made current once per draw.
struct TiTextureInfo {
    struct Run {
        uint16_t page;
        uint16_t firstCell;
        uint16_t cellCount;
    };

    static constexpr unsigned kMaxPages = 1024;

    uint16_t paddedWidth = 0;
    uint16_t paddedHeight = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t cellCount = 0;
    std::vector<TiTextureTileInfo> cells;
    uint32_t pageMask[kMaxPages / 32] = {};
    std::vector<uint16_t> cellsPerPage;
    // Bounding rectangle of the cells, in cells.
    uint8_t minX = 255, minY = 255, maxX = 0, maxY = 0;
    uint16_t pageCount = 0;
    std::vector<Run> runs;

    bool usesPage(unsigned page) const { return (pageMask[page / 32] >> (page % 32)) & 1; }
    // Sorts the cells by page and builds the runs and the bounding box.
    void computeCellRect();
};

// One bank file: its pictures and the page textures they share.
struct TiTilingTextureBank {
    uint32_t signature = 0;
    uint32_t imageCount = 0;
    uint32_t format = 0;
    uint32_t cellSize = 0;
    std::string directory;  // up to and including the last "/"
    std::string baseName;   // without extension
    std::vector<TiTextureInfo> images;
    GLTexture** pages = nullptr;  // created on first use
    unsigned pageArraySize = 0;   // largest page index + 1
    int refCount = 0;

    ~TiTilingTextureBank();

    // Reads a bank file; null, with a trace, when it is unreadable or
    // damaged. *badSignature tells a file that is no bank at all.
    static TiTilingTextureBank* Read(std::string const& path, bool* badSignature);

    // Loads the page textures of one picture; false when the bank has no
    // pictures or a page does not load.
    bool LoadTextureByIndex(unsigned image, bool withMask);
    // Gives back the page references of one picture.
    void ReleaseTextureByIndex(unsigned image);
    void AddRef() { ++refCount; }
    // Destroys the bank at the last reference.
    void Release();
};

// The loaded tile database.
struct TilingMapFile {
    struct Entry {
        std::string bankFile;
        uint16_t imageIndex = 0;
        TiTilingTextureBank* bank = nullptr;
    };

    std::map<std::string, Entry> entries;
    std::map<std::string, TiTilingTextureBank*> banks;  // null: not a bank file
    std::string rootFolder;
    std::string keyPrefix;
    bool loaded = false;

    // The entry of a picture path, its bank read on first use; null when
    // nothing matches.
    Entry* Find(char const* name);
    void Clear();
};

extern TilingTexture::TilingMapFile g_TilingMapFile;

struct TiTexture {
    TiTilingTextureBank* bank;
    unsigned index;
    uint32_t instanceId;

    static uint32_t uInstanceIdGenerator;
};

// The drawing cache of generated quads; it stays switched off.
class TixGcCacheManager {
public:
    static TixGcCacheManager& instance();
    bool IsEnabled() const { return m_bEnabled; }
    void SweepAll() {}

private:
    bool m_bEnabled = false;
};

}  // namespace TilingTexture

// An open picture.
struct _TiTexture : TilingTexture::TiTexture {};

// Draw modes of Tix_Draw.
enum : unsigned {
    kTixDrawCrop = 0,
    kTixDrawCropToo = 1,
    kTixDrawCentre = 2,
    kTixDrawStretch = 4,
    kTixDrawFit = 8,
    kTixDrawFitCentre = 16,
};

// Opens the database rootFolder + fileName (no separator is added); 0, or
// 0x80004005 when one is loaded already or the file is missing or damaged.
int Tix_LoadDataBase(char const* rootFolder, char const* fileName);
int Tix_UnloadDataBase();
bool Tix_IsFileExist(char const* name);
// 0 and a new handle in *out, or 0x80004005.
int Tix_Load(char const* name, _TiTexture** out, bool withMask);
int Tix_GetSize(_TiTexture* texture, unsigned* width, unsigned* height);
// Whether the picture is opaque at (x, y); without testAlpha, whether the
// point lies on the picture.
bool Tix_IsOpaque(_TiTexture* texture, int x, int y, bool testAlpha);
// Draws the picture into (0, 0) to (width, height) of the current transform.
int Tix_Draw(_TiTexture* texture, Fixed width, Fixed height, unsigned mode);
int Tix_Release(_TiTexture* texture);
void Tix_SweepCache();
