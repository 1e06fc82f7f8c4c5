// Fuzz target: any bytes as the player's progress file "Book.dat", read through
// the profile's own load from a file. Whatever loaded is saved back; that file
// then loads and saves to the same bytes again.
#include "UserProfile/PlayerProfile.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

const std::string& progressFile()
{
    static std::string path;
    if (path.empty()) {
        char pattern[] = "/tmp/fuzzprogressXXXXXX";
        const char* folder = mkdtemp(pattern);
        if (!folder)
            abort();
        path = std::string(folder) + "/Book.dat";
    }
    return path;
}

std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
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
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    loadAndSave(path);
    const std::string first = readBytes(path);
    loadAndSave(path);
    if (readBytes(path) != first)
        abort();
    return 0;
}
