/*
 * Settles each frame's commands from one source: a running script comes first, then the pad, whose
 * movement and pick commands are filled only for the world's player. The script step clears both
 * commands before anything is written, so the pad code starts from empty commands and a frame
 * without buttons leaves them undefined. A script waiting for interaction is answered by the
 * action button inside the script step.
 */
#include "GE2D/Controller/PlayerController.h"

#include "GE2D/GameObjects/XEntity.h"
#include "GE2D/XBaseGameWorld.h"
#include "GeneralLibrary/InputSystem/InputManager.h"

// The owner goes to the base as translator of script commands and is kept for finding its world.
PlayerController::PlayerController(XEntity* owner) : ScriptController(owner), mOwner(owner) {}

namespace {

// The layer-change direction of up or down with the side held: the bare
// side, or with right or left added; none when both sides are held.
bool layerDirection(uint32_t held, int32_t side, int32_t& direction)
{
    const bool right = held & kPadRight, left = held & kPadLeft;
    if (right && left)
        return false;
    direction = side | (right ? eDIR_Right : 0) | (left ? eDIR_Left : 0);
    return true;
}

} // namespace

bool PlayerController::updateScriptCommand(float dt)
{
    if (!ScriptController::update(dt))
        return false;
    GamePad& pad = InputManager::instance().getGamePad();
    if (mActionCmd.mCode == eCCMD_WaitInteraction && (pad.getKeysPressed() & kPadAction)) {
        mActionCmd.clear();
        mActionCmd.mCode = eCCMD_Interaction;
        mActionCmd.mParams << int32_t(0);
    }
    return true;
}

XBaseGameWorld* PlayerController::playerWorld() const
{
    XBaseGameWorld* world = mOwner ? mOwner->getWorld() : nullptr;
    if (!world || mOwner->getObjID().mSlot != world->getPlayerID().mSlot)
        return nullptr;
    return world;
}

bool PlayerController::update(float dt)
{
    if (updateScriptCommand(dt))
        return true;
    XBaseGameWorld* world = playerWorld();
    if (!world)
        return false;
    GamePad& pad = InputManager::instance().getGamePad();
    // Disabled input still counts as handled: the result is true, with both commands left cleared.
    if (!world->isPlayerInputEnable())
        return true;
    const uint32_t held = pad.getKeysDown();
    const bool up = held & kPadUp, down = held & kPadDown;
    const bool right = held & kPadRight, left = held & kPadLeft;
    int32_t direction = 0;
    // Up or down takes precedence over a side, so up with right is a layer change carrying eDIR_Up
    // | eDIR_Right. Opposite buttons cancel out, and up with down falls through to the sides.
    if (up && !down) {
        mMoveCmd.mCode = eCCMD_ChangeLayer;
        if (layerDirection(held, eDIR_Up, direction))
            mMoveCmd.mParams << direction;
    } else if (down && !up) {
        mMoveCmd.mCode = eCCMD_ChangeLayer;
        if (layerDirection(held, eDIR_Down, direction))
            mMoveCmd.mParams << direction;
    } else if (right && !left) {
        mMoveCmd.mCode = eCCMD_GoRight;
    } else if (left && !right) {
        mMoveCmd.mCode = eCCMD_GoLeft;
    }
    // The eSCAC_Pick parameter tells this apart from the 0 sent when a script's wait is answered.
    if (pad.getKeysPressed() & kPadAction) {
        mActionCmd.mCode = eCCMD_Interaction;
        mActionCmd.mParams << int32_t(eSCAC_Pick);
    }
    return true;
}
