/*
 * Moves a character by its physics state, falling through the air or following the floor. Each
 * update turns the velocity into a step of the collision box, and checkTransitions returns the id
 * of the state to be in, 0 for air and 1 for ground. The ground state also turns the controller's
 * commands into character states such as running, jumping and changing layer. Both states work on
 * the same mVelocity, so speed carries over between them.
 */
#include "GE2D/GameObjects/PhysicsStates.h"
#include "GE2D/GameObjects/GameObjectUtil.h"

#include "GE2D/Controller/XController.h"
#include "GE2D/GameObjects/XCharacter.h"

#include <cmath>
#include <cstring>

namespace {

typedef tMath::tAABB<float, 2> Box;
typedef tMath::tVector<float, 2> Vec2;

const float kGravity = 800.0f;
const float kRunSpeed = 100.0f;
const float kLayerChangeTime = 0.5f;
using GameObjectUtil::kKeepBottom;
using GameObjectUtil::kKeepLeft;
using GameObjectUtil::kKeepRight;
using GameObjectUtil::readParam;
using GameObjectUtil::signOf;

void request(XCharacter& c, unsigned state, unsigned param, float time = 0, unsigned next = 0, unsigned nextParam = 0)
{
    if (StateMachine* states = c.getEntityState())
        states->setState(state, param, time, next, nextParam, 0);
}

} // namespace

void CPhxState_InAir::update(float dt)
{
    XCharacter& c = *mCharacter;
    // The velocity grows before the step is taken from it: from rest with dt 0.02 it becomes 16,
    // and the fall in that frame is 0.32.
    c.mVelocity.y += kGravity * dt;
    c.getModel().m_uiAlignFlags |= kKeepBottom;
    Vec2 d(c.mVelocity.x * dt, c.mVelocity.y * dt);
    const Box b(c.mCollisionBox);
    TerrainInfo wall;
    c.getWallInfo(b, unsigned(c.getLayerIndex()), d, &wall);
    const Vec2 step(d.x * wall.direction.x, d.y);
    c.mCollisionBox = Box(b.min + step, b.max + step);
}

int CPhxState_InAir::checkTransitions(float dt)
{
    XCharacter& c = *mCharacter;
    Box b(c.mCollisionBox);
    // The bottom edge looks ahead by the next fall plus 1: at a speed of 100 with dt 0.02 it
    // reaches 3 further down. The velocity test keeps a rising character in the air.
    b.max.y += c.mVelocity.y * dt + 1;
    return c.onGroundTest(b, unsigned(c.getLayerIndex()), nullptr) && c.mVelocity.y >= 0 ? 1 : 0;
}

void CPhxState_OnGround::enter()
{
    XCharacter& c = *mCharacter;
    // Only a fall leads to state 21; a character that arrives without downward speed keeps its
    // state.
    if (c.mVelocity.y > 0) {
        c.mVelocity.y = 0;
        request(c, 21, 0, c.getStateTime(21, 0), 0, 0);
    }
    mFloor = TerrainInfo();
    c.getFloorInfo(Box(c.mCollisionBox), unsigned(c.getLayerIndex()), nullptr, nullptr, &mFloor);
}

void CPhxState_OnGround::update(float dt)
{
    XCharacter& c = *mCharacter;
    c.getModel().m_uiAlignFlags |= kKeepBottom;
    XController* controller = c.getController();
    const int32_t move = controller ? controller->mMoveCmd.mCode : 0;
    StateMachine* states = c.getEntityState();
    const unsigned current = states ? states->getCurrentState() : 0;
    if ((move & eCCMD_GoLeft) && c.getStateTransitionInfo(current, 2)) {
        request(c, 2, 0);
        c.Direction = eDIR_Left;
        c.mVelocity.x = -kRunSpeed;
    } else if ((move & eCCMD_GoRight) && c.getStateTransitionInfo(current, 2)) {
        request(c, 2, 0);
        c.Direction = eDIR_Right;
        c.mVelocity.x = kRunSpeed;
    } else {
        request(c, 1, 0);
    }

    const Vec2 d(c.mVelocity.x * dt, c.mVelocity.y * dt);
    const unsigned layer = unsigned(c.getLayerIndex());
    TerrainInfo floor;
    c.getFloorInfo(Box(c.mCollisionBox), layer, &d, &mFloor, &floor);
    const float tx = floor.direction.x, ty = floor.direction.y;
    // The floor's direction may point either way along the slope, so the sign of its dot product
    // with the move picks the way. With direction (0.8, 0.6) and a move of (-2, 0) the sign is -1
    // and the step (-1.6, -1.2), still 2 long.
    const float s = signOf(tx * d.x + ty * d.y);
    const Vec2 step(s * tx * std::fabs(d.x), s * ty * std::fabs(d.x) + d.y);
    // Half the speed goes each frame, whatever dt is: without a run command 100 becomes 50, then
    // 25. It is stored last, after the step has used the full value.
    const Vec2 velocity(c.mVelocity.x * 0.5f, c.mVelocity.y * 0.5f);
    if (tx != 0 && ty != 0)
        c.getModel().m_uiAlignFlags |= (tx > 0) == (ty > 0) ? kKeepLeft : kKeepRight;

    const int32_t action = controller ? controller->mActionCmd.mCode : 0;
    if (move == eCCMD_ChangeLayer && states && states->canBeSet(eChState_Walk, 0)) {
        // The command's first parameter holds the direction bits; with both set, up wins. The
        // character state changes only if the layer switch was accepted.
        const int32_t way = controller ? readParam<int32_t>(controller->mMoveCmd) : 0;
        if (way & eDIR_Up) {
            if (c.switchToBackLayer(layer, eSW_ByTime, kLayerChangeTime))
                request(c, eChState_Walk, 1, kLayerChangeTime, eChState_Idle, 0);
        } else if (way & eDIR_Down) {
            if (c.switchToPreLayer(layer, eSW_ByTime, kLayerChangeTime))
                request(c, eChState_Walk, 2, kLayerChangeTime, eChState_Idle, 0);
        }
    } else if (action == eCCMD_Jump && controller) {
        c.mJumpValues = Vec2(readParam<float>(controller->mActionCmd, 0), readParam<float>(controller->mActionCmd, 4));
        request(c, 19, 0, c.getStateTime(19, 0), 20, 0);
    } else if (action == eCCMD_Interaction) {
        request(c, eChState_PickUp, 0);
    }
    const Box b(c.mCollisionBox);
    c.mCollisionBox = Box(b.min + step, b.max + step);
    c.mVelocity = velocity;
}

int CPhxState_OnGround::checkTransitions(float)
{
    XCharacter& c = *mCharacter;
    return c.onGroundTest(Box(c.mCollisionBox), unsigned(c.getLayerIndex()), nullptr) && c.mVelocity.y >= 0 ? 1 : 0;
}
