/*
 * Moves the runner with one state for the air and one for the ground. The AutoRunner helpers
 * change the speed and choose the transitions, while the code here supplies their values and works
 * out the step along the floor. OnGround's enter must run before its update, because it fills the
 * mFloor that update passes on.
 */
#include "MiniGames/RezaveDuve/PhxStatusForPim.h"

#include <cmath>

#include "GE2D/XBaseGameWorld.h"
#include "MiniGames/AutoRunner.h"
#include "MiniGames/RezaveDuve/JungleWorld.h"
#include "MiniGames/RezaveDuve/Pim.h"

namespace PhxStatusForPim {

namespace {

typedef XEntity::Box Box;
typedef XEntity::Vec2 Vec2;

RezaveDuve::JungleWorld* jungleOf(RezaveDuve::Pim* pim)
{
    return pim ? dynamic_cast<RezaveDuve::JungleWorld*>(pim->getWorld()) : nullptr;
}

float signOf(float v) { return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f); }

}  // namespace

InAir::InAir(RezaveDuve::Pim* pim) : FSMState(0), mPim(pim) {}

void InAir::update(float dt)
{
    RezaveDuve::Pim& p = *mPim;
    const RezaveDuve::JungleWorld* world = jungleOf(mPim);
    // A world of another class makes jungleOf return null, and the default of 10 applies.
    const float gravity = world ? world->Gravity : RezaveDuve::JungleWorld::kDefaultGravity;
    AutoRunner::airStep(p, gravity, p.Acceleration, p.SpeedRange.y, dt);
}

int InAir::checkTransitions(float) { return AutoRunner::airTransition(*mPim); }

OnGround::OnGround(RezaveDuve::Pim* pim) : FSMState(1), mPim(pim) {}

void OnGround::enter()
{
    RezaveDuve::Pim& p = *mPim;
    AutoRunner::landingSpeed(p, p.SpeedRange.y);
    // 21 and 2 are kLanding and kRun in Pim.cpp: the landing is followed by the run.
    if (StateMachine* states = p.getEntityState())
        states->setState(21, 0, p.getStateTime(21, 0), 2, 0, 0);
    mFloor = TerrainInfo();
    p.getFloorInfo(Box(p.mCollisionBox), unsigned(p.getLayerIndex()), nullptr, nullptr, &mFloor);
}

// The runner covers |dx| along the floor's direction each step.
void OnGround::update(float dt)
{
    RezaveDuve::Pim& p = *mPim;
    p.getModel().m_uiAlignFlags |= AutoRunner::kKeepBottom;
    const float max = p.SpeedRange.y;
    AutoRunner::groundSpeed(p, p.Acceleration, max, p.CollideSpeed, dt);
    const Vec2 d(p.mVelocity.x * dt, p.mVelocity.y * dt);
    const Box b(p.mCollisionBox);
    TerrainInfo floor;
    p.getFloorInfo(b, unsigned(p.getLayerIndex()), &d, &mFloor, &floor);
    const float tx = floor.direction.x, ty = floor.direction.y;
    // The sign makes the step follow the movement whichever way the floor's direction points. With
    // d = (5, 0), a direction of (0.8, 0.6) gives s = 1 and (-0.8, -0.6) gives s = -1; both lead
    // to the step (4, 3).
    const float s = signOf(tx * d.x + ty * d.y);
    const Vec2 step(s * tx * std::fabs(d.x), s * ty * std::fabs(d.x) + d.y);
    p.mVelocity.x = AutoRunner::clampSpeed(p.mVelocity.x, max);
    AutoRunner::alignToSlope(p, floor.direction);
    p.mCollisionBox = Box(b.min + step, b.max + step);
}

int OnGround::checkTransitions(float) { return AutoRunner::groundTransition(*mPim); }

PimController::PimController(RezaveDuve::Pim* owner) : RunnerController(owner) {}

void PimController::steer() { mMoveCmd.mCode = eCCMD_GoRight; }

}  // namespace PhxStatusForPim
