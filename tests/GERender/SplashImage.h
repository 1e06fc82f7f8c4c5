// The start-up splash "Data/Logo_Screen/bg1.udi": a 480 x 272 image, the
// screen's size, with 256 RGB 565 palette entries: a sky that darkens
// downwards, a sun and a green hill.
#pragma once

#include "UdiWriter.h"

namespace splash {

const unsigned kWidth = 480;
const unsigned kHeight = 272;
const unsigned kSkyEntries = 128;
const unsigned kSun = 200;
const unsigned kGround = 150;

// Entry i as R, G, B of 8 bits.
inline void entryColour(unsigned i, unsigned char rgb[3])
{
    if (i < kSkyEntries) {
        rgb[0] = static_cast<unsigned char>(64 + i / 2);
        rgb[1] = static_cast<unsigned char>(160 - i / 2);
        rgb[2] = 248;
    } else if (i == kSun) {
        rgb[0] = 248, rgb[1] = 216, rgb[2] = 40;
    } else if (i == kGround) {
        rgb[0] = 48, rgb[1] = 160, rgb[2] = 64;
    } else {
        rgb[0] = rgb[1] = rgb[2] = 0;
    }
}

inline unsigned indexAt(unsigned x, unsigned y)
{
    const int dx = static_cast<int>(x) - 360, dy = static_cast<int>(y) - 80;
    if (dx * dx + dy * dy < 40 * 40)
        return kSun;
    const int hill = 200 + (static_cast<int>(x) - 240) * (static_cast<int>(x) - 240) / 1200;
    if (static_cast<int>(y) >= hill)
        return kGround;
    return y * kSkyEntries / kHeight < kSkyEntries ? y * kSkyEntries / kHeight : kSkyEntries - 1;
}

inline fixtures::Bytes file()
{
    fixtures::Bytes body;
    for (unsigned i = 0; i < 256; ++i) {
        unsigned char rgb[3];
        entryColour(i, rgb);
        fixtures::putU16(body, ((rgb[0] >> 3) << 11) | ((rgb[1] >> 2) << 5) | (rgb[2] >> 3));
    }
    for (unsigned y = 0; y < kHeight; ++y)
        for (unsigned x = 0; x < kWidth; ++x)
            body.push_back(static_cast<unsigned char>(indexAt(x, y)));
    return fixtures::udiFile({kWidth, kHeight, 3, 16, 2}, body, true);
}

} // namespace splash
