/*
 * Drives a climbing player that leaps between two layers, 0 and 1. A touch message leads to a
 * jump, which sets the velocity, flips the layer and puts the state machine into take-off; the
 * state callbacks then pick the animation and the duration for each state. Overlaps with blocks
 * feed back into the same state machine, slowing or stopping the player, and are reported to the
 * block by message. Invincibility cuts across both paths: it refuses jumps and suppresses the
 * effects of blocks. Four speed properties are exposed through reflection, and a few methods
 * through Lua.
 */
#include "MiniGames/Climb/PlayerVorl.h"

#include "GE2D/BaseObject/IEntityManager.h"
#include "GE2D/GameObjects/BlockObject.h"
#include "GE2D/GameObjects/PickAbleItem.h"
#include "GE2D/XBaseGameWorld.h"
#include "GEBase/DataStream.h"
#include "GEBase/trace.h"
#include "GeneralLibrary/InputSystem/InputMessage.h"
#include "MiniGames/Climb/PlayerVorlStates.h"
#include "MiniGames/AutoRunner.h"
#include "MiniGames/Climb/VorlController.h"
#include "ScriptManager/ScriptApi.h"
#include "ScriptManager/lua_tinker.h"

#include <cmath>

RFLX_AUTO_REGISTER(PlayerVorl, PlayerVorl, XCharacter, "PlayerVorl", "XCharacter")

namespace {

typedef tMath::tAABB<float, 2> Box;
typedef tMath::tVector<float, 2> Vec2;

using namespace VorlStates;

// Animations of the player's sprite.
enum : unsigned {
    kAnimWait = 0,
    kAnimClimb = 1,
    kAnim27 = 2,
    kAnimJumpToLayer1 = 3,
    kAnimJumpToLayer0 = 4,
    kAnimCobweb = 5,
    kAnimStopped = 6,
};

// Seconds spent in take-off, and likewise in landing; unlike the stopped and slowed states, these
// do not follow an animation's length.
const float kJumpStateTime = 0.1f;

Box moved(const Box& box, const Vec2& by) { return Box(box.min + by, box.max + by); }

} // namespace

const rflx::PropDef* PlayerVorl::_getPropDefs(unsigned* count)
{
    typedef PlayerVorl P;
    // The table is static, so the returned pointer stays valid after the call. The number in each
    // entry runs from 0 in table order; keep both in step when adding a property.
    static const rflx::PropDef defs[] = {
        rflx::_addPropDef(0, &P::NormalSpeed, rflx::_internal::_memberOffset(&P::NormalSpeed), 0, "NormalSpeed",
                          nullptr, nullptr, nullptr, nullptr),
        rflx::_addPropDef(0, &P::MaxSpeed, rflx::_internal::_memberOffset(&P::MaxSpeed), 1, "MaxSpeed", nullptr,
                          nullptr, nullptr, nullptr),
        rflx::_addPropDef(0, &P::Acceleration, rflx::_internal::_memberOffset(&P::Acceleration), 2, "Acceleration",
                          nullptr, nullptr, nullptr, nullptr),
        rflx::_addPropDef(0, &P::JumpSpeed, rflx::_internal::_memberOffset(&P::JumpSpeed), 3, "JumpSpeed", nullptr,
                          nullptr, nullptr, nullptr),
    };
    if (count)
        *count = sizeof defs / sizeof defs[0];
    return defs;
}

// The model was given a pointer to this object in initialize, so it is cleared before the object
// goes away.
PlayerVorl::~PlayerVorl() { mModel.setAnimationSFXHandler(nullptr); }

bool PlayerVorl::initialize(const XInitialParams* params)
{
    XCharacter::initialize(params);
    mModel.setAnimationSFXHandler(this);
    return true;
}

bool PlayerVorl::initialIndividuality()
{
    // Deleting the previous machine first lets this run again without leaking it; on the first run
    // a null pointer is harmless.
    delete mPhysicsMachine;
    mPhysicsMachine = new FSMMachine(0);
    Player_OnGround* ground = new Player_OnGround(this);
    mPhysicsMachine->addState(ground);
    mPhysicsMachine->addState(new Player_InAir(this));
    mPhysicsMachine->setDefaultState(ground);
    // No command container or translator: touches are the only source of
    // jumps.
    if (!mController)
        setController(new VorlController(this));
    return true;
}

