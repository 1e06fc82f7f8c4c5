// The world mini-games: a physics world game that runs in the mini-game layer.
#pragma once

class GE2DGameBaseWorld {
public:
    virtual ~GE2DGameBaseWorld() = default;
    // Starts the running level again.
    virtual void replay();

    // The game stands still while set.
    bool m_bPaused = false;
};

// The running world game, null when none runs.
extern GE2DGameBaseWorld* g_MiniGameWorld;
