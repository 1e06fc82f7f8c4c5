// The two movement states of the climb's player: on a side it climbs at the
// tuned speed; in the air it flies across until it touches the other side.
#pragma once
#include "GE2D/Map/TerrainManager.h"
#include "GEBase/FSMMachine.h"

class PlayerVorl;

class Player_OnGround : public FSMState {
public:
    // Copies the player's tuning into the state's file-wide values.
    explicit Player_OnGround(PlayerVorl* player);
    void enter() override;
    void update(float dt) override;
    int checkTransitions(float dt) override;
    void exit() override {}
    void init() override {}

private:
    void doControl();

    PlayerVorl* mPlayer;
    TerrainInfo mFloor;
};

class Player_InAir : public FSMState {
public:
    explicit Player_InAir(PlayerVorl* player) : FSMState(0), mPlayer(player) {}
    void enter() override;
    void update(float dt) override;
    int checkTransitions(float dt) override;
    void exit() override {}
    void init() override {}

private:
    PlayerVorl* mPlayer;
};
