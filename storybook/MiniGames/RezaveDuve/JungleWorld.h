// The world of the jungle rush: its runner class exists while it does, it
// hands item pick-ups to the game script and starts the view on the runner.
#pragma once
#include "MiniGames/GE2DGameBase/GE2DGameBaseWorld.h"

namespace RezaveDuve {

class JungleWorld : public rflx::RttiBind<JungleWorld, GE2DGameBaseWorld> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(JungleWorld)
    static const rflx::PropDef* _getPropDefs(unsigned* count);
    // The script class "JungleWorld".
    static void _initializeHook();

    // Registers the runner class "Pim".
    JungleWorld();
    // Removes "Pim": no level can make a runner without its world.
    ~JungleWorld() override;

    bool defaultMessageHandle(const XGameMsg& msg) override;
    bool onLoadGame() override;

    static constexpr float kDefaultGravity = 10.0f;
    float Gravity = kDefaultGravity;
};

}  // namespace RezaveDuve
