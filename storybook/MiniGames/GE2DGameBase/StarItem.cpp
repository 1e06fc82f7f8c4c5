/*
 * Waits, at rest or on a motion track, until the player's box touches it, then plays the collect
 * animation and tells the world its values and its place in the view. mFlyState lets this happen
 * only once, and mCollectable rules it out after the time is up. The end of the animation makes
 * the item invalid, which depends on the handler set in initialize.
 */
#include "MiniGames/GE2DGameBase/StarItem.h"

#include "GE2D/Camera/XCamera.h"
#include "GE2D/GameObjects/BlockObject.h"
#include "GE2D/GameObjects/XCharacter.h"
#include "GE2D/Map/MotionInstance.h"
#include "GE2D/XBaseGameWorld.h"

RFLX_AUTO_REGISTER(StarItem, StarItem, PickAbleItem, "StarItem", "PickAbleItem")

namespace {

// The collect animation of a star's sprite.
const unsigned kCollectAnimation = 1;

} // namespace

// Detached first, so that the model cannot call back into an item that is being destroyed.
StarItem::~StarItem() { mModel.setAnimationPlaybackEventHandler(nullptr); }

bool StarItem::initialize(const XInitialParams* params)
{
    // The item's own set-up would load an effect model a star has none of.
    XEntity::initialize(params);
    mModel.setAnimationPlaybackEventHandler(this);
    mFirstValue = 1;
    mSecondValue = 0;
    if (params && params->kind == XInitialParams::kEntity) {
        const XEntityInitParams& block = static_cast<const XEntityInitParams&>(*params);
        // A first value of 0 counts as not given and becomes 1; the second is taken as it is.
        mFirstValue = block.param1 != 0 ? block.param1 : 1;
        mSecondValue = block.param2;
    }
    mCollectable = true;
    return true;
}

void StarItem::render() { XEntity::render(); }

void StarItem::updateNormal(float dt)
{
    // A resting star steps twice per world step: its track, its animation
    // and its state requests all run at double speed.
    XEntity::update(dt);
    if (!mWorld)
        return;
    const XObjectID playerId = mWorld->getPlayerID();
    if (playerId.mSlot == kXObjectOwnerSlot)
        return;
    XCharacter* player = playerId.getTypedObj2<XCharacter>();
    if (!player || !player->isValid() || !mCollectable)
        return;
    const Box playerRaw = player->getCollisionBox();
    // The copies order the corners.
    const Box playerBox(playerRaw);
    const Box ownBox(mCollisionBox);
    if (!XEntity::boxesTouch(playerBox, ownBox) || mFlyState != 0)
        return;
    mModel.startAnimation(kCollectAnimation, false, false);
    startFlyIntoBackpack();

    XCamera::Box view;
    mWorld->getCameraPtr()->getViewFrustum(view);
    XGameMsg msg;
    msg.mType = XGM_GotItem;
    msg.mSender = mObjID;
    msg.mReceiver = INVALID_OBJID;
    // Receivers have to read the second value first. The position is relative to the view: an x of
    // 500 with the view starting at 300 is sent as 200.
    msg.mParams << mSecondValue << mFirstValue << (mCollisionBox.min.x + mModelOffset.x - view.min.x)
                << (mCollisionBox.min.y + mModelOffset.y - view.min.y);
    mWorld->deliverNow(msg);
    if (mMotion) {
        // With the track stopped, updateLogic no longer moves the star while the collect animation
        // plays.
        mMotion->mRunning = false;
        mMotion->paused = false;
    }
}

void StarItem::startFlyIntoBackpack()
{
    if (mFlyState != 0)
        return;
    mFlyState = 1;
    mModel.startAnimation(kCollectAnimation, true, false);
    mFlyDuration = mModel.getActionTime(kCollectAnimation);
}

void StarItem::updateLogic()
{
    if (!mMotion || !mMotion->mRunning || mMotion->paused)
        return;
    moveOnTrack(*this, *mMotion, mFrameTime);
}

bool StarItem::dealMessage(const XGameMsg& msg)
{
    if (msg.mType == XGM_StartMotion)
        return startWaitingMotion(mMotion);
    if (msg.mType == XGM_TimeUp) {
        // The star stays in the world, but touching it no longer collects it.
        mCollectable = false;
        return true;
    }
    return XEntity::dealMessage(msg);
}

void StarItem::HandleAnimationCallback(anim2d::eAnimationPlaybackEvent event, anim2d::AnimationTrack const& track)
{
    // Other animations may stop without effect; only the end of the collect animation removes the
    // star.
    if (event == anim2d::APE_STOPPED && track.animation == kCollectAnimation)
        setValid(false);
}
