// The climb player's controller: action scripts as for any player, but the
// direction buttons never move it.
#pragma once
#include "GE2D/Controller/PlayerController.h"

class VorlController : public PlayerController {
public:
    explicit VorlController(XEntity* owner) : PlayerController(owner) {}
    bool update(float dt) override;
};
