// Fuzz target: any bytes as the player's progress file "Book.dat", read through
// the profile's own load from a file. Whatever loaded is saved back; that file
// then loads and saves to the same bytes again.
#include "FuzzFiles.h"
#include "UserProfile/PlayerProfile.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

const std::string& progressFile()
{
    static const std::string path = fuzzFolder("fuzzprogress") + "/Book.dat";
    return path;
}

// Loads the file into a new profile and saves it over the same file.
void loadAndSave(const std::string& path)
{
    PlayerProfile profile(path);
    profile.registerTitleArchives();
    profile.load();
    if (!profile.save())
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = progressFile();
    writeBytes(path, data, size);
    loadAndSave(path);
    const std::string first = readBytes(path);
    loadAndSave(path);
    if (readBytes(path) != first)
        abort();
    return 0;
}
