// Writes ".udi" images: the test fixtures and the splash generator use it.
#pragma once

#include <vector>

#include <zlib.h>

namespace fixtures {

using Bytes = std::vector<unsigned char>;

inline void putU16(Bytes& out, unsigned v)
{
    out.push_back(static_cast<unsigned char>(v));
    out.push_back(static_cast<unsigned char>(v >> 8));
}

inline void putU32(Bytes& out, unsigned v)
{
    putU16(out, v & 0xFFFF);
    putU16(out, v >> 16);
}

struct UdiHeader {
    unsigned width, height, format, bits, paletteKind;
};

// A ".udi" file: the header, then the body raw or compressed with zlib.
inline Bytes udiFile(const UdiHeader& h, const Bytes& body, bool compressed)
{
    Bytes stored = body;
    if (compressed) {
        uLongf size = compressBound(body.size());
        stored.resize(size);
        compress(stored.data(), &size, body.data(), body.size());
        stored.resize(size);
    }
    Bytes out = {'U', 'D', 'I', 0, 0, 0, 0, 0};
    putU32(out, 36 + body.size());
    putU32(out, 36 + stored.size());
    putU16(out, h.width);
    putU16(out, h.height);
    out.push_back(compressed ? 1 : 0);
    out.resize(24);
    out.push_back(static_cast<unsigned char>(h.format));
    out.push_back(static_cast<unsigned char>(h.bits));
    out.push_back(0);
    out.push_back(static_cast<unsigned char>(h.paletteKind));
    out.resize(36);
    out.insert(out.end(), stored.begin(), stored.end());
    return out;
}

} // namespace fixtures
