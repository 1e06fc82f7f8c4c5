// The whack-a-mole mini-game ("WhackAMole"): a script game whose script is
// resumed on every update, even once the game is over; its exit buttons'
// presses reach the script as any other press.
#pragma once
#include "MiniGames/ScriptGame.h"

namespace sbs {

class WhackAMole : public ScriptGame {
public:
    WhackAMole(const ParamMap& params, void* outer);

protected:
    bool resumesWhenOver() const override;
    bool onExitPress() override;
};

}  // namespace sbs
