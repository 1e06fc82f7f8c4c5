/*
 * Runs the obstacles of a level. A collision message pushes the block, sets its align flags by the
 * side of the hit and starts an animation; when the plain block's animation ends, the block
 * becomes invalid. Between hits, updateLogic either moves the block along its motion track or
 * counts down a pause. The two sides meet in the motion's running and paused flags and in
 * mPauseTimer, which dealMessage sets and updateLogic uses up. The variant for every layer stops
 * its motion on a hit where the plain block pauses, so it needs no countdown.
 */
#include "GE2D/GameObjects/BlockObject.h"
#include "GE2D/GameObjects/GameObjectUtil.h"

#include "BaseFramework/AppGameManager.h"
#include "GE2D/GameObjects/XCharacter.h"
#include "GE2D/Map/MotionInstance.h"
#include "GE2D/Map/TerrainManager.h"
#include "GE2D/XBaseGameWorld.h"
#include "GEBase/RflxDefault.h"

#include <algorithm>
#include <cstring>

RFLX_AUTO_REGISTER(BlockObject, BlockObject, XEntity, "BlockObject", "XEntity")
RFLX_AUTO_REGISTER(AllLayerBlockObject, AllLayerBlockObject, BlockObject, "AllLayerBlockObject", "BlockObject")

PlayerFilterFunction gDefaultPlayerFilterFunction;
BlockObjectFilterFunction gDefaultBlockObjectFilterFunction;

const rflx::PropDef* BlockObject::_getPropDefs(unsigned* count)
{
    typedef BlockObject B;
    static const rflx::PropDef defs[] = {
        rflx::_addPropDef(0, &B::CollideAnimateNum, rflx::_internal::_memberOffset(&B::CollideAnimateNum), 0,
                          "CollideAnimateNum", nullptr, nullptr, nullptr, rflx::makeDefaultValue(int32_t(1))),
        rflx::_addPropDef(0, &B::IsCanBeDestory, rflx::_internal::_memberOffset(&B::IsCanBeDestory), 1,
                          "IsCanBeDestory", nullptr, nullptr, nullptr, rflx::makeDefaultValue(false)),
        rflx::_addPropDef(0, &B::PlayerResponse, rflx::_internal::_memberOffset(&B::PlayerResponse), 2,
                          "PlayerResponse", nullptr, nullptr, nullptr, rflx::makeDefaultValue(std::string("Slow"))),
    };
    if (count)
        *count = sizeof(defs) / sizeof(defs[0]);
    return defs;
}

// Both the pool index and the slot must equal the player's; an object that is gone or has no world
// is refused.
bool PlayerFilterFunction::operator()(XObjectID id)
{
    XObject* object = id.getObj(true);
    if (!object || !object->getWorld())
        return false;
    const XObjectID player = object->getWorld()->getPlayerID();
    return player.mPoolIndex == id.mPoolIndex && player.mSlot == id.mSlot;
}

bool BlockObjectFilterFunction::operator()(XObjectID id) { return id.getTypedObj2<BlockObject>() != nullptr; }

namespace {

typedef tMath::tAABB<float, 2> Box;
typedef tMath::tVector<float, 2> Vec2;

const float kPauseTime = 2.0f;
const float kNearPlayer = 10.0f;
using GameObjectUtil::kKeepLeft;
using GameObjectUtil::kKeepRight;

float centreX(const Box& box) { return (box.min.x + box.max.x) * 0.5f; }

// The push vector and the collider of a collision message.
bool readCollision(const XGameMsg& msg, Vec2& push, XObjectID& collider)
{
    // XCharacter::sendCollision writes the values in this order: x at byte 0, y at byte 4, the
    // collider's id from byte 8. Both ends must change together.
    const char* at = msg.mParams.getBuffer();
    memcpy(&push.x, at, 4);
    memcpy(&push.y, at + 4, 4);
    memcpy(&collider, at + 8, sizeof collider);
    return true;
}

} // namespace

// The model belongs to the base class and outlives this part of the object, so it has to let go of
// the handler first.
BlockObject::~BlockObject() { mModel.setAnimationPlaybackEventHandler(nullptr); }

bool BlockObject::initialize(const XInitialParams* params)
{
    const bool made = XEntity::initialize(params);
    mModel.setAnimationPlaybackEventHandler(this);
    return made;
}

