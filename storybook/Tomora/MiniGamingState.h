// The page state of a running mini-game: the engine stays in it until the
// stage reports that the game's scene has gone.
#pragma once
#include "Tomora/tSpreadState.h"

namespace Tomora {

class MiniGamingState : public tSpreadState<ESS_MiniGame> {
public:
    // Makes the handed spread and page current (-1, -1 when none was handed)
    // and clears the exit flag.
    void onEnter() override;
    // Once the game has gone: launches the page the game returns to.
    void onUpdate(const int& ms) override;

    // Set by the stage once the game's layer has been emptied.
    bool mGameExited = false;
};

} // namespace Tomora
