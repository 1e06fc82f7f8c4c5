// The default movement of a character: in the air it falls, on the ground it
// runs, turns, jumps, picks up and changes depth layer; water does nothing
// and hands the character back to the air.
#pragma once
#include "GE2D/Map/TerrainManager.h"
#include "GEBase/FSMMachine.h"

class XCharacter;

class CPhxState_InAir : public FSMState {
public:
    explicit CPhxState_InAir(XCharacter* character) : FSMState(0), mCharacter(character) {}
    void update(float dt) override;
    int checkTransitions(float dt) override;

private:
    XCharacter* mCharacter;
};

class CPhxState_OnGround : public FSMState {
public:
    explicit CPhxState_OnGround(XCharacter* character) : FSMState(1), mCharacter(character) {}
    void enter() override;
    void update(float dt) override;
    int checkTransitions(float dt) override;

private:
    XCharacter* mCharacter;
    TerrainInfo mFloor;
};

class CPhxState_InWater : public FSMState {
public:
    // Water keeps nothing of the character until it has behaviour of its own.
    explicit CPhxState_InWater(XCharacter*) : FSMState(2) {}
    void enter() override {}
    void update(float) override {}
    int checkTransitions(float) override { return 0; }
};
