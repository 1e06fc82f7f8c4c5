// Writes tile map files (".wmp"), texture lists ("MapTextureNameList.mtext")
// and the TGA atlases of map textures; and builds all of them from the short
// text form kept beside the sample map. The map tests and make_climb_map use
// it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <zlib.h>

#include "GE2D/Map/XMapCompresser.h"
#include "../GERender/UdiWriter.h"

namespace mapfile {

using CompressedMap::MapTile;
using fixtures::Bytes;
using fixtures::putU16;
using fixtures::putU32;

const uint32_t kTextureListMagic = 0x4D544E4C;

// One layer as it is drawn up: its record values and its tiles, row-major.
struct LayerSpec {
    LayerSpec(uint8_t arrangement_, unsigned width_, unsigned height_, int16_t depth_)
        : arrangement(arrangement_), depth(depth_), width(width_), height(height_), tiles(size_t(width_) * height_)
    {
    }
    MapTile& at(unsigned x, unsigned y) { return tiles[size_t(y) * width + x]; }
    void fill(unsigned x, unsigned y, unsigned w, unsigned h, MapTile tile)
    {
        for (unsigned r = y; r < y + h && r < height; ++r)
            for (unsigned c = x; c < x + w && c < width; ++c)
                at(c, r) = tile;
    }

    uint8_t arrangement;
    uint8_t parallaxX = 100, parallaxY = 100, scrollX = 0, scrollY = 0;
    int16_t depth;
    unsigned width, height;
    std::vector<MapTile> tiles;
};

struct AnimSpec {
    uint32_t slot, flags, frames;
    float scrollRate, frameDuration;
};

// The inflated body of a map with the counts its header gives.
struct MapBody {
    Bytes body;
    unsigned blockCount = 0, tileCount = 0, layerCount = 0;
};

template <class T>
void putRaw(Bytes& out, const T& value)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof value);
}

// Each layer goes through the compressor of its arrangement.
inline MapBody mapBody(const std::vector<LayerSpec>& layers, const std::vector<AnimSpec>& animations)
{
    Bytes records, blocks, tiles;
    MapBody out;
    for (const LayerSpec& spec : layers) {
        auto layer = std::make_unique<CompressedMap::Layer>();
        layer->info = CompressedMap::MapLayerInfo{spec.parallaxX, spec.parallaxY, spec.scrollX, spec.scrollY, 0,
                                                  spec.arrangement, spec.depth, uint16_t(spec.width),
                                                  uint16_t(spec.height), 0, 0};
        for (unsigned y = 0; y < spec.height; ++y)
            for (unsigned x = 0; x < spec.width; ++x)
                layer->at(x, y) = spec.tiles[size_t(y) * spec.width + x];
        const unsigned rounded = (spec.width + 15) / 16 * 16;
        std::vector<unsigned short> blockOut(size_t(rounded / 16) * spec.height + 1);
        std::vector<MapTile> tileOut(size_t(rounded) * spec.height + 1);
        CompressedMap::XStandardArrangeCompressData record;
        int blockCount = 0, tileCount = 0;
        if (spec.arrangement == CompressedMap::kBlocked)
            CompressedMap::XStandardArrangeMapCompresser().compress(&record, *layer, blockOut.data(),
                                                                    tileOut.data(), blockCount, tileCount);
        else
            CompressedMap::XOrigArrangeMapCompresser().compress(&record, *layer, blockOut.data(), tileOut.data(),
                                                                blockCount, tileCount);
        CompressedMap::MapLayerInfo info = record;
        info.firstBlock = out.blockCount;
        info.firstTile = out.tileCount;
        putRaw(records, info);
        for (int i = 0; i < blockCount; ++i)
            putU16(blocks, blockOut[size_t(i)]);
        for (int i = 0; i < tileCount; ++i)
            putRaw(tiles, tileOut[size_t(i)]);
        out.blockCount += unsigned(blockCount);
        out.tileCount += unsigned(tileCount);
        ++out.layerCount;
    }
    out.body = records;
    out.body.insert(out.body.end(), blocks.begin(), blocks.end());
    out.body.insert(out.body.end(), tiles.begin(), tiles.end());
    putU32(out.body, unsigned(animations.size()));
    for (const AnimSpec& a : animations) {
        putU32(out.body, a.slot);
        putU32(out.body, a.flags);
        putU32(out.body, a.frames);
        putRaw(out.body, a.scrollRate);
        putRaw(out.body, a.frameDuration);
    }
    return out;
}

