/*
 * Moves auto-running characters through an air and a ground state, and carries their messages to
 * items, scripts and sounds. In the air a step changes velocity first and then moves the collision
 * box; the two transition functions return the index of the next physics state, 0 for air and 1
 * for ground, matching the order in which installMovement adds them. The landing and ground
 * functions only set speeds and alignment flags and leave the box where it is. Vertical speed is
 * positive downwards throughout.
 */
#include "MiniGames/AutoRunner.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "GE2D/BaseObject/IEntityManager.h"
#include "GE2D/Controller/XController.h"
#include "GE2D/GameObjects/PickAbleItem.h"
#include "GE2D/Map/TerrainManager.h"
#include "GE2D/XBaseGameWorld.h"
#include "GEBase/DataStream.h"
#include "GEBase/trace.h"
#include "GERender/AnimationController.h"
#include "GERender/SFXFeatures.h"
#include "ScriptManager/ScriptApi.h"
#include "ScriptManager/lua_tinker.h"

namespace AutoRunner {

namespace {

// Slowest forward speed after a landing, px/s.
const float kLandingSpeed = 50.0f;
// Most items one invincibility switch reaches.
const int kMaxItems = 200;

// The text goes through "%s", so a percent sign in it is printed as it stands. The guard sets the
// trace category for this call's scope.
void traceAlways(const char* text)
{
    TraceCategoryGuard category(kTraceCategoryAll);
    trace(__FILE__, __LINE__, false, false, false, "%s", text);
}

}  // namespace

TransitionTable::TransitionTable(std::initializer_list<Row> rows)
{
    // Rows are written unchecked, so every from and to in them must be below kStateCount. A state
    // without a row may change to nothing, not even to itself, except state 0.
    for (unsigned to = 0; to < kStateCount; ++to)
        mAllowed[0][to] = 1;
    for (const Row& row : rows)
        for (unsigned to : row.to)
            mAllowed[row.from][to] = 1;
}

bool TransitionTable::allowed(unsigned from, unsigned to) const
{
    return from < kStateCount && to < kStateCount && mAllowed[from][to] != 0;
}

unsigned entityState(const XEntity& entity)
{
    const StateMachine* states = entity.getEntityState();
    return states ? states->getCurrentState() : 0;
}

int32_t moveCode(const XEntity& entity)
{
    const XController* controller = entity.getController();
    return controller ? controller->mMoveCmd.mCode : 0;
}

// Expects max to be 0 or more; the sign of v is kept, so -300 with a max of 200 becomes -200.
float clampSpeed(float v, float max) { return v > max ? max : (v < -max ? -max : v); }

float animSpeedRatio(unsigned state, float vx, const Vec2& range, float scale)
{
    // The result is not clamped: with a range of 100 to 300 and scale 1, a speed of 200 gives 0.5,
    // 300 gives 1 and 50 gives -0.25.
    if (state != eChState_Run || range.y == range.x)
        return scale;
    return scale * (std::fabs(vx) - range.x) / (range.y - range.x);
}

void airStep(XCharacter& c, float gravity, float acceleration, float maxSpeed, float dt)
{
    // Velocity is updated before the displacement is taken, so this step already moves at the new
    // speed: vx 190 with acceleration 100, dt 0.1 and a top speed of 195 moves 19.5 px.
    c.mVelocity.y += gravity * dt;
    c.getModel().m_uiAlignFlags |= kKeepBottom;
    c.mVelocity.x = clampSpeed(c.mVelocity.x + acceleration * dt, maxSpeed);
    Vec2 d(c.mVelocity.x * dt, c.mVelocity.y * dt);
    const XEntity::Box b(c.mCollisionBox);
    TerrainInfo wall;
    c.getWallInfo(b, unsigned(c.getLayerIndex()), d, &wall);
    // The wall only scales the sideways part of the move; the fall goes on in full, and
    // mVelocity.x is not reduced here.
    const Vec2 step(d.x * wall.direction.x, d.y);
    c.mCollisionBox = XEntity::Box(b.min + step, b.max + step);
}

int airTransition(XCharacter& c)
{
    // A character that has just jumped can still touch the ground, so upward speed keeps it in the
    // air state.
    if (!c.onGroundTest(XEntity::Box(c.mCollisionBox), unsigned(c.getLayerIndex()), nullptr) || c.mVelocity.y < 0)
        return 0;
    traceAlways("From Air to ePhyxState_OnGround\n");
    return 1;
}

int groundTransition(XCharacter& c)
{
    // The same two conditions as in airTransition, so both states agree on one situation and do
    // not flip back and forth.
    if (c.onGroundTest(XEntity::Box(c.mCollisionBox), unsigned(c.getLayerIndex()), nullptr) && c.mVelocity.y >= 0)
        return 1;
    traceAlways("From Ground to ePhyxState_InAir\n");
    return 0;
}

void landingSpeed(XCharacter& c, float maxSpeed)
{
    // The floor is tested first: with a maxSpeed of 40, a vx of 10 becomes 50.
    if (c.mVelocity.x < kLandingSpeed)
        c.mVelocity.x = kLandingSpeed;
    else if (c.mVelocity.x > maxSpeed)
        c.mVelocity.x = maxSpeed;
    c.mVelocity.y = 0;
}

void landingSpeedUnderTop(XCharacter& c, float maxSpeed)
{
    // The cap is applied last: with a maxSpeed of 40, a vx of 10 is raised to 50 and then cut to
    // 40.
    c.mVelocity.x = std::min(std::max(c.mVelocity.x, kLandingSpeed), maxSpeed);
    c.mVelocity.y = 0;
}

void groundSpeed(XCharacter& c, float acceleration, float maxSpeed, float collideSpeed, float dt)
{
    // In states other than run and 23 the speed stays as it was. In the run state both move bits
    // together cancel out, and no bit means no slowing down.
    const unsigned state = entityState(c);
    if (state == eChState_Run) {
        const int32_t move = moveCode(c);
        if (move & eCCMD_GoLeft)
            c.mVelocity.x -= acceleration * dt;
        if (move & eCCMD_GoRight)
            c.mVelocity.x += acceleration * dt;
        c.mVelocity.x = clampSpeed(c.mVelocity.x, maxSpeed);
    } else if (state == 23) {
        c.mVelocity.x = collideSpeed;
    }
}

void alignToSlope(XCharacter& c, const Vec2& direction)
{
    if (direction.x == 0 || direction.y == 0)
        return;
    // Equal signs, as in (1, 1), keep the left edge and opposite signs, as in (1, -1), the right
    // one. The bit is added to the flags already set, and a flat or vertical direction adds none.
    c.getModel().m_uiAlignFlags |= (direction.x > 0) == (direction.y > 0) ? kKeepLeft : kKeepRight;
}

void timeUpItemsAround(XEntity& entity)
{
    XBaseGameWorld* world = entity.getWorld();
    if (!world || !world->getEntityManager())
        return;
    tSimpleArray<XObjectID, kMaxItems> found;
    world->getEntityManager()->getSpecialKindOfObject(VisitKey{entity.getScreenID(), true},
                                                      gDefaultPickAbleItemFilterFunction, *XEntity::_class(), found);
    // The ids are gathered before the first delivery, so a handler that changes the world does not
    // disturb the search.
    for (int i = 0; i < found.size(); ++i) {
        XGameMsg msg;
        msg.mType = XGM_TimeUp;
        msg.mSender = entity.getObjID();
        msg.mReceiver = found[i];
        world->deliverNow(msg);
    }
}

void callItemHandler(crim::_CMScript* script, const char* function, const XGameMsg& msg)
{
    lua_State* L = script ? crim::_internal::_script_2_lua_state(script) : nullptr;
    if (!L)
        L = crim::_internal::_current_lua_context();
    if (!L)
        return;
    // The sender must write two int32 values and then two floats, in this order.
    RDataStreamShell in(msg.mParams);
    int32_t a = 0, b = 0;
    float x = 0, y = 0;
    in >> a >> b >> x >> y;
    lua_tinker::call<bool>(L, function, a, b, Vec2(x, y));
}

void playKeyFrameSound(unsigned& lastAnimation, int& currentSound, const anim2d::AnimationTrack& track)
{
    const anim2d::SFXFeatures& hooks = anim2d::SFXFeatures::Get();
    if (track.animation != lastAnimation) {
        if (hooks.sndStopSound)
            hooks.sndStopSound(currentSound);
        if (hooks.sndPlay)
            currentSound = hooks.sndPlay(track.sound);
        // Recorded even when no play hook is set, so the same animation is not taken for a new one
        // on the next key frame.
        lastAnimation = track.animation;
    } else if (hooks.sndIsCurrentSoundFinished && hooks.sndIsCurrentSoundFinished(currentSound) && hooks.sndPlay) {
        currentSound = hooks.sndPlay(track.sound);
    }
}

void postJumpCommand(XEntity& player, const XGameMsg& msg)
{
    RDataStreamShell params(msg.mParams);
    int32_t x = 0, y = 0, n = 0;
    // The message holds x and y as int32 while the command carries them as floats, and n stays an
    // int; whoever reads the command must keep these types and their order.
    params >> x >> y >> n;
    SCmdGroup group;
    group.mAction.mCmdID = eSCAC_Jump;
    group.mAction.mParams << float(x) << float(y) << n;
    group.mAction.mStartTime = 0;
    group.mAction.mPeriod = FLT_MAX;
    group.mAction.mOverTime = FLT_MAX;
    player.postSCommand(group, true);
}

bool RunnerController::update(float dt)
{
    // True from the base ends the step before any steering. For the world's player the result is
    // true even while input is disabled; steer is then skipped, so the move and action codes are
    // not renewed here.
    if (ScriptController::update(dt))
        return true;
    XBaseGameWorld* world = mOwner ? mOwner->getWorld() : nullptr;
    if (!world || mOwner->getObjID().mSlot != world->getPlayerID().mSlot)
        return false;
    if (world->isPlayerInputEnable())
        steer();
    return true;
}

}  // namespace AutoRunner
