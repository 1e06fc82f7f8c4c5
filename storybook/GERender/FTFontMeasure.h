// The inputs a text's measure was made from, kept with its result so that
// the same measure is not made again.
#pragma once

#include <cstdint>
#include <string>

struct _FTFont;

// What a measure of a text (its box, its character boxes) was made from. A
// text measured again with the same font record, box and flags gives the
// same result while every character measures from the font's own table,
// whose widths stay as they are for the record's life (others measure from
// the glyph cache, which grows as they are drawn): the result kept stands.
struct FTMeasureKey {
    bool valid = false;
    const _FTFont* font = nullptr;
    uint32_t serial = 0;
    int width = 0, height = 0;
    uint32_t flags = 0;
    std::string text;

    // Whether a measure with these inputs gives the result kept with the key.
    bool Matches(_FTFont* font, const char* text, int width, int height, uint32_t flags) const;
    // Takes the inputs of the measure just made, or forgets when its result
    // may not stand for them.
    void Keep(_FTFont* font, const char* text, int width, int height, uint32_t flags);
};
