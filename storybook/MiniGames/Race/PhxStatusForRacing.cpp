/*
 * Moves the racer with one state for the air and one for the ground, both working directly on the
 * player's velocity. AutoRunner does the shared speed arithmetic and decides the transitions; the
 * ground state adds slope alignment, layer changes and the shift of the collision box. The
 * controller supplies the move and jump codes, and the ground step acts on the move code.
 */
#include "MiniGames/Race/PhxStatusForRacing.h"

#include "GeneralLibrary/InputSystem/InputManager.h"
#include "MiniGames/AutoRunner.h"
#include "MiniGames/Race/RacingPlayer.h"
#include "MiniGames/Race/RacingWorld.h"

namespace PhxStatusForRacing {

namespace {

typedef XEntity::Box Box;
typedef XEntity::Vec2 Vec2;

// RacingPlayer.cpp keeps its own constant of the same value for the length of the layer-change
// state. Change both together, or the switch and its state would last different times.
const float kLayerChangeTime = 0.2f;

}  // namespace

InAir::InAir(RacingGame::RacingPlayer* player) : FSMState(0), mPlayer(player) {}

void InAir::update(float dt)
{
    RacingGame::RacingPlayer& p = *mPlayer;
    // The cast also gives null when the player has no world, so that case falls back to the
    // default gravity too.
    const RacingGame::RacingWorld* world = dynamic_cast<const RacingGame::RacingWorld*>(p.getWorld());
    const float gravity = world ? world->Gravity : RacingGame::RacingWorld::kDefaultGravity;
    AutoRunner::airStep(p, gravity, p.Acceleration, p.SpeedRange.y, dt);
}

int InAir::checkTransitions(float) { return AutoRunner::airTransition(*mPlayer); }

OnGround::OnGround(RacingGame::RacingPlayer* player) : FSMState(1), mPlayer(player) {}

void OnGround::enter()
{
    RacingGame::RacingPlayer& p = *mPlayer;
    AutoRunner::landingSpeedUnderTop(p, p.SpeedRange.y);
    if (StateMachine* states = p.getEntityState())
        states->setState(eChState_Run, 0, 0, 0, 0, 0);
    mFloor = TerrainInfo();
    p.getFloorInfo(Box(p.mCollisionBox), unsigned(p.getLayerIndex()), nullptr, nullptr, &mFloor);
}

void OnGround::update(float dt)
{
    RacingGame::RacingPlayer& p = *mPlayer;
    const float max = p.SpeedRange.y;
    AutoRunner::groundSpeed(p, p.Acceleration, max, p.CollideSpeed, dt);
    p.getModel().m_uiAlignFlags |= AutoRunner::kKeepBottom;
    // The displacement is fixed after groundSpeed has run: a resulting velocity of 200 with dt
    // 0.02 gives 4 units. The floor query and the final box shift use this same value.
    const Vec2 d(p.mVelocity.x * dt, p.mVelocity.y * dt);
    const Box b(p.mCollisionBox);
    const unsigned layer = unsigned(p.getLayerIndex());
    TerrainInfo floor;
    p.getFloorInfo(b, layer, &d, &mFloor, &floor);
    AutoRunner::alignToSlope(p, floor.direction);
    StateMachine* states = p.getEntityState();
    const int32_t move = AutoRunner::moveCode(p);
    if (move == eCCMD_GoUp) {
        // The layer switch is tried even without a state machine; the state changes only if the
        // switch was accepted.
        if (p.switchToBackLayer(layer, eSW_ByTime, kLayerChangeTime) && states)
            states->setState(eChState_ChangeLayer, 2, p.getStateTime(eChState_ChangeLayer, 2), eChState_Run, 0, 0);
    } else if (move == eCCMD_GoDown) {
        if (p.switchToPreLayer(layer, eSW_ByTime, kLayerChangeTime) && states)
            states->setState(eChState_ChangeLayer, 1, p.getStateTime(eChState_ChangeLayer, 1), eChState_Run, 0, 0);
    }
    // Built from the copy taken before the slope and layer calls, so a change they made to the box
    // would be overwritten here.
    p.mCollisionBox = Box(b.min + d, b.max + d);
    p.mVelocity.x = AutoRunner::clampSpeed(p.mVelocity.x, max);
}

int OnGround::checkTransitions(float) { return AutoRunner::groundTransition(*mPlayer); }

RacingPlayerController::RacingPlayerController(RacingGame::RacingPlayer* owner) : RunnerController(owner) {}

void RacingPlayerController::steer()
{
    // Running right is the default at each call. Up and down held together cancel out and leave it
    // in place, while the jump has its own command and can accompany a layer change.
    mMoveCmd.mCode = eCCMD_GoRight;
    InputManager& input = InputManager::instance();
    if (input.getTouchScreen().isPointerHit())
        mActionCmd.mCode = eCCMD_Jump;
    const uint32_t held = input.getGamePad().getKeysDown();
    const bool up = held & kPadUp, down = held & kPadDown;
    if (up && !down)
        mMoveCmd.mCode = eCCMD_GoUp;
    else if (down && !up)
        mMoveCmd.mCode = eCCMD_GoDown;
}

}  // namespace PhxStatusForRacing