// Header, the body deflated with zlib, and the 4 bytes that close the file.
inline Bytes wmpFile(const MapBody& map)
{
    uLongf packedSize = compressBound(uLong(map.body.size()));
    Bytes packed(packedSize);
    compress2(packed.data(), &packedSize, map.body.data(), uLong(map.body.size()), 9);
    packed.resize(packedSize);
    Bytes out;
    putU32(out, 0);
    putU32(out, unsigned(24 + packed.size() + 4));
    putU32(out, unsigned(map.body.size() + 28));
    putU32(out, map.blockCount);
    putU32(out, map.tileCount);
    out.push_back(uint8_t(map.layerCount));
    out.resize(24);
    out.insert(out.end(), packed.begin(), packed.end());
    out.resize(out.size() + 4);
    return out;
}

inline Bytes wmpFile(const std::vector<LayerSpec>& layers, const std::vector<AnimSpec>& animations = {})
{
    return wmpFile(mapBody(layers, animations));
}

// A texture list of file names as given (each with its extension).
inline Bytes textureList(const std::vector<std::string>& files, uint32_t magic = kTextureListMagic)
{
    Bytes out;
    putU32(out, magic);
    putU32(out, unsigned(files.size()));
    for (const std::string& file : files) {
        putU32(out, unsigned(file.size()));
        out.insert(out.end(), file.begin(), file.end());
        out.push_back(0);
    }
    return out;
}

struct Rgb {
    uint8_t r, g, b;
};

// An uncompressed 32-bit TGA stored top row first; pixels are R, G, B, A.
inline Bytes tgaFile(unsigned width, unsigned height, const Bytes& rgba)
{
    Bytes out = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    putU16(out, width);
    putU16(out, height);
    out.push_back(32);
    out.push_back(0x28);  // 8 alpha bits, top row first
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        out.push_back(rgba[i + 2]);
        out.push_back(rgba[i + 1]);
        out.push_back(rgba[i]);
        out.push_back(rgba[i + 3]);
    }
    return out;
}

// A 64 x 64 atlas of 16 cells, row-major: each cell one colour inside a
// one-pixel rim of three quarters its brightness.
const unsigned kAtlasSide = 64;
inline Rgb rimOf(Rgb c) { return Rgb{uint8_t(c.r * 3 / 4), uint8_t(c.g * 3 / 4), uint8_t(c.b * 3 / 4)}; }
inline Rgb atlasPixel(const std::vector<Rgb>& cells, unsigned x, unsigned y)
{
    const Rgb fill = cells[(y / 16) * 4 + x / 16];
    const unsigned ox = x % 16, oy = y % 16;
    return ox == 0 || oy == 0 || ox == 15 || oy == 15 ? rimOf(fill) : fill;
}
inline Bytes atlasTga(const std::vector<Rgb>& cells)
{
    Bytes rgba;
    for (unsigned y = 0; y < kAtlasSide; ++y) {
        for (unsigned x = 0; x < kAtlasSide; ++x) {
            const Rgb c = atlasPixel(cells, x, y);
            rgba.insert(rgba.end(), {c.r, c.g, c.b, 255});
        }
    }
    return tgaFile(kAtlasSide, kAtlasSide, rgba);
}

// What the text form describes: the atlases in list order (slot i + 1 is
// atlas i), the layers, the texture animations, and the file names.
struct MapDescription {
    std::vector<std::string> atlasNames;
    std::vector<std::vector<Rgb>> atlasCells;
    std::vector<LayerSpec> layers;
    std::vector<AnimSpec> animations;
    std::string mapFile;
    std::string textureFolder;

    int slotOf(const std::string& atlas) const
    {
        for (size_t i = 0; i < atlasNames.size(); ++i)
            if (atlasNames[i] == atlas)
                return int(i) + 1;
        return -1;
    }
};

