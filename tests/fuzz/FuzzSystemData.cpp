// Fuzz target: any bytes as the system data archive "Data/SystemData.dat".
// Whatever loaded is saved; that file, loaded twice, saves to the same bytes.
#include "FuzzFiles.h"
#include "FuzzSupport.h"
#include "Tomora/ArchiveResource.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace {

// The archive's path is relative to the working directory: a folder of this
// process with its own "Data" stands in for the title's folder.
const std::string& folder()
{
    static const std::string path = [] {
        fuzz::Quiet();
        const std::string& made = fuzzFolder("fuzzsystemdata");
        if (mkdir((made + "/Data").c_str(), 0755) != 0)
            abort();
        return made;
    }();
    return path;
}

// Loads the file loads times into an empty archive and saves it; the file's
// bytes after the save.
bool loadAndSave(int loads, std::string& saved)
{
    bool ok = false;
    inFolder(folder(), [&] {
        ArchiveResource& archive = ArchiveResource::instance();
        archive.Clear();
        for (int i = 0; i < loads; ++i)
            archive.Load();
        ok = archive.Save();
        saved = readBytes(ArchiveResource::GetArchiveFullPath());
    });
    return ok;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    writeBytes(folder() + "/" + ArchiveResource::GetArchiveFullPath(), data, size);
    std::string first;
    std::string second;
    if (!loadAndSave(1, first))
        abort();
    // The saved file reads back to the same records, and loading it a second
    // time merges nothing new.
    if (!loadAndSave(2, second) || second != first)
        abort();
    return 0;
}
