// Fuzz target: any bytes as the system data archive "Data/SystemData.dat".
// Whatever loaded is saved; that file loads and saves to the same bytes again.
#include "FuzzFiles.h"
#include "Tomora/ArchiveResource.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The archive's path is relative: the target works in its own folder.
void enterFolder()
{
    static bool entered = false;
    if (entered)
        return;
    const std::string& folder = fuzzFolder("fuzzsystemdata");
    if (chdir(folder.c_str()) != 0)
        abort();
    mkdir("Data", 0755);
    entered = true;
}

void loadAndSave()
{
    ArchiveResource& archive = ArchiveResource::instance();
    archive.Clear();
    archive.Load();
    if (!archive.Save())
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    enterFolder();
    const std::string path = ArchiveResource::GetArchiveFullPath();
    writeBytes(path, data, size);
    loadAndSave();
    const std::string first = readBytes(path);
    loadAndSave();
    if (readBytes(path) != first)
        abort();
    return 0;
}
