// Writes the animated sprites of the jungle runner and the racer with the
// ".anim" writer, over two layer images ("body", "shade") of two frames:
// make_runner_sprites <folder holding Jungle/ and Race/>
// The runner: run (0, looping), take-off (1), rising (2), a spare (3),
// falling (4), landing (5), stumble (6, half a second, played once: its
// length is how long a block holds the runner) and idle (7). The racer: run
// (0), flight (1) and slowed (2, played once, its length the hold of a
// "Slow" block).
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "GERender/AnimFileWriter.h"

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
    const Animation stumble{"stumble", 0, 0.5f, {{0, 1, 0, 0, 0}, {0.25f, 0, 0, 0, 0}, {0.5f, 1, 0, 0, 0}}};
    const Animation idle{"idle", 1, 1.0f, {{0, 0, 0, 0, 0}, {1.0f, 0, 0, 0, 0}}};
    const Animation slowed{"slowed", 0, 0.5f, {{0, 1, 0, 0, 0}, {0.25f, 0, 0, 0, 0}, {0.5f, 1, 0, 0, 0}}};
    const std::vector<std::pair<std::string, animfile::Data>> files = {
        {"Jungle/AnimatedSprites/Runner/Runner.anim",
         animfile::animSet("Runner", {run, takeOff, rise, spare, fall, land, stumble, idle}, {"body", "shade"},
                           {{16, 16, -16, -16}}, "")},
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
