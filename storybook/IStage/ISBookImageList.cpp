#include "IStage/ISBookImageList.h"

#include "GEBase/BinaryAccess.h"
#include "GEBase/File.h"
#include "GERender/GLTextureManager.h"
#include "GERender/TilingTexture.h"
#include "Tomora/QzEngine.h"

SpreadImageCache GSpreadImageCache;

namespace {

// A count that cannot fit in what is left of the file is taken for the end of
// the file: a damaged count must not size the lists beyond the file's bytes.
uint32_t ReadCount(BinaryAccess::DataReader<>& reader)
{
    uint32_t count = 0;
    reader.Read(count);
    if (count > reader.remaining()) {
        reader.SkipToEnd();
        return 0;
    }
    return count;
}

// A name whose length runs past the file's end is the end of the file.
void ReadName(BinaryAccess::DataReader<>& reader, std::string& name)
{
    if (reader.remaining() != 0 && !reader.Read(name))
        reader.SkipToEnd();
}

} // namespace

bool BookImageList::load(const std::string& path)
{
    spreadImages.clear();
    BinaryAccess::DataReader<> reader;
    if (!reader.Load(File::siblingWithExtension(path, "tix")))
        return false;
    if (!reader.Read(magic) || !reader.Read(version) || !reader.Read(headerWord) || magic != kMagic ||
        version != kVersion)
        return false;
    databasePath.clear();
    ReadName(reader, databasePath);
    if (!File::getFileStat(databasePath.c_str(), nullptr, nullptr, nullptr))
        return false;
    spreadImages.resize(ReadCount(reader));
    for (std::vector<std::string>& names : spreadImages) {
        names.resize(ReadCount(reader));
        for (std::string& name : names)
            ReadName(reader, name);
    }
    return true;
}

void SpreadImageCache::releaseImages()
{
    for (_TiTexture* image : images)
        Tix_Release(image);
    images.clear();
}

int SpreadImageCache::cacheImages(int spread)
{
    releaseImages();
    if (spread < 0 || spread >= static_cast<int>(spreadImages.size()))
        return 0;
    // The textures are gone for good once the renderer has shut down.
    if (!GLTextureManager::instance_)
        return 0;
    GLTextureManager::instance();
    const std::string& base = Tomora::QzEngine::instance().getBookBasePath();
    for (const std::string& name : spreadImages[spread]) {
        _TiTexture* image = nullptr;
        if (Tix_Load((base + name).c_str(), &image, false) == 0 && image)
            images.push_back(image);
    }
    return static_cast<int>(images.size());
}

int ISCore_LoadBookImageList()
{
    return GSpreadImageCache.load(Tomora::QzEngine::instance().getBookBasePath() + "TixBase") ? 1 : 0;
}

int ISCore_CacheSpreadImages(int spread)
{
    if (spread < 0 || spread >= static_cast<int>(GSpreadImageCache.spreadImages.size()))
        return 0;
    return GSpreadImageCache.cacheImages(spread);
}

void ISCore_UncacheSpreadImages()
{
    GSpreadImageCache.releaseImages();
}