bool PlayerVorl::jump()
{
    // All refusals come before any change, so a rejected jump leaves velocity and layer as they
    // were.
    if (!mJumpEnabled || mInvincible || !mStateMachine || !mStateMachine->canBeSet(kTakeOff, 0))
        return false;
    unsigned param = 0;
    // The horizontal direction mirrors with the layer. With JumpSpeed (3, 5), a jump from layer 1
    // gives velocity (3, 5), layer 0 and param 0; the next one gives (-3, 5), layer 1 and param 1.
    if (mLayerIndex == 1) {
        mVelocity = JumpSpeed;
        mLayerIndex = 0;
    } else if (mLayerIndex == 0) {
        mVelocity = Vec2(-JumpSpeed.x, JumpSpeed.y);
        mLayerIndex = 1;
        param = 1;
    }
    // The param goes to both take-off and flight, so the two states agree on the direction of the
    // jump.
    mStateMachine->setState(kTakeOff, param, getStateTime(kTakeOff, param), kFlight, param, 0);
    return true;
}

// Stopped and slowed last as long as their animations, so changing either animation also changes
// how long the player is held. States without a duration of their own yield 0.
float PlayerVorl::getStateTime(unsigned state, unsigned)
{
    switch (state) {
    case kStopped:
        return mModel.getActionTime(kAnimStopped);
    case kTakeOff:
    case kLanding:
        return kJumpStateTime;
    case kSlowed:
        return mModel.getActionTime(kAnimCobweb);
    default:
        return 0;
    }
}

void PlayerVorl::onStateEnter(unsigned state, unsigned param)
{
    switch (state) {
    case kStopped:
        mModel.startAnimation(kAnimStopped, false, false);
        break;
    case kClimbing:
        mModel.startAnimation(kAnimClimb, false, false);
        break;
    case kTakeOff:
    case kFlight:
        // The param is the layer being jumped to, as set in jump; any other value leaves the
        // current animation running.
        if (param == 0)
            mModel.startAnimation(kAnimJumpToLayer0, false, false);
        else if (param == 1)
            mModel.startAnimation(kAnimJumpToLayer1, false, false);
        break;
    case kWaiting:
        mModel.startAnimation(kAnimWait, false, false);
        break;
    case kSlowed:
        TRACE_ALWAYS("begin play eAnimNameID_vorl_cobweb\n");
        mModel.startAnimation(kAnimCobweb, false, false);
        break;
    case kState27:
        mModel.startAnimation(kAnim27, false, false);
        break;
    default:
        break;
    }
}

void PlayerVorl::onStateExit(unsigned state, unsigned)
{
    // After a stop the player restarts at a quarter of MaxSpeed on each axis: a MaxSpeed of (4, 8)
    // gives (1, 2).
    if (state == kStopped)
        mVelocity = Vec2(MaxSpeed.x * 0.25f, MaxSpeed.y * 0.25f);
}

bool PlayerVorl::onGroundTest(const Box& box, unsigned layer, Vec2*) { return terrainShapeGroundTest(box, layer); }

void PlayerVorl::postCollision()
{
    // The tests run for what they do to blocks and to the player's states:
    // their corrections are not applied.
    const Box box(mCollisionBox);
    XCollisionData data;
    detectCollision(box, &data);
}

// Tests the box, shifted by the movement in data, against the block objects on the player's
// screen. Each overlap reduces that movement, so later blocks are tested against the already
// corrected position.
bool PlayerVorl::detectEntityCollision(const Box& box, XCollisionData* data)
{
    if (!mWorld || !mWorld->getEntityManager())
        return false;
    Box m = moved(box, Vec2(data->dx, data->dy));
    tSimpleArray<XObjectID, 200> found;
    mWorld->getEntityManager()->getSpecialKindOfObject(VisitKey{mScreenID, true}, gDefaultBlockObjectFilterFunction,
                                                       *XEntity::_class(), found);
    bool result = false;
    // Blocks of every layer count, without a depth shift.
    for (int i = 0; i < found.size(); ++i) {
        // The player itself may be among the entities found and must not collide with itself.
        if (found[i].mSlot == mObjID.mSlot)
            continue;
        XEntity* block = found[i].getTypedObj2<XEntity>();
        if (!block)
            continue;
        const Box blockBox(block->getCollisionBox());
        Collision2DInput input{getOffset(), block->getOffset(), mFrameTime};
        Collision2DOutput output{};
        if (!resolveBlockOverlap(Box(m), blockBox, input, output))
            continue;
        // Box and movement take the same correction to stay consistent: with dx 3 and a correction
        // of 1, the box moves back by 1 and dx becomes 2.
        m = moved(m, -output.correctionA);
        data->dx -= output.correctionA.x;
        data->dy -= output.correctionA.y;
        // With several overlaps the last block found wins, both here and in the result.
        data->lastHit = found[i];
        result = onCollideBlockObject(block, &output);
    }
    return result;
}

