// The mini-game object of the name "CatchObject": the catch game plays in
// its own catch scene, so a host scene given this name hosts an inert game.
#pragma once
#include "MiniGames/IMiniGameBase.h"

class MGCatchObject : public IMiniGameBase {
public:
    explicit MGCatchObject(const ParamMap& params) : IMiniGameBase(params) {}

    int enter() override { return 0; }
    int exit() override { return 0; }
    int render() override { return 0; }
    int update(float) override { return 0; }
    bool isMiniGameOver() override { return false; }
};
