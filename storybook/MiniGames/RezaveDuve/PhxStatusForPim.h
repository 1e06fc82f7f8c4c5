// The runner's movement: in the air it falls and keeps speeding up, on the
// ground it runs along the floor; its controller runs it to the right on
// every step while the player may play.
#pragma once
#include "MiniGames/AutoRunner.h"
#include "GE2D/Map/TerrainManager.h"
#include "GEBase/FSMMachine.h"

namespace RezaveDuve {
class Pim;
}  // namespace RezaveDuve

namespace PhxStatusForPim {

class InAir : public FSMState {
public:
    explicit InAir(RezaveDuve::Pim* pim);
    void update(float dt) override;
    int checkTransitions(float dt) override;

private:
    // The world's gravity is looked up at each step: the runner may be
    // placed in a world of another class, which has none.
    RezaveDuve::Pim* mPim;
};

class OnGround : public FSMState {
public:
    explicit OnGround(RezaveDuve::Pim* pim);
    void enter() override;
    void update(float dt) override;
    int checkTransitions(float dt) override;

private:
    RezaveDuve::Pim* mPim;
    TerrainInfo mFloor;
};

// Runs the player to the right on every step.
class PimController : public AutoRunner::RunnerController {
public:
    explicit PimController(RezaveDuve::Pim* owner);

protected:
    void steer() override;
};

}  // namespace PhxStatusForPim
