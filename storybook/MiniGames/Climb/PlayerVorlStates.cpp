#include "MiniGames/Climb/PlayerVorlStates.h"

#include "GE2D/Controller/XController.h"
#include "MiniGames/Climb/PlayerVorl.h"

#include <cstdlib>

namespace {

typedef tMath::tAABB<float, 2> Box;
typedef tMath::tVector<float, 2> Vec2;

// The on-ground state's tuning, taken over from each player it is made for.
// The jump speeds are kept with the rest but the jump reads the player's own.
Vec2 RUNSPEED(0.0f, -100.0f);
Vec2 MAXSPEED(0.0f, -300.0f);
Vec2 JUMPLSPEED(-500.0f, -300.0f);
Vec2 JUMPRSPEED(500.0f, -300.0f);
float ACCELERATION = -30.0f;

using namespace VorlStates;
const float kLandingTime = 0.1f;
const uint32_t kKeepBottom = 0x8;

// The speed cap compares whole pixels per second.
bool beyond(float v, float limit) { return std::abs(int(v)) > std::abs(int(limit)); }

void moveBox(PlayerVorl& p, const Vec2& v, float dt)
{
    const Box b(p.mCollisionBox);
    const Vec2 step(v.x * dt, v.y * dt);
    p.mCollisionBox = Box(b.min + step, b.max + step);
}

} // namespace

Player_OnGround::Player_OnGround(PlayerVorl* player) : FSMState(1), mPlayer(player)
{
    RUNSPEED = player->NormalSpeed;
    MAXSPEED = player->MaxSpeed;
    JUMPLSPEED = player->JumpSpeed;
    JUMPRSPEED = Vec2(-player->JumpSpeed.x, player->JumpSpeed.y);
    ACCELERATION = player->Acceleration;
}

void Player_OnGround::enter()
{
    PlayerVorl& p = *mPlayer;
    if (StateMachine* states = p.getEntityState())
        states->setState(kLanding, 0, kLandingTime, kClimbing, 0, p.getStateTime(kClimbing, 0));
    p.mVelocity = RUNSPEED;
    const Box box(p.mCollisionBox);
    p.getFloorInfo(box, unsigned(p.getLayerIndex()), nullptr, nullptr, &mFloor);
}

void Player_OnGround::update(float dt)
{
    PlayerVorl& p = *mPlayer;
    const unsigned state = p.getEntityState() ? p.getEntityState()->getCurrentState() : 0;
    Vec2 v;
    if (state == kSlowed)
        v = Vec2(RUNSPEED.x * 0.5f, RUNSPEED.y * 0.5f);
    else if (state == kStopped)
        v = Vec2(0, 0);
    else
        v = Vec2(p.mVelocity.x, p.mVelocity.y + dt * ACCELERATION);
    if (beyond(v.y, MAXSPEED.y))
        v = MAXSPEED;
    p.mVelocity = v;
    // A jump here sets the velocity for the next step; this one moves by v.
    doControl();
    moveBox(p, v, dt);
}

void Player_OnGround::doControl()
{
    XController* controller = mPlayer->getController();
    if (controller && controller->mActionCmd.mCode == eCCMD_Jump)
        mPlayer->jump();
}

int Player_OnGround::checkTransitions(float)
{
    PlayerVorl& p = *mPlayer;
    const Box box(p.mCollisionBox);
    return p.onGroundTest(box, unsigned(p.getLayerIndex()), nullptr) && p.mVelocity.y <= 0 ? 1 : 0;
}

void Player_InAir::enter()
{
    PlayerVorl& p = *mPlayer;
    // Refused while the timed take-off of a jump runs.
    if (StateMachine* states = p.getEntityState())
        states->setState(20, 0, p.getStateTime(20, 0), 0, 0, 0);
}

void Player_InAir::update(float dt)
{
    PlayerVorl& p = *mPlayer;
    p.mVelocity.y += p.Acceleration * dt;
    if (beyond(p.mVelocity.y, p.MaxSpeed.y))
        p.mVelocity.y = p.MaxSpeed.y;
    p.getModel().m_uiAlignFlags |= kKeepBottom;
    moveBox(p, p.mVelocity, dt);
}

int Player_InAir::checkTransitions(float)
{
    PlayerVorl& p = *mPlayer;
    Box box(p.mCollisionBox);
    box.min.x += 1;
    box.max.x -= 1;
    return p.onGroundTest(box, unsigned(p.getLayerIndex()), nullptr) ? 1 : 0;
}
