// The climb's sprites, written with the ".anim" writer over the sample
// ball's layer images. The decor ball: "spin" turns the ball between its two
// frames, "drop" holds the second frame; both loop, so that a motion track's
// key frames choose between them. The block: "idle" (0) loops on the first
// frame, "collide" (1) shows the second frame once, so that a hit block
// plays it to its end and leaves the level. The climber: wait (0), climb
// (1), a spare (2), the jumps towards layer 1 (3) and layer 0 (4), caught in
// a cobweb (5, one second) and stopped (6, one second); the last two play
// once, their lengths being how long a block holds the climber. The star:
// "shine" (0) loops, "collect" (1) plays once, and its end takes the star
// out of the level.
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
    const Animation wait{"wait", 1, 1.0f, {{0, 0, 0, 0, 0}, {1.0f, 0, 0, 0, 0}}};
    const Animation climb{"climb", 1, 0.5f, {{0, 0, 0, 0, 0}, {0.25f, 1, 0, 0, 0}, {0.5f, 0, 0, 0, 0}}};
    const Animation spare{"spare", 1, 1.0f, {{0, 1, 0, 0, 0}, {1.0f, 1, 0, 0, 0}}};
    const Animation jumpRight{"jumpright", 1, 0.2f, {{0, 1, 0, 0, 0}, {0.2f, 1, 0, 0, 0}}};
    const Animation jumpLeft{"jumpleft", 1, 0.2f, {{0, 1, 0, 0, 0}, {0.2f, 1, 0, 0, 0}}};
    const Animation cobweb{"cobweb", 0, 1.0f, {{0, 1, 0, 0, 0}, {0.5f, 0, 0, 0, 0}, {1.0f, 1, 0, 0, 0}}};
    const Animation stopped{"stopped", 0, 1.0f, {{0, 0, 0, 0, 0}, {1.0f, 0, 0, 0, 0}}};
    const Animation shine{"shine", 1, 0.6f, {{0, 0, 0, 0, 0}, {0.3f, 1, 0, 0, 0}, {0.6f, 0, 0, 0, 0}}};
    const Animation collect{"collect", 0, 0.5f, {{0, 1, 0, 0, 0}, {0.5f, 1, 0, 0, 0}}};
    return {{"AnimatedSprites/Ball/Ball.anim",
             animfile::animSet("Ball", {spin, drop}, {"body", "shade"}, {{16, 16, -16, -16}}, "")},
            {"AnimatedSprites/Block/Block.anim",
             animfile::animSet("Block", {idle, collide}, {"body", "shade"}, {{16, 16, -16, -16}}, "")},
            {"AnimatedSprites/Climber/Climber.anim",
             animfile::animSet("Climber", {wait, climb, spare, jumpRight, jumpLeft, cobweb, stopped},
                               {"body", "shade"}, {{16, 16, -16, -16}}, "")},
            {"AnimatedSprites/Star/Star.anim",
             animfile::animSet("Star", {shine, collect}, {"body", "shade"}, {{16, 16, -16, -16}}, "")}};
}

} // namespace climbsprite
