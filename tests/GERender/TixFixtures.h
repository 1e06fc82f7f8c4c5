// Tile databases and bank files built in memory for the tiled-image tests.
#pragma once

#include <string>
#include <vector>

#include "ImageFixtures.h"

namespace tixfix {

using fixtures::Bytes;

constexpr unsigned kBankSignature = 0x5354414C;

// Places cell (x, y) of the picture, counted in cells of 16 pixels, in slot (column, row) of a
// page. bank() stores each field in one byte, so values must stay below 256.
struct Cell {
    unsigned page, column, row, x, y;
};

struct Image {
    unsigned paddedWidth, paddedHeight, width, height;
    std::vector<Cell> cells;
};

struct Entry {
    std::string bankFile, key;
    unsigned index;
};

// The length goes first, in bytes and as 16 bits, and no closing zero follows the text.
inline void putText(Bytes& out, std::string const& text)
{
    fixtures::putU16(out, unsigned(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

inline Bytes dataBase(std::string const& prefix, std::vector<Entry> const& entries)
{
    Bytes out;
    fixtures::putU16(out, unsigned(entries.size()));
    putText(out, prefix);
    for (Entry const& e : entries) {
        putText(out, e.bankFile);
        putText(out, e.key);
        fixtures::putU16(out, e.index);
    }
    return out;
}

// The header takes 16 bytes; an image adds 10, and 5 more for each cell, so one image of 6 cells
// makes 56 bytes. Format and signature are parameters so that a test can write a bank that gets
// refused.
inline Bytes bank(std::vector<Image> const& images, unsigned format = 2, unsigned signature = kBankSignature)
{
    Bytes out;
    fixtures::putU32(out, signature);
    fixtures::putU32(out, unsigned(images.size()));
    fixtures::putU32(out, format);
    fixtures::putU32(out, 16);
    for (Image const& image : images) {
        for (unsigned v : {image.paddedWidth, image.paddedHeight, image.width, image.height})
            fixtures::putU16(out, v);
        fixtures::putU16(out, unsigned(image.cells.size()));
        for (Cell const& c : image.cells)
            out.insert(out.end(), {(unsigned char)c.page, (unsigned char)c.column, (unsigned char)c.row,
                                   (unsigned char)c.x, (unsigned char)c.y});
    }
    return out;
}

// A w x h picture whose cells all lie on one page, slot (x, y) for cell
// (x, y).
inline Image wholeImage(unsigned w, unsigned h, unsigned page = 0)
{
    // Rounds up to whole cells: 40 x 20 becomes 48 x 32, which is 3 x 2 cells.
    Image image{(w + 15) / 16 * 16, (h + 15) / 16 * 16, w, h, {}};
    for (unsigned y = 0; y < image.paddedHeight / 16; ++y)
        for (unsigned x = 0; x < image.paddedWidth / 16; ++x)
            image.cells.push_back({page, x, y, x, y});
    return image;
}

}  // namespace tixfix
