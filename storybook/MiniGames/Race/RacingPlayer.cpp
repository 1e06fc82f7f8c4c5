/*
 * Implements the racing character by linking its movement states, its animation states and its
 * block collisions. Setup installs the movement classes and the sound handler, and each update
 * sets the animation speed before the base class runs. A block hit ends in onCollideBlockObject,
 * which may request the slowed or stopped state; the enter and exit callbacks then choose the
 * animation and adjust the velocity.
 */
#include "MiniGames/Race/RacingPlayer.h"

#include <cstdlib>
#include <string>

#include "GE2D/GameObjects/BlockObject.h"
#include "GE2D/XBaseGameWorld.h"
#include "GEBase/DataStream.h"
#include "GEBase/RflxDefault.h"
#include "MiniGames/AutoRunner.h"
#include "MiniGames/Race/PhxStatusForRacing.h"
#include "ScriptManager/ScriptApi.h"
#include "ScriptManager/lua_tinker.h"

namespace RacingGame {

namespace {

// The state callbacks compare their arguments with these numbers, so they must agree with the ids
// the character's state machine uses.
enum : unsigned {
    kStopped = 1,
    kRun = 2,
    kChangeLayer = 10,
    kTakeOff = 19,
    kFlight = 20,
    kLanding = 21,
    kSlowed = 23,
};

const float kLayerChangeTime = 0.2f;
// Leaving the stop restarts the race at this share of the top speed.
const float kRestartShare = 0.25f;

}  // namespace

const rflx::PropDef* RacingPlayer::_getPropDefs(unsigned* count)
{
    static const rflx::PropDef defs[] = {
        RFLX_PROP(RacingPlayer, SpeedRange, 0, "SpeedRange", rflx::makeDefaultValue(Vec2(0.0f, 200.0f))),
        RFLX_PROP(RacingPlayer, Acceleration, 1, "Acceleration", rflx::makeDefaultValue(200.0f)),
        RFLX_PROP(RacingPlayer, AnimSpeedScale, 2, "AnimSpeedScale", rflx::makeDefaultValue(1.0f)),
        RFLX_PROP(RacingPlayer, CollideSpeed, 3, "CollideSpeed", rflx::makeDefaultValue(50.0f)),
    };
    if (count)
        *count = sizeof(defs) / sizeof(defs[0]);
    return defs;
}

void RacingPlayer::_initializeHook()
{
    lua_State* L = crim::_internal::_current_lua_context();
    if (!L)
        return;
    // class_add comes first because it creates the Lua table that class_inh and class_def extend.
    lua_tinker::class_add<RacingPlayer>(L, "RacingPlayer");
    lua_tinker::class_inh<RacingPlayer, XCharacter>(L);
    lua_tinker::class_def<XObjectID>(L, "getRacingPlayer", &XObjectID::getTypedObj2<RacingPlayer>);
    lua_tinker::class_def<RacingPlayer>(L, "setInvincible", &RacingPlayer::setPlayerInvincible);
}

float RacingPlayer::getAnimSpeedRatio() const
{
    return AutoRunner::animSpeedRatio(AutoRunner::entityState(*this), mVelocity.x, SpeedRange, AnimSpeedScale);
}

void RacingPlayer::update(float dt)
{
    const float ratio = getAnimSpeedRatio();
    // A negative ratio means there is no new speed to apply, and the previous one stays in force.
    if (ratio >= 0)
        mAnimationSpeed = ratio;
    XCharacter::update(dt);
}

bool RacingPlayer::dealMessage(const XGameMsg& msg)
{
    // A paused world refuses every message, position changes included. A racer without a world
    // still handles them.
    if (mWorld && mWorld->isPaused())
        return false;
    switch (msg.mType) {
    // Reported as handled without any effect, which keeps them from reaching XCharacter.
    case XGM_InputMessage:
    case XGM_Notify_LevelEnter:
    case XGM_ChangeLayer:
        return true;
    case XGM_SetPosition: {
        // The sender must write two integers and then the depth as text. The values 10, 20 and
        // "1.5" give the position (10, 20, 1.5); an empty or non-numeric depth gives 0.
        RDataStreamShell in(msg.mParams);
        int32_t x = 0, y = 0;
        std::string depth;
        in >> x >> y >> depth;
        forceSetPosition(Vec3(float(x), float(y), depth.empty() ? 0.0f : float(std::atof(depth.c_str()))));
        return true;
    }
    case XGM_Jump:
        AutoRunner::postJumpCommand(*this, msg);
        return true;
    default:
        return XCharacter::dealMessage(msg);
    }
}

void RacingPlayer::HandleSFXCallback(int& currentSound, int, anim2d::AnimationTrack const& track)
{
    // Shared by every racer, apart from the climber's.
    static unsigned lastAninIndex = ~0u;
    AutoRunner::playKeyFrameSound(lastAninIndex, currentSound, track);
}

bool RacingPlayer::changeDirection(eDirection direction)
{
    // A false result covers both a running state transition and a direction that is already set.
    // mDirectionWord is reset only when the direction really changes.
    if ((mStateMachine && mStateMachine->isStateInTransition()) || direction == Direction)
        return false;
    Direction = direction;
    mDirectionWord = 0;
    return true;
}

float RacingPlayer::getStateTime(unsigned state, unsigned)
{
    if (state == kChangeLayer)
        return kLayerChangeTime;
    // Slowing lasts as long as action 2, the animation onStateEnter starts for it, so the two
    // indexes must stay the same.
    if (state == kSlowed)
        return mModel.getActionTime(2);
    return 0;
}

void RacingPlayer::onStateEnter(unsigned state, unsigned)
{
    // A layer change uses the running animation. States without a case here, such as take-off and
    // landing, start none of their own.
    switch (state) {
    case kRun:
    case kChangeLayer: mModel.startAnimation(0, false, false); break;
    case kFlight: mModel.startAnimation(1, false, false); break;
    case kSlowed: mModel.startAnimation(2, false, false); break;
    default: break;
    }
}

void RacingPlayer::onStateExit(unsigned state, unsigned)
{
    // With the default top speed of 200 the racer leaves the stop at 50, with no vertical speed.
    // Leaving take-off replaces the whole velocity by the jump values, the horizontal part
    // included.
    if (state == kStopped)
        mVelocity = Vec2(kRestartShare * SpeedRange.y, 0);
    else if (state == kTakeOff)
        mVelocity = mJumpValues;
    else if (state == kSlowed)
        mModel.m_uiAlignFlags |= AutoRunner::kAlignAfterStumble;
}

bool RacingPlayer::getStateTransitionInfo(unsigned from, unsigned to)
{
    // Each row gives a state and the states it may lead to. Stopped lists running alone, so a
    // layer change has to wait until the racer runs again.
    static const AutoRunner::TransitionTable table({
        {kStopped, {kRun}},
        {kRun, {kStopped, kRun, kChangeLayer, kSlowed}},
        {kChangeLayer, {kStopped, kRun, kSlowed}},
        {kFlight, {kSlowed}},
        {kSlowed, {kRun, kChangeLayer, kLanding}},
    });
    return table.allowed(from, to);
}

// The model has held a pointer to this racer since setup; clearing it keeps a sound callback from
// reaching an object being destroyed.
RacingPlayer::~RacingPlayer() { mModel.setAnimationSFXHandler(nullptr); }

bool RacingPlayer::initialIndividuality()
{
    AutoRunner::installMovement<PhxStatusForRacing::InAir, PhxStatusForRacing::OnGround,
                                PhxStatusForRacing::RacingPlayerController>(*this);
    // The model is loaded by now: its key-frame sounds come here.
    mModel.setAnimationSFXHandler(this);
    return true;
}

// The corrections are not applied: the tests serve for their effects on the
// blocks and on the racer's states.
void RacingPlayer::postCollision()
{
    XCollisionData data;
    detectCollision(Box(mCollisionBox), &data);
}

void RacingPlayer::setPlayerInvincible(bool on)
{
    invincible = on;
    if (on)
        AutoRunner::timeUpItemsAround(*this);
}

void RacingPlayer::onBlockHit(const XObjectID& block, const Collision2DOutput& output)
{
    // The looked-up pointer needs no check here, since the callee turns a null block away.
    onCollideBlockObject(block.getTypedObj2<XEntity>(), &output);
}

bool RacingPlayer::onCollideBlockObject(const XEntity* block, const void* collisionOutput)
{
    if (!block || !collisionOutput)
        return false;
    // An invincible racer counts the hit as handled, but its state stays as it is and no collision
    // is sent to the block.
    if (invincible)
        return true;
    const BlockObject* blockObject = dynamic_cast<const BlockObject*>(block);
    if (blockObject && mStateMachine) {
        // "Slow" runs for the length of its animation and names running as the state to follow.
        // "Stop" passes neither a time nor a following state.
        if (blockObject->PlayerResponse == "Slow")
            mStateMachine->setState(kSlowed, 0, getStateTime(kSlowed, 0), kRun, 0, 0);
        else if (blockObject->PlayerResponse == "Stop")
            mStateMachine->setState(kStopped, 0, 0, 0, 0, 0);
    }
    // Sent for entities that are not BlockObjects as well. The cast from void relies on the caller
    // passing a Collision2DOutput, as onBlockHit does.
    sendCollision(block->getObjID(), *static_cast<const Collision2DOutput*>(collisionOutput));
    return true;
}

}  // namespace RacingGame
