// The world of the race: making it registers the racer's class, it draws its
// objects sorted by depth and hands item pick-ups to the game script.
#pragma once
#include "MiniGames/GE2DGameBase/GE2DGameBaseWorld.h"

namespace RacingGame {

class RacingWorld : public rflx::RttiBind<RacingWorld, GE2DGameBaseWorld> {
public:
    RFLX_CLASS_HANDLE()
    static const rflx::PropDef* _getPropDefs(unsigned* count);
    // Registers "RacingPlayer" first, so that the race's level can make its
    // racer; a second registration is ignored.
    static rflx::ErrorCode _createInstance(rflx::RflxObject** out);
    static rflx::ErrorCode _destroyInstance(rflx::RflxObject* object);
    // The script class "RacingWorld".
    static void _initializeHook();

    RacingWorld() = default;
    ~RacingWorld() override = default;

    bool defaultMessageHandle(const XGameMsg& msg) override;
    // Depth sorting is always on in the race, whatever the level says.
    bool onLoadGame() override;

    static constexpr float kDefaultGravity = 10.0f;
    float Gravity = kDefaultGravity;
};

}  // namespace RacingGame
