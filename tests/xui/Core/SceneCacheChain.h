// The bytes of a scene cache (".xub") whose nodes form one chain: a canvas,
// then elements, each the only child of the one before. Deep chains are made
// in the test that reads them rather than kept as files.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

namespace xuitest {

// levels nodes (at least 1); scene is the path the header names.
inline std::string SceneCacheChain(const std::string& scene, int levels)
{
    const size_t kNodeBytes = 64 + 7 * 4 + 4;
    std::string bytes;
    bytes.reserve(4 + 272 + size_t(levels) * kNodeBytes + 4);
    auto word = [&bytes](uint32_t w) { bytes.append(reinterpret_cast<const char*>(&w), sizeof w); };
    auto field = [&bytes](const std::string& text, size_t size) {
        bytes += text.substr(0, size - 1);
        bytes.append(size - std::min(text.size(), size - 1), '\0');
    };
    // Header size, magic, version, path field size, source time, path.
    word(272);
    word(0x58554230);
    word(0x0001000E);
    word(256);
    word(0);
    field(scene, 256);
    for (int level = 0; level < levels; ++level) {
        const bool last = level + 1 == levels;
        field(level ? "XuiElement" : "XuiCanvas", 64);
        word(0);                // property record size
        word(0);                // properties
        word(last ? 0 : 60);    // child record size
        word(last ? 0 : 1);     // children
        word(0);                // named frames
        word(0);                // named frames stored
        word(0);                // subtimelines
        word(0);                // flags
        if (level == 0)
            word(0);            // the root's value pool
    }
    return bytes;
}

}  // namespace xuitest
