// The racer's movement: in the air it falls and keeps speeding up, on the
// ground it runs and changes depth layer by the move code; its controller
// runs it to the right and reads the touch and the up and down buttons.
#pragma once
#include "MiniGames/AutoRunner.h"
#include "GE2D/Map/TerrainManager.h"
#include "GEBase/FSMMachine.h"

namespace RacingGame {
class RacingPlayer;
}  // namespace RacingGame

namespace PhxStatusForRacing {

class InAir : public FSMState {
public:
    explicit InAir(RacingGame::RacingPlayer* player);
    void update(float dt) override;
    int checkTransitions(float dt) override;

private:
    // The world's gravity is looked up at each step: the racer may be placed
    // in a world of another class, which has none.
    RacingGame::RacingPlayer* mPlayer;
};

class OnGround : public FSMState {
public:
    explicit OnGround(RacingGame::RacingPlayer* player);
    void enter() override;
    void update(float dt) override;
    int checkTransitions(float dt) override;

private:
    RacingGame::RacingPlayer* mPlayer;
    TerrainInfo mFloor;
};

// Runs the player to the right; a touch sets the jump action, up or down
// alone a layer change.
class RacingPlayerController : public AutoRunner::RunnerController {
public:
    explicit RacingPlayerController(RacingGame::RacingPlayer* owner);

protected:
    void steer() override;
};

}  // namespace PhxStatusForRacing