// Reads the text form; on an error, false with the line in *error. Lines:
//   map FILE                      the map file, relative to the description
//   textures FOLDER               the folder of the list and the atlases
//   atlas NAME RRGGBB x 16        an atlas and its cell colours
//   layer rows|blocks W H DEPTH PARALLAX_X PARALLAX_Y
//   fill X Y W H ATLAS CELL [FLAGS]   tiles of the last layer (FLAGS in hex)
//   scroll ATLAS u|v RATE         the atlas's texture scrolls
// Blank lines and lines from '#' are skipped.
inline bool parseDescription(const std::string& text, MapDescription& out, std::string* error)
{
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    auto fail = [&](const char* why) {
        if (error)
            *error = "line " + std::to_string(number) + ": " + why;
        return false;
    };
    while (std::getline(lines, line)) {
        ++number;
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string word;
        if (!(words >> word))
            continue;
        if (word == "map") {
            if (!(words >> out.mapFile))
                return fail("map needs a file");
        } else if (word == "textures") {
            if (!(words >> out.textureFolder))
                return fail("textures needs a folder");
        } else if (word == "atlas") {
            std::string name;
            if (!(words >> name))
                return fail("atlas needs a name");
            std::vector<Rgb> cells;
            std::string colour;
            while (words >> colour) {
                const unsigned long v = std::stoul(colour, nullptr, 16);
                cells.push_back(Rgb{uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
            }
            if (cells.size() != 16)
                return fail("an atlas has 16 cell colours");
            out.atlasNames.push_back(name);
            out.atlasCells.push_back(cells);
        } else if (word == "layer") {
            std::string kind;
            unsigned w = 0, h = 0, px = 0, py = 0;
            int depth = 0;
            if (!(words >> kind >> w >> h >> depth >> px >> py) || (kind != "rows" && kind != "blocks"))
                return fail("layer rows|blocks W H DEPTH PARALLAX_X PARALLAX_Y");
            out.layers.emplace_back(kind == "rows" ? CompressedMap::kRowMajor : CompressedMap::kBlocked, w, h,
                                    int16_t(depth));
            out.layers.back().parallaxX = uint8_t(px);
            out.layers.back().parallaxY = uint8_t(py);
        } else if (word == "fill") {
            unsigned x = 0, y = 0, w = 0, h = 0, cell = 0;
            std::string atlas, flags = "0";
            if (!(words >> x >> y >> w >> h >> atlas >> cell) || out.layers.empty())
                return fail("fill X Y W H ATLAS CELL [FLAGS] after a layer");
            words >> flags;
            const int slot = out.slotOf(atlas);
            if (slot < 0 || cell > 15)
                return fail("fill names an unknown atlas or cell");
            out.layers.back().fill(x, y, w, h,
                                   MapTile{uint8_t(cell), uint8_t(slot), uint8_t(std::stoul(flags, nullptr, 16)), 0});
        } else if (word == "scroll") {
            std::string atlas, axis;
            float rate = 0;
            if (!(words >> atlas >> axis >> rate) || out.slotOf(atlas) < 0 || (axis != "u" && axis != "v"))
                return fail("scroll ATLAS u|v RATE");
            out.animations.push_back(AnimSpec{uint32_t(out.slotOf(atlas)), axis == "u" ? 0x02u : 0x04u, 1, rate,
                                              0.2f});
        } else {
            return fail("unknown word");
        }
    }
    if (out.mapFile.empty() || out.textureFolder.empty())
        return fail("map and textures are needed");
    return true;
}

// The files of a description by path relative to it: the map, the texture
// list and one ".tga" atlas per name (listed as NAME.png, so that the map
// loads NAME.udi and else NAME.tga).
inline std::map<std::string, Bytes> describedFiles(const MapDescription& d)
{
    std::map<std::string, Bytes> files;
    files[d.mapFile] = wmpFile(d.layers, d.animations);
    std::vector<std::string> listed;
    for (size_t i = 0; i < d.atlasNames.size(); ++i) {
        listed.push_back(d.atlasNames[i] + ".png");
        files[d.textureFolder + "/" + d.atlasNames[i] + ".tga"] = atlasTga(d.atlasCells[i]);
    }
    files[d.textureFolder + "/MapTextureNameList.mtext"] = textureList(listed);
    return files;
}

inline bool readText(const std::string& path, std::string& text)
{
    FILE* in = fopen(path.c_str(), "rb");
    if (!in)
        return false;
    char buffer[4096];
    size_t n;
    text.clear();
    while ((n = fread(buffer, 1, sizeof buffer, in)) > 0)
        text.append(buffer, n);
    fclose(in);
    return true;
}

}  // namespace mapfile