bool PlayerVorl::onCollideBlockObject(const XEntity* block, const void* collisionOutput)
{
    if (!block || !collisionOutput)
        return false;
    // An invincible player still reports a hit, but its state stays the same and the block gets no
    // message.
    if (mInvincible)
        return true;
    const BlockObject* kind = block->getObjID().getTypedObj2<BlockObject>();
    if (kind && mStateMachine) {
        // Both responses name climbing as the state to follow once the time has run out. Any other
        // response leaves the state alone, though the block is still notified.
        if (kind->PlayerResponse == "Slow")
            mStateMachine->setState(kSlowed, 0, getStateTime(kSlowed, 0), kClimbing, 0, 0);
        else if (kind->PlayerResponse == "Stop")
            mStateMachine->setState(kStopped, 0, getStateTime(kStopped, 0), kClimbing, 0, 0);
    }
    const Collision2DOutput& output = *static_cast<const Collision2DOutput*>(collisionOutput);
    XGameMsg msg;
    msg.mType = XGM_CollisionDetected;
    msg.mSender = mObjID;
    msg.mReceiver = block->getObjID();
    // The block receives its own share of the correction, then the player's id; a reader must
    // extract them in this order.
    msg.mParams << output.correctionB.x << output.correctionB.y << mObjID;
    if (mWorld)
        mWorld->deliverNow(msg);
    return true;
}

void PlayerVorl::setPlayerInvincible(bool on)
{
    const bool was = mInvincible;
    mInvincible = on;
    // Only the change from off to on goes further, so switching it on twice does not send the
    // messages again. The flag is already stored by then, even without a world.
    if (!on || was || !mWorld || !mWorld->getEntityManager())
        return;
    tSimpleArray<XObjectID, 200> found;
    mWorld->getEntityManager()->getSpecialKindOfObject(VisitKey{mScreenID, true}, gDefaultPickAbleItemFilterFunction,
                                                       *XEntity::_class(), found);
    for (int i = 0; i < found.size(); ++i) {
        XGameMsg msg;
        // Every pickable item found on the player's screen is told that its time is up.
        msg.mType = XGM_TimeUp;
        msg.mSender = mObjID;
        msg.mReceiver = found[i];
        mWorld->deliverNow(msg);
    }
}

bool PlayerVorl::dealMessage(const XGameMsg& msg)
{
    // While the world is paused every message is refused, including touches, so no jump can start.
    if (mWorld && mWorld->isPaused())
        return false;
    RDataStreamShell params(msg.mParams);
    switch (msg.mType) {
    case XGM_InputMessage: {
        InputMessage input;
        params >> input.type;
        // Only the type is read from the input. The message counts as handled even when it is not
        // a touch or the jump is refused.
        if (input.type == IMT_TouchDown)
            jump();
        return true;
    }
    // Consumed here without effect, so the base class does not see these two.
    case XGM_Notify_LevelEnter:
    case XGM_ChangeLayer:
        return true;
    case XGM_Jump:
        AutoRunner::postJumpCommand(*this, msg);
        return true;
    default:
        return XCharacter::dealMessage(msg);
    }
}

void PlayerVorl::HandleSFXCallback(int& currentSound, int, anim2d::AnimationTrack const& track)
{
    // Shared by every player: one climber sounds at a time.
    static unsigned lastAninIndex = ~0u;
    AutoRunner::playKeyFrameSound(lastAninIndex, currentSound, track);
}

void PlayerVorl::_initializeHook()
{
    lua_State* L = crim::_internal::_current_lua_context();
    if (!L)
        return;
    typedef PlayerVorl P;
    lua_tinker::class_add<P>(L, "PlayerVorl");
    lua_tinker::class_inh<P, XCharacter>(L);
    lua_tinker::class_def<P>(L, "setPlayerVorlInvincible", &P::setPlayerInvincible);
    lua_tinker::class_def<P>(L, "EnableJump", &P::enableJump);
    // Registered on the object id rather than on the player, so a script holding an id can get the
    // PlayerVorl behind it.
    lua_tinker::class_def<XObjectID>(L, "getVorl", &XObjectID::getTypedObj2<PlayerVorl>);
}
