// The book's list of tiled images: for every spread the names of the images
// it shows, read once at start-up from the book's "TixBase.tix", and the cache
// that holds the opened images of one spread while it loads and shows.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct _TiTexture;

class BookImageList {
public:
    enum : uint32_t { kMagic = 0x42494D4C, kVersion = 2 };

    // Reads the list file beside path (its extension, if any, becomes "tix").
    // False for a missing, foreign, wrong-version or cut header, or when the
    // database it names is missing; the spreads are empty then. Counts and
    // names cut by the file's end read as 0 and empty.
    bool load(const std::string& path);

    uint32_t magic = kMagic;
    uint32_t version = kVersion;
    uint32_t headerWord = 0;
    std::string databasePath;
    // For every spread, its image names relative to the book's folder.
    std::vector<std::vector<std::string>> spreadImages;
};

class SpreadImageCache : public BookImageList {
public:
    // Releases the cached images, then opens those of the spread (names that
    // do not open are skipped); the number cached, 0 for a spread outside the
    // list.
    int cacheImages(int spread);
    void releaseImages();

    std::vector<_TiTexture*> images;
};

// The one cache of the process; it does not release its images at exit.
extern SpreadImageCache GSpreadImageCache;

// Loads the current book's list ("TixBase" in the engine's book folder): 1
// when it loaded, else 0.
int ISCore_LoadBookImageList();
// The number of images now cached; a spread outside the list gives 0 and
// keeps the cache as it is.
int ISCore_CacheSpreadImages(int spread);
void ISCore_UncacheSpreadImages();
