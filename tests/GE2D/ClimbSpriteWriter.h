// The climb's decor sprite, written with the ".anim" writer over the
// sample ball's layer images: "spin" turns the ball between its two frames,
// "drop" holds the second frame; both loop, so that a motion track's key
// frames choose between them.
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
    return {{"AnimatedSprites/Ball/Ball.anim",
             animfile::animSet("Ball", {spin, drop}, {"body", "shade"}, {{16, 16, -16, -16}}, "")}};
}

} // namespace climbsprite