void BlockObject::getLocatedScreen(std::vector<int>& keys)
{
    // The clear drops whatever the base class or the caller put in the list; only the keys
    // computed below remain.
    XEntity::getLocatedScreen(keys);
    keys.clear();
    const TerrainManager* ground = terrain();
    const float rx = ground ? ground->mViewOffsetX : 0.0f, ry = ground ? ground->mViewOffsetY : 0.0f;
    const float z = mModel.m_fZ;
    const Box box(mCollisionBox);
    const float cx = (box.min.x + box.max.x) * 0.5f, cy = (box.min.y + box.max.y) * 0.5f;
    // UpdateAABB is relative to the centre of the collision box: a centre x of 500 and a min.x of
    // -100 put the left edge at 400. The depth shift comes on top, so z 2 with a view offset of 30
    // makes it 460.
    const Box update(UpdateAABB);
    // The update area's cells a screen apart, shifted by the depth; stepped a
    // screen at a time, an area far out or billions of pixels wide never
    // ended.
    const float left = cx + update.min.x, top = cy + update.min.y, right = cx + update.max.x,
                bottom = cy + update.max.y;
    if (!appendAreaScreenKeys(left + z * rx, top + z * ry, right + z * rx, bottom + z * ry, GScreenWidth,
                              GScreenHeight, keys))
        keys.push_back(mScreenID);
}

bool startWaitingMotion(MotionInstance* motion)
{
    const int* info = motion ? motion->getMotionInfo() : nullptr;
    if (!info || *info != 1)
        return false;
    // A paused motion keeps its mTime and goes on from there; one that is not paused is rewound to
    // 0, even while it runs. Without movement data nothing starts, yet the caller still gets true.
    if (motion->mMovement) {
        if (motion->paused)
            motion->paused = false;
        else
            motion->mTime = 0;
        motion->mRunning = true;
    }
    return true;
}

void moveOnTrack(XEntity& block, MotionInstance& motion, float dt)
{
    // The step is added here and update gets 0, so that dt is not counted twice.
    motion.mTime += dt;
    motion.update(0);
    Vec2 point(0, 0);
    // A failed sample means the track has run out. A looping one starts again at exactly 0 and
    // drops the overshoot: with an end at 3.0, an mTime of 3.1 becomes 0, not 0.1.
    if (!motion.getPosValue(point)) {
        const int* info = motion.getMotionInfo();
        if (info && *info == 0 && motion.mMovement) {
            motion.mTime = 0;
            motion.getPosValue(point);
        } else {
            motion.mRunning = false;
            motion.paused = false;
        }
    }
    anim2d::AnimatedModel2D& model = block.getModel();
    model.m_fX = motion.mOriginX + point.x;
    model.m_fY = motion.mOriginY + point.y;
    model.update(0);
    anim2d::AnimBox box;
    model.getCurrentCollisionBox(&box);
    block.mCollisionBox = Box(Vec2(box.left, box.top), Vec2(box.right, box.bottom));
    // Leads from the box's top left corner back to the model's position: a model at x 120 with a
    // box from 100 stores 20. It has to be renewed together with the box.
    block.mModelOffset = Vec2(model.m_fX - box.left, model.m_fY - box.top);
    if (StateMachine* states = block.getEntityState())
        states->setState(1, 0, 0, 0, 0, 0);
}

// A running motion takes a step, a paused one waits out mPauseTimer, and one that is neither is
// left alone. With a negative timer a paused motion stays paused until something else changes it.
void BlockObject::updateLogic()
{
    if (!mMotion || (!mMotion->mRunning && !mMotion->paused))
        return;
    if (mMotion->mRunning && !mMotion->paused) {
        moveOnTrack(*this, *mMotion, mFrameTime);
        return;
    }
    if (mPauseTimer < 0)
        return;
    // Zero still counts as waiting: from 2.0 in steps of 0.5 the timer passes 1.5, 1.0, 0.5 and
    // 0.0, and only the fifth step, at -0.5, ends the wait.
    mPauseTimer -= mFrameTime;
    if (mStateMachine)
        mStateMachine->setState(0, 0, 0, 0, 0, 0);
    XEntity* player = mWorld ? mWorld->getPlayerID().getTypedObj2<XEntity>() : nullptr;
    if (mPauseTimer >= 0) {
        if (player)
            mModel.m_uiAlignFlags = player->getPosition().x > getPosition().x ? kKeepRight : kKeepLeft;
        return;
    }
    // The wait is over: a player still near keeps the block waiting.
    if (mWorld && mWorld->getEntityManager()) {
        tSimpleArray<XObjectID, 200> found;
        const int cell = screenIdAt(mModel.m_fX, mModel.m_fY, mModel.m_fZ);
        mWorld->getEntityManager()->getSpecialKindOfObject(VisitKey{cell, true}, gDefaultPlayerFilterFunction,
                                                           *XCharacter::_class(), found);
        // Grown by 10 on each side, so a player beside the block also brings another 2 seconds: a
        // box from 100 to 150 reacts from 90 to 160.
        Box near(mCollisionBox);
        near.min -= Vec2(kNearPlayer, kNearPlayer);
        near.max += Vec2(kNearPlayer, kNearPlayer);
        for (int i = 0; i < found.size(); ++i) {
            XEntity* character = found[i].getTypedObj2<XEntity>();
            if (character && character->getLayerIndex() == mLayerIndex &&
                XEntity::boxesTouch(Box(character->getCollisionBox()), near)) {
                mPauseTimer = kPauseTime;
                return;
            }
        }
    }
    // A hit leaves mRunning set, so clearing this flag is enough for the next update to go on from
    // the mTime where the block stopped.
    mMotion->paused = false;
}

