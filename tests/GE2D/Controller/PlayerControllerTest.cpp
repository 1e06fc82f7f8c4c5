// The player's controller: the device's buttons as move and action
// commands for the world's player only, and script waits answered.
#include "GE2D/Controller/PlayerController.h"

#include <gtest/gtest.h>

#include "../GameObjectTestClasses.h"
#include "../WorldTestSupport.h"
#include "GE2D/GameObjects/XEntity.h"
#include "GeneralLibrary/InputSystem/InputManager.h"

namespace {

// The buttons held now; pressed when they were not held the frame before.
void buttons(uint32_t held, bool fresh)
{
    GamePad& pad = InputManager::instance().getGamePad();
    // Holding needs two updates with the same value: the first may count as a press, the second
    // finds the buttons already down. A fresh call gives one update, so it is a press only if the
    // call before left these buttons up. The pad is shared and keeps its state from call to call.
    if (!fresh) {
        pad.setKeyValue(held);
        pad.update();
    }
    pad.setKeyValue(held);
    pad.update();
}

TEST(PlayerController, ButtonsGiveTheMoveAndActionCommands)
{
    initReflection();
    worldtest::LevelFolders folders(worldtest::kClimb);
    XBaseGameWorld world;
    ASSERT_TRUE(world.loadEntityFromXML("Climb.xml"));
    XEntity* player = world.getObjectIDFromEntityID(2).getTypedObj2<XEntity>();
    XEntity* other = world.getObjectIDFromEntityID(1).getTypedObj2<XEntity>();
    ASSERT_TRUE(player && other);
    ASSERT_TRUE(world.setPlayerID(player->getObjID(), false));
    PlayerController controller(player);

    // Opposite buttons cancel before the command is chosen: Up with Down and Right leaves Right
    // and gives eCCMD_GoRight, while Up with Left and Right still changes layer but carries no
    // direction.
    struct Case {
        uint32_t held;
        int32_t move;
        int32_t param; // -1: none
    } cases[] = {
        {kPadUp, eCCMD_ChangeLayer, eDIR_Up},
        {kPadUp | kPadRight, eCCMD_ChangeLayer, eDIR_RightUp},
        {kPadUp | kPadLeft, eCCMD_ChangeLayer, eDIR_LeftUp},
        {kPadUp | kPadLeft | kPadRight, eCCMD_ChangeLayer, -1},
        {kPadDown, eCCMD_ChangeLayer, eDIR_Down},
        {kPadDown | kPadRight, eCCMD_ChangeLayer, eDIR_RightDown},
        {kPadDown | kPadLeft, eCCMD_ChangeLayer, eDIR_LeftDown},
        {kPadUp | kPadDown, 0, -1},
        {kPadUp | kPadDown | kPadRight, eCCMD_GoRight, -1},
        {kPadRight, eCCMD_GoRight, -1},
        {kPadLeft, eCCMD_GoLeft, -1},
        {kPadLeft | kPadRight, 0, -1},
        {0, 0, -1},
    };
    for (const Case& c : cases) {
        buttons(c.held, false);
        EXPECT_TRUE(controller.update(0.02f));
        EXPECT_EQ(c.move, controller.mMoveCmd.mCode) << c.held;
        // The stream position counts the bytes written, so 4 means one int32_t and 0 means no
        // parameter at all.
        EXPECT_EQ(c.param < 0 ? 0 : 4, controller.mMoveCmd.mParams.getCurPos()) << c.held;
        if (c.param >= 0) {
            int32_t param = 0;
            memcpy(&param, controller.mMoveCmd.mParams.getBuffer(), 4);
            EXPECT_EQ(c.param, param) << c.held;
        }
        EXPECT_EQ(0, controller.mActionCmd.mCode) << c.held;
    }

    // The action button acts on the frame it is pressed only: pick up.
    buttons(kPadAction, true);
    ASSERT_TRUE(controller.update(0.02f));
    EXPECT_EQ(eCCMD_Interaction, controller.mActionCmd.mCode);
    int32_t action = 0;
    memcpy(&action, controller.mActionCmd.mParams.getBuffer(), 4);
    EXPECT_EQ(9, action);
    // Action is still down from the press above, so these two calls add three updates without a
    // release, and none of them is a new press.
    buttons(kPadAction, true);
    buttons(kPadAction, false);
    ASSERT_TRUE(controller.update(0.02f));
    EXPECT_EQ(0, controller.mActionCmd.mCode);

    // Input off: no commands, still true.
    world.enablePlayerInput(false);
    buttons(kPadRight, false);
    EXPECT_TRUE(controller.update(0.02f));
    EXPECT_EQ(0, controller.mMoveCmd.mCode);
    // Input goes back on here because the script part below expects commands again.
    world.enablePlayerInput(true);

    // Another entity's controller gives nothing.
    PlayerController others(other);
    // The result tells the two silent cases apart: false for an entity that is not the world's
    // player, true when only the input is off.
    EXPECT_FALSE(others.update(0.02f));
    EXPECT_EQ(0, others.mMoveCmd.mCode);

    // A script's wait is answered by the press with parameter 0.
    ScriptCtrDataContainer script;
    SCmdGroup wait;
    wait.mAction.mCmdID = eSCAC_Wait;
    // A period of 100 is far longer than the two steps of 0.02 below, so the wait cannot run out
    // by itself between them.
    wait.mAction.mPeriod = wait.mAction.mOverTime = 100;
    script.mGroups.push_back(wait);
    controller.mScriptManager.setSCDataContainer(&script);
    controller.mScriptManager.reloadSCmdGroupStack(0, 1);
    // With nothing held the wait alone gives eCCMD_WaitInteraction. It also leaves Action up,
    // which makes the next call a real press.
    buttons(0, false);
    ASSERT_TRUE(controller.update(0.02f));
    EXPECT_EQ(eCCMD_WaitInteraction, controller.mActionCmd.mCode);
    buttons(kPadAction, true);
    ASSERT_TRUE(controller.update(0.02f));
    EXPECT_EQ(eCCMD_Interaction, controller.mActionCmd.mCode);
    memcpy(&action, controller.mActionCmd.mParams.getBuffer(), 4);
    // Both answers use eCCMD_Interaction; only the parameter separates this 0 from the 9 of the
    // pick up above.
    EXPECT_EQ(0, action);
    // The pad outlives the test, so Action must not stay held for the next one.
    InputManager::instance().getGamePad().reset();
}

} // namespace
