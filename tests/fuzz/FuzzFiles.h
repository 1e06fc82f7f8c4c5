// Files of the fuzz targets: one scratch folder per target process, the input
// bytes written to and read back from the files the loaders open, and loaders
// that read relative to the working directory.
#pragma once
#include "FuzzSupport.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// A folder named prefix in the process's scratch folder (memory-backed where
// there is one, removed at exit), made on the first call.
inline const std::string& fuzzFolder(const char* prefix)
{
    static std::string folder;
    if (folder.empty()) {
        const std::string made = fuzz::ScratchPath(prefix);
        if (mkdir(made.c_str(), 0755) != 0 && errno != EEXIST)
            abort();
        folder = made;
    }
    return folder;
}

// Runs work with folder as the working directory, then goes back: libFuzzer
// reads its corpus and writes what it finds relative to the directory it was
// started in, so checks that abort come after, back in that directory.
template <class Work>
void inFolder(const std::string& folder, Work work)
{
    const int here = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (here < 0 || chdir(folder.c_str()) != 0)
        abort();
    work();
    if (fchdir(here) != 0)
        abort();
    close(here);
}

inline void writeBytes(const std::string& path, const uint8_t* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

inline std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
