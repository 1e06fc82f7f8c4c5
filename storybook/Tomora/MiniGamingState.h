// The page state of a running mini-game: the engine stays in it until the
// stage reports that the game's scene has gone.
#pragma once
#include "Tomora/tSpreadState.h"

namespace Tomora {

class MiniGamingState : public tSpreadState<ESS_MiniGame> {
public:
    void onEnter() override { mGameExited = false; }

    // Set by the stage once the game's layer has been emptied.
    bool mGameExited = false;
};

} // namespace Tomora
