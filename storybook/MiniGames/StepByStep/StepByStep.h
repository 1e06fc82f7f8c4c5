// The step-by-step mini-game ("StepByStep2"): a script game whose script
// leads the player through its steps and is no longer resumed once the game
// is over; a press on an exit button plays the red cross.
#pragma once
#include "MiniGames/ScriptGame.h"

namespace sbs {

class StepByStep : public ScriptGame {
public:
    StepByStep(const ParamMap& params, void* outer);

protected:
    bool resumesWhenOver() const override;
    bool onExitPress() override;
};

}  // namespace sbs