bool BlockObject::dealMessage(const XGameMsg& msg)
{
    if (msg.mType == XGM_CollisionDetected) {
        Vec2 push;
        XObjectID colliderId;
        readCollision(msg, push, colliderId);
        XEntity* collider = colliderId.getTypedObj2<XEntity>();
        if (!collider)
            return true;
        // The side is judged before the push moves the box. A hit without any push does not pause
        // the motion further down.
        mModel.m_uiAlignFlags =
            centreX(Box(collider->getCollisionBox())) > centreX(Box(mCollisionBox)) ? kKeepRight : kKeepLeft;
        mCollisionBox.min -= push;
        mCollisionBox.max -= push;
        if ((push.x != 0 || push.y != 0) && mMotion && mMotion->mRunning && !mMotion->paused) {
            mMotion->paused = true;
            mPauseTimer = kPauseTime;
        }
        // Contact can report a hit frame after frame. Starting the animation anew each time would
        // keep it from ending, and its end is what removes the block.
        if (mModel.getCurrentAnimationID() != unsigned(CollideAnimateNum) || !mModel.isPlaying())
            mModel.startAnimation(unsigned(CollideAnimateNum), false, false);
        return true;
    }
    if (msg.mType == XGM_StartMotion) {
        if (!startWaitingMotion(mMotion))
            return false;
        mPauseTimer = -1;
        return true;
    }
    return XEntity::dealMessage(msg);
}

void BlockObject::HandleAnimationCallback(anim2d::eAnimationPlaybackEvent event, anim2d::AnimationTrack const& track)
{
    if (event == anim2d::APE_STOPPED && track.animation == unsigned(CollideAnimateNum))
        setValid(false);
}

// Unlike the base class, this moves the box before comparing the sides, stops a running motion
// even when the push is zero, and lets the side pick the animation instead of CollideAnimateNum.
bool AllLayerBlockObject::dealMessage(const XGameMsg& msg)
{
    if (msg.mType != XGM_CollisionDetected)
        return BlockObject::dealMessage(msg);
    Vec2 push;
    XObjectID colliderId;
    readCollision(msg, push, colliderId);
    XEntity* collider = colliderId.getTypedObj2<XEntity>();
    if (!collider)
        return true;
    mCollisionBox.min -= push;
    mCollisionBox.max -= push;
    if (mMotion && mMotion->mRunning && !mMotion->paused) {
        mMotion->mRunning = false;
        mMotion->paused = false;
    }
    const bool fromRight = centreX(Box(collider->getCollisionBox())) > centreX(Box(mCollisionBox));
    mModel.m_uiAlignFlags = fromRight ? kKeepRight : kKeepLeft;
    mModel.startAnimation(fromRight ? 2 : 1, false, false);
    return true;
}

void AllLayerBlockObject::updateLogic()
{
    if (mMotion && mMotion->mRunning && !mMotion->paused)
        moveOnTrack(*this, *mMotion, mFrameTime);
}

// moveOnTrack requests state 1, so a travelling block shows animation 0. State 0 plays animation
// 1, whose end makes the block invalid.
void AllLayerBlockObject::onStateEnter(unsigned state, unsigned)
{
    if (state == 0)
        mModel.startAnimation(1, false, false);
    else if (state == 1)
        mModel.startAnimation(0, false, false);
}

void AllLayerBlockObject::HandleAnimationCallback(anim2d::eAnimationPlaybackEvent event,
                                                  anim2d::AnimationTrack const& track)
{
    if (event == anim2d::APE_STOPPED && track.animation == 1)
        setValid(false);
}
