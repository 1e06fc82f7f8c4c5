/*
 * Lets a script command take the whole step, and otherwise clears the move command while player
 * input is enabled.
 */
#include "MiniGames/Climb/VorlController.h"

#include "GE2D/XBaseGameWorld.h"

bool VorlController::update(float dt)
{
    if (updateScriptCommand(dt))
        return true;
    XBaseGameWorld* world = playerWorld();
    if (!world)
        return false;
    if (world->isPlayerInputEnable())
        mMoveCmd.mCode = eCCMD_UnDefine;
    return true;
}
