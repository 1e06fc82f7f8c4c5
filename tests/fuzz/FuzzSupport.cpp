#include "FuzzSupport.h"

#include "GEBase/trace.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fuzz {

namespace {

// Removes the folder and what it holds, its folders too (links are removed,
// never followed).
void removeFolder(const std::string& folder)
{
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            const std::string path = folder + "/" + name;
            struct stat info;
            if (lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
                removeFolder(path);
            else
                unlink(path.c_str());
        }
        closedir(dir);
    }
    rmdir(folder.c_str());
}

// SB_FUZZ_SCRATCH names a folder to use and keep instead, to look at what a
// target wrote (the ".xub" of a scene, say).
const std::string& scratchFolder()
{
    static const std::string folder = [] {
        if (const char* kept = getenv("SB_FUZZ_SCRATCH"))
            return std::string(kept);
        // Memory-backed when there is such a folder: every run writes a file.
        char inMemory[] = "/dev/shm/sb_fuzz_XXXXXX";
        char onDisk[] = "/tmp/sb_fuzz_XXXXXX";
        const char* made = mkdtemp(inMemory);
        if (!made)
            made = mkdtemp(onDisk);
        if (!made) {
            perror("fuzz: no scratch folder");
            abort();
        }
        static std::string removed;
        removed = made;
        atexit([] { removeFolder(removed); });
        return removed;
    }();
    return folder;
}

}  // namespace

void Quiet()
{
    static const bool done = [] {
        setTraceLevel(kTraceLevelBreak);
        return true;
    }();
    (void)done;
}

std::string ScratchPath(const char* name) { return scratchFolder() + "/" + name; }

std::string WriteScratch(const char* name, const uint8_t* data, size_t size)
{
    const std::string path = ScratchPath(name);
    FILE* file = fopen(path.c_str(), "wb");
    if (!file || (size && fwrite(data, 1, size, file) != size) || fclose(file) != 0) {
        perror(path.c_str());
        abort();
    }
    return path;
}

void RemoveScratch(const char* name) { unlink(ScratchPath(name).c_str()); }

std::string WriteConfigScratch(const char* base, const uint8_t* data, size_t size)
{
    size_t first = 0;
    while (first < size && (data[first] == ' ' || data[first] == '\t' || data[first] == '\r' || data[first] == '\n'))
        ++first;
    const bool xml = first < size && data[first] == '<';
    const std::string name(base);
    RemoveScratch((name + (xml ? ".par" : ".xml")).c_str());
    WriteScratch((name + (xml ? ".xml" : ".par")).c_str(), data, size);
    return ScratchPath(base);
}

}  // namespace fuzz
