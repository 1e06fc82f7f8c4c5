// Writes the animated sprites of the jungle runner and the racer with the
// ".anim" writer, over two layer images ("body", "shade") of two frames:
// make_runner_sprites <folder holding Jungle/ and Race/>
// The runner: run (0, looping), take-off (1), rising (2), a spare (3),
// falling (4), landing (5), stumble (6, one second, played once: its
// length is how long a block holds the runner) and idle (7). The racer: run
// (0), flight (1) and slowed (2, played once, its length the hold of a
// "Slow" block). The jungle's runner and block also get a third body frame,
// written here with their body layer files: the runner's stumble (amber,
// with crossed eyes) and the block breaking up (four pieces, gaps between),
// which its collide animation (1) shows once before the block leaves.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "GERender/AnimFileWriter.h"

namespace {

typedef std::vector<unsigned char> Bytes;

const unsigned kPage = 64;  // a body page: rows of four 16 x 16 cells
const unsigned kFrame = 32; // a frame: two by two cells

struct Rgba {
    unsigned char r, g, b, a;
};

// The body layer file: `frames` frames of 32 x 32, frame n on page row n,
// its four cells left to right, top to bottom (cell format 1).
Bytes bodyLayer(unsigned frames)
{
    Bytes d = {'L', 'A', 'T', 'S'};
    auto u16 = [&d](unsigned v) { d.insert(d.end(), {uint8_t(v), uint8_t(v >> 8)}); };
    auto u32 = [&](unsigned v) { u16(v & 0xFFFF), u16(v >> 16); };
    u32(frames);
    u32(1);
    u32(0);
    for (unsigned n = 0; n < frames; ++n) {
        u16(kFrame), u16(kFrame), u16(4);
        for (unsigned c = 0; c < 4; ++c)
            d.insert(d.end(), {0, uint8_t(c), uint8_t(n), uint8_t(c % 2), uint8_t(c / 2)});
    }
    return d;
}

// The body page (a 64 x 64 TGA, 32-bit, top row first) of frames drawn by
// `pixel(frame, x, y)` in frame coordinates.
Bytes bodyPage(unsigned frames, const std::function<Rgba(unsigned, unsigned, unsigned)>& pixel)
{
    Bytes d = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, kPage, 0, kPage, 0, 32, 0x28};
    for (unsigned y = 0; y < kPage; ++y) {
        for (unsigned x = 0; x < kPage; ++x) {
            const unsigned frame = y / 16, cell = x / 16;
            Rgba c{0, 0, 0, 0};
            if (frame < frames)
                c = pixel(frame, cell % 2 * 16 + x % 16, cell / 2 * 16 + y % 16);
            d.insert(d.end(), {c.b, c.g, c.r, c.a});
        }
    }
    return d;
}

const Rgba kRunnerGreen{64, 208, 48, 255};
const Rgba kStumbleAmber{240, 160, 32, 255};
const Rgba kEyeInk{64, 32, 16, 255};
const Rgba kBlockRed{220, 40, 40, 255};
const Rgba kClear{0, 0, 0, 0};

Rgba runnerPixel(unsigned frame, unsigned x, unsigned y)
{
    if (frame < 2)
        return kRunnerGreen;
    // Two crossed eyes, 5 x 5, centred at (10, 10) and (21, 10).
    for (unsigned eye : {10u, 21u}) {
        const int dx = int(x) - int(eye), dy = int(y) - 10;
        if (dx >= -2 && dx <= 2 && (dx == dy || dx == -dy))
            return kEyeInk;
    }
    return kStumbleAmber;
}

// The broken block: four 12 x 12 pieces in the corners, the gaps between
// them clear.
Rgba blockPixel(unsigned frame, unsigned x, unsigned y)
{
    if (frame < 2)
        return kBlockRed;
    const bool inPieceX = x < 12 || x >= 20, inPieceY = y < 12 || y >= 20;
    return inPieceX && inPieceY ? kBlockRed : kClear;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: make_runner_sprites <games folder>\n");
        return 2;
    }
    using animfile::Animation;
    const Animation run{"run", 1, 0.4f, {{0, 0, 0, 0, 0}, {0.2f, 1, 0, 0, 0}, {0.4f, 0, 0, 0, 0}}};
    const Animation takeOff{"takeoff", 0, 0.1f, {{0, 1, 0, 0, 0}, {0.1f, 1, 0, 0, 0}}};
    const Animation rise{"rise", 1, 0.5f, {{0, 1, 0, 0, 0}, {0.5f, 1, 0, 0, 0}}};
    const Animation spare{"spare", 1, 1.0f, {{0, 0, 0, 0, 0}, {1.0f, 0, 0, 0, 0}}};
    const Animation fall{"fall", 1, 0.5f, {{0, 0, 0, 0, 0}, {0.5f, 0, 0, 0, 0}}};
    const Animation land{"land", 0, 0.1f, {{0, 0, 0, 0, 0}, {0.1f, 0, 0, 0, 0}}};
    const Animation stumble{"stumble", 0, 1.0f, {{0, 2, 0, 0, 0}, {1.0f, 2, 0, 0, 0}}};
    const Animation idle{"idle", 1, 1.0f, {{0, 0, 0, 0, 0}, {1.0f, 0, 0, 0, 0}}};
    const Animation slowed{"slowed", 0, 0.5f, {{0, 1, 0, 0, 0}, {0.25f, 0, 0, 0, 0}, {0.5f, 1, 0, 0, 0}}};
    const Animation blockIdle{"idle", 1, 1.0f, {{0, 0, 0, 0, 0}, {1.0f, 0, 0, 0, 0}}};
    const Animation blockCollide{"collide", 0, 0.5f, {{0, 2, 0, 0, 0}, {0.5f, 2, 0, 0, 0}}};
    const std::vector<std::pair<std::string, animfile::Data>> files = {
        {"Jungle/AnimatedSprites/Runner/Runner.anim",
         animfile::animSet("Runner", {run, takeOff, rise, spare, fall, land, stumble, idle}, {"body", "shade"},
                           {{16, 16, -16, -16}}, "")},
        {"Jungle/AnimatedSprites/Runner/Runner_body.tal", bodyLayer(3)},
        {"Jungle/AnimatedSprites/Runner/Runner_body_page0.tga", bodyPage(3, runnerPixel)},
        {"Jungle/AnimatedSprites/Block/Block.anim",
         animfile::animSet("Block", {blockIdle, blockCollide}, {"body", "shade"}, {{16, 16, -16, -16}}, "")},
        {"Jungle/AnimatedSprites/Block/Block_body.tal", bodyLayer(3)},
        {"Jungle/AnimatedSprites/Block/Block_body_page0.tga", bodyPage(3, blockPixel)},
        {"Race/AnimatedSprites/Racer/Racer.anim",
         animfile::animSet("Racer", {run, rise, slowed}, {"body", "shade"}, {{16, 16, -16, -16}}, "")}};
    const std::string folder = argv[1];
    for (const auto& file : files) {
        const std::string path = folder + "/" + file.first;
        FILE* out = fopen(path.c_str(), "wb");
        if (!out || fwrite(file.second.data(), 1, file.second.size(), out) != file.second.size() || fclose(out) != 0) {
            fprintf(stderr, "make_runner_sprites: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
