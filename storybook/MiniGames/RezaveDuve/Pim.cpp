/*
 * Joins touch input, animation states and block hits for a character that runs by itself. A touch
 * reaches dealMessage, which calls jump; jump stores the launch velocity and forces the take-off
 * state, and onStateExit applies that velocity when take-off ends. Entering a state starts its
 * animation, and getStateTime takes the lengths of the timed states from the same animations. The
 * movement states set up in initialIndividuality change speed and position, reading the public
 * fields of this class.
 */
#include "MiniGames/RezaveDuve/Pim.h"

#include <cmath>
#include <cstring>

#include "GE2D/BaseObject/IEntityManager.h"
#include "GE2D/GameObjects/BlockObject.h"
#include "GE2D/XBaseGameWorld.h"
#include "GEBase/RflxDefault.h"
#include "MiniGames/AutoRunner.h"
#include "MiniGames/RezaveDuve/PhxStatusForPim.h"
#include "ScriptManager/ScriptApi.h"
#include "ScriptManager/lua_tinker.h"

namespace RezaveDuve {

namespace {

typedef XEntity::Box Box;
typedef XEntity::Vec2 Vec2;

enum : unsigned {
    kIdle = 1,
    kRun = 2,
    kTakeOff = 19,
    kFlight = 20,
    kLanding = 21,
    kStumble = 23,
};

// The input message's first word for a touch going down.
const int32_t kTouchDown = 4;
const int kMaxBlocks = 200;

// The animation each state starts, -1 for none.
int stateAnimation(unsigned state, unsigned param)
{
    switch (state) {
    case kIdle: return 7;
    case kRun: return 0;
    case kTakeOff: return 1;
    // A flight entered with param 0, as after jump, plays animation 2; another param plays 4.
    case kFlight: return param == 0 ? 2 : 4;
    case kLanding: return 5;
    case kStumble: return 6;
    default: return -1;
    }
}

Box moved(const Box& box, const Vec2& by) { return Box(box.min + by, box.max + by); }

}  // namespace

const rflx::PropDef* Pim::_getPropDefs(unsigned* count)
{
    // These defaults repeat the member initialisers in Pim.h, so a change to one belongs in the
    // other too.
    static const rflx::PropDef defs[] = {
        RFLX_PROP(Pim, SpeedRange, 0, "SpeedRange", rflx::makeDefaultValue(Vec2(0.0f, 200.0f))),
        RFLX_PROP(Pim, Acceleration, 1, "Acceleration", rflx::makeDefaultValue(200.0f)),
        RFLX_PROP(Pim, AnimSpeedScale, 2, "AnimSpeedScale", rflx::makeDefaultValue(1.0f)),
        RFLX_PROP(Pim, JumpSpeed, 3, "JumpSpeed", rflx::makeDefaultValue(-300.0f)),
        RFLX_PROP(Pim, CollideSpeed, 4, "CollideSpeed", rflx::makeDefaultValue(50.0f)),
    };
    if (count)
        *count = sizeof(defs) / sizeof(defs[0]);
    return defs;
}

void Pim::_initializeHook()
{
    lua_State* L = crim::_internal::_current_lua_context();
    if (!L)
        return;
    // Lua knows the class by this name, while JungleWorld registers it for reflection as "Pim";
    // the two are not interchangeable.
    lua_tinker::class_add<Pim>(L, "JunglePim");
    lua_tinker::class_inh<Pim, XCharacter>(L);
    lua_tinker::class_def<XObjectID>(L, "getJunglePim", &XObjectID::getTypedObj2<Pim>);
    lua_tinker::class_def<Pim>(L, "setPlayerVorlInvincible", &Pim::setPlayerInvincible);
}

float Pim::getAnimSpeedRatio() const
{
    return AutoRunner::animSpeedRatio(AutoRunner::entityState(*this), mVelocity.x, SpeedRange, AnimSpeedScale);
}

void Pim::update(float dt)
{
    const float ratio = getAnimSpeedRatio();
    // A negative ratio is not applied and the previous animation speed stays. The value is set
    // before the base update so that it is in place when that runs.
    if (ratio >= 0)
        mAnimationSpeed = ratio;
    XCharacter::update(dt);
}

void Pim::jump()
{
    if (invincible || !mStateMachine)
        return;
    const unsigned state = mStateMachine->getCurrentState();
    // Idle is refused here, although the transition table lets it take off.
    if (state != kRun && state != kLanding)
        return;
    // The speed at the touch is kept for the end of take-off: at 150 with the default JumpSpeed,
    // the runner leaves with (150, -300), whatever its velocity became meanwhile.
    mJumpValues = Vec2(mVelocity.x, JumpSpeed);
    mStateMachine->setStateForce(kTakeOff, 0, getStateTime(kTakeOff, 0), kFlight, 0, 0);
}

void Pim::setPlayerInvincible(bool on)
{
    invincible = on;
    if (on)
        AutoRunner::timeUpItemsAround(*this);
}

bool Pim::dealMessage(const XGameMsg& msg)
{
    // While the world is paused the message is dropped before XCharacter sees it as well.
    if (mWorld && mWorld->isPaused())
        return false;
    if (msg.mType == XGM_InputMessage) {
        int32_t kind = 0;
        // The copy reads the first four bytes of the buffer, so an input message has to carry at
        // least that much.
        std::memcpy(&kind, msg.mParams.getBuffer(), sizeof kind);
        if (kind == kTouchDown)
            jump();
    }
    return XCharacter::dealMessage(msg);
}

bool Pim::changeDirection(eDirection direction)
{
    // False means that nothing changed, either because a transition is under way or because the
    // runner already faces that way.
    if ((mStateMachine && mStateMachine->isStateInTransition()) || direction == Direction)
        return false;
    Direction = direction;
    return true;
}

bool Pim::isEntityCollisionNeedDetect(const XEntity*, unsigned*) const { return false; }

float Pim::getStateTime(unsigned state, unsigned param)
{
    switch (state) {
    case kIdle:
    case kTakeOff:
    case kStumble: return mModel.getActionTime(unsigned(stateAnimation(state, param)));
    case kLanding: return mModel.getActionTime(5) * getAnimSpeedRatio();
    default: return 0;
    }
}

void Pim::onStateEnter(unsigned state, unsigned param)
{
    if (state == kTakeOff)
        stopBindSFX();
    const int animation = stateAnimation(state, param);
    if (animation >= 0)
        mModel.startAnimation(unsigned(animation), false, false);
}

void Pim::onStateExit(unsigned state, unsigned)
{
    // This holds for each way out of take-off, so a stumble that interrupts it also receives the
    // stored launch velocity.
    if (state == kTakeOff)
        mVelocity = mJumpValues;
    else if (state == kStumble)
        mModel.m_uiAlignFlags |= AutoRunner::kAlignAfterStumble;
}

bool Pim::getStateTransitionInfo(unsigned from, unsigned to)
{
    // A flight leads to landing or stumble and has no direct way to the run. Stumble has no entry
    // for itself or for take-off.
    static const AutoRunner::TransitionTable table({
        {kIdle, {kRun, kTakeOff}},
        {kRun, {kIdle, kRun, kTakeOff, kStumble}},
        {kTakeOff, {kFlight, kStumble}},
        {kFlight, {kLanding, kStumble}},
        {kLanding, {kIdle, kRun, kTakeOff, kStumble}},
        {kStumble, {kRun, kLanding}},
    });
    return table.allowed(from, to);
}

bool Pim::initialIndividuality()
{
    AutoRunner::installMovement<PhxStatusForPim::InAir, PhxStatusForPim::OnGround, PhxStatusForPim::PimController>(
        *this);
    // Idle lasts for the length of its own animation, then the run follows.
    if (mStateMachine)
        mStateMachine->setState(kIdle, 0, getStateTime(kIdle, 0), kRun, 0, 0);
    return true;
}

// Blocks do not stop the runner: the corrections found are not applied.
void Pim::postCollision()
{
    XCollisionData data;
    // The corrections in data are dropped on return; what remains of a block hit is the stumble
    // and the collision message from detectEntityCollision.
    detectCollision(Box(mCollisionBox), &data);
}

bool Pim::detectEntityCollision(const Box& box, XCollisionData* data)
{
    if (!mWorld || !mWorld->getEntityManager())
        return false;
    // The test starts from the box shifted by the correction already in data: a left edge at 100
    // with dx = -4 is tested at 96.
    Box m = moved(box, Vec2(data->dx, data->dy));
    tSimpleArray<XObjectID, kMaxBlocks> found;
    mWorld->getEntityManager()->getSpecialKindOfObject(VisitKey{mScreenID, true}, gDefaultBlockObjectFilterFunction,
                                                       *XEntity::_class(), found);
    bool hit = false;
    for (int i = 0; i < found.size(); ++i) {
        // The search can return the runner itself, which must not collide with its own box.
        if (found[i].mSlot == mObjID.mSlot)
            continue;
        XEntity* candidate = found[i].getTypedObj2<XEntity>();
        if (!candidate)
            continue;
        const Box k(candidate->getCollisionBox());
        Collision2DInput input{getOffset(), candidate->getOffset(), mFrameTime};
        Collision2DOutput output{};
        if (!hitBlock(m, Box(m), k, found[i], input, data, output))
            continue;
        // The invincible runner's hit is found but not counted: it causes no stumble and no
        // message, and does not make the result true.
        if (invincible)
            continue;
        if (mStateMachine)
            mStateMachine->setState(kStumble, 0, getStateTime(kStumble, 0), kRun, 0, 0);
        // The loop goes on after a hit, so two blocks touched in one call are both reported.
        sendCollision(found[i], output);
        hit = true;
    }
    return hit;
}

}  // namespace RezaveDuve
