/*
 * Passes the HUD's replay and terminate on to the open binary-choice popup by setting the popup's
 * state.
 */
#include "Tomora/ActivityState/BinaryChoiceState.h"

#include "IStage/ISBinaryChoice.h"
#include "IStage/ISCore.h"
#include "IStage/ISDialog.h"

namespace Tomora {

BinaryChoiceState::BinaryChoiceState() : tPopupActivityState(false, &ISUI_ShowBinaryChoice, &ISUI_CloseBinaryChoice) {}

bool BinaryChoiceState::replay()
{
    if (IStage::ISBinaryChoice* box = shownPopup<IStage::ISBinaryChoice>())
        box->SetCurrentState(IStage::ISBinaryChoice::BCS_Ask);
    // Counts as handled even with no popup open.
    return true;
}

bool BinaryChoiceState::terminate()
{
    if (IStage::ISBinaryChoice* box = shownPopup<IStage::ISBinaryChoice>()) {
        // Set first, so that the activity's exit record carries it.
        ISCore_LogSetActivityExitReason(AER_Terminated);
        // Only the popup's state changes here; this method does not ask for another page state.
        box->SetCurrentState(IStage::ISBinaryChoice::BCS_Outro);
    }
    return true;
}

} // namespace Tomora
