// The climb's world: it hands every star the player collects to the game
// script's global function "gotItem".
#pragma once
#include "MiniGames/GE2DGameBase/GE2DGameBaseWorld.h"

class ClimbGameWorld : public rflx::RttiBind<ClimbGameWorld, GE2DGameBaseWorld> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(ClimbGameWorld)
    static const rflx::PropDef* _getPropDefs(unsigned* count)
    {
        if (count)
            *count = 0;
        return nullptr;
    }

    bool defaultMessageHandle(const XGameMsg& msg) override;
};
