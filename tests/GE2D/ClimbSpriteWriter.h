// The climb's sprites, written with the ".anim" writer over the sample
// ball's layer images. The decor ball: "spin" turns the ball between its two
// frames, "drop" holds the second frame; both loop, so that a motion track's
// key frames choose between them. The block: "idle" (0) loops on the first
// frame, "collide" (1) shows the second frame once, so that a hit block
// plays it to its end and leaves the level.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "../GERender/AnimFileWriter.h"

namespace climbsprite {

inline std::vector<std::pair<std::string, animfile::Data>> files()
{
    using animfile::Animation;
    const Animation spin{"spin", 1, 1.0f, {{0, 0, 0, 0, 0}, {0.5f, 1, 0, 0, 0}, {1.0f, 0, 0, 0, 0}}};
    const Animation drop{"drop", 1, 0.5f, {{0, 1, 0, 0, 0}, {0.5f, 1, 0, 0, 0}}};
    const Animation idle{"idle", 1, 1.0f, {{0, 0, 0, 0, 0}, {1.0f, 0, 0, 0, 0}}};
    const Animation collide{"collide", 0, 0.5f, {{0, 1, 0, 0, 0}, {0.5f, 1, 0, 0, 0}}};
    return {{"AnimatedSprites/Ball/Ball.anim",
             animfile::animSet("Ball", {spin, drop}, {"body", "shade"}, {{16, 16, -16, -16}}, "")},
            {"AnimatedSprites/Block/Block.anim",
             animfile::animSet("Block", {idle, collide}, {"body", "shade"}, {{16, 16, -16, -16}}, "")}};
}

} // namespace climbsprite
