// One spread of a loaded book with the pages it owns. The page list, names,
// indexes and flags are read from the spread file at book load (preCache);
// music, hints and graphs only while the spread is the cached one (cache,
// unCache). Its properties are the keys under which the book cache stores it.
#pragma once
#include "GEBase/RflxBind.h"

#include <string>
#include <vector>

struct _XUIOBJ;

namespace Tomora {

class PageResource;

class SpreadResource : public rflx::RttiBind<SpreadResource, rflx::RflxObject> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(SpreadResource)
    static const rflx::PropDef* _getPropDefs(unsigned* count);

    SpreadResource() = default;
    // Runs destroy().
    virtual ~SpreadResource();
    SpreadResource(const SpreadResource&) = delete;
    SpreadResource& operator=(const SpreadResource&) = delete;

    // Uncaches, deletes every page and empties the page list.
    void destroy();
    // Exchanges every member with other.
    void swap(SpreadResource& other);

    // Builds the page list from the spread file: names, indexes, read-to-me
    // and cheat flags, mini-game ids and activities. False when the file does
    // not parse or has no "Spread" root.
    bool preCache();
    // Reads each page's music, ambient sound, hints and graphs from the spread
    // file, after releasing what an earlier call built.
    bool cache();
    // Releases the graphs and hints cache built.
    void unCache();
    // The page list from the pages' "Index" and "Name" alone, by a text scan.
    bool preCacheFast();

    unsigned int version = 2;
    int lastModifyTime = 0;
    // The spread file.
    std::string resourcePath;
    // The spread's UI scene and skin files.
    std::string XuiPath;
    std::string XuiSkinPath;
    std::string spreadName;
    // From the book file's "Index"; -1 for a spread that names none.
    int spreadIndex = -1;
    std::vector<PageResource*> pageList;

    // The spread scene's end-of-book answer buttons, bound once the scene has
    // loaded; not stored.
    _XUIOBJ* eobAnswers[3] = {nullptr, nullptr, nullptr};
    int eobAnswerCount = 0;

private:
    // Sorts the pages by index and traces every page out of its place.
    void sortPages();
};

} // namespace Tomora
