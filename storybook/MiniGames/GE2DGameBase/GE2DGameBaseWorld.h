// The world mini-games: a game world that runs in the mini-game layer.
#pragma once
#include "GE2D/XBaseGameWorld.h"

class GE2DGameBaseWorld : public XBaseGameWorld {
public:
    // Starts the running level again.
    virtual void replay();
};

// The running world game, null when none runs; the stage's pause call sets
// its paused flag through it.
extern GE2DGameBaseWorld* g_MiniGameWorld;
