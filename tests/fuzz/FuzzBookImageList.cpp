// Fuzz target: any bytes as a book's image list "TixBase.tix". The list names
// its database; "tiles.db" exists in the scratch folder, so lists naming it
// reach the spreads. No count may size the lists beyond the file's bytes.
#include "FuzzFiles.h"
#include "GEBase/trace.h"
#include "IStage/ISBookImageList.h"

#include <cstdlib>
#include <string>

namespace {

const std::string& folder()
{
    static const std::string path = [] {
        setTraceLevel(0);
        const std::string& made = fuzzFolder("fuzzbookimagelist");
        writeBytes(made + "/tiles.db", nullptr, 0);
        return made;
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    writeBytes(folder() + "/TixBase.tix", data, size);
    BookImageList list;
    // The list names its database relative to the working directory.
    bool loaded = false;
    inFolder(folder(), [&] { loaded = list.load(folder() + "/TixBase"); });
    if (!loaded && !list.spreadImages.empty())
        abort();
    size_t names = 0;
    for (const std::vector<std::string>& spread : list.spreadImages) {
        if (spread.size() > size)
            abort();
        names += spread.size();
        for (const std::string& name : spread)
            if (name.size() > size)
                abort();
    }
    if (list.spreadImages.size() > size || names > 2 * size)
        abort();
    return 0;
}
