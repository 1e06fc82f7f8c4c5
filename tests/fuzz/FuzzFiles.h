// Files of the fuzz targets: one scratch folder per target process, and the
// input bytes written to and read back from the files the loaders open.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

// A new folder under /tmp named after prefix, made on the first call.
inline const std::string& fuzzFolder(const char* prefix)
{
    static std::string folder;
    if (folder.empty()) {
        std::string pattern = std::string("/tmp/") + prefix + "XXXXXX";
        const char* made = mkdtemp(&pattern[0]);
        if (!made)
            abort();
        folder = made;
    }
    return folder;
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
