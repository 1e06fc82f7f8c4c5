/*
 * Passes the HUD's replay and terminate on to the marksman popup by setting the popup's own state,
 * and reports both as handled even when no popup is shown.
 */
#include "Tomora/ActivityState/MarksmanState.h"

#include "IStage/ISCore.h"
#include "IStage/ISDialog.h"
#include "IStage/ISMarksman.h"

namespace Tomora {

namespace {

bool introducing(const IStage::ISMarksman& box)
{
    return box.GetCurrentState() == IStage::ISMarksman::MMS_LevelIntro ||
           box.GetCurrentState() == IStage::ISMarksman::MMS_Intro;
}

} // namespace

MarksmanState::MarksmanState() : tPopupActivityState(true, &ISUI_ShowMarksman, &ISUI_CloseMarksman) {}

void MarksmanState::stateChangedCallback(const ISSequencerStateChanged&) {}

bool MarksmanState::replay()
{
    if (IStage::ISMarksman* box = shownPopup<IStage::ISMarksman>()) {
        box->PushDownLite();
        // In either intro the popup keeps its state, so a replay there does not jump ahead to a
        // question.
        if (!introducing(*box))
            box->SetCurrentState(IStage::ISMarksman::MMS_NextQuestion, false);
    }
    return true;
}

bool MarksmanState::terminate()
{
    IStage::ISMarksman* box = shownPopup<IStage::ISMarksman>();
    if (!box)
        return true;
    // Terminate in the level intro only moves on to MMS_Intro; from any other state it logs the
    // exit reason and finishes.
    if (box->GetCurrentState() == IStage::ISMarksman::MMS_LevelIntro) {
        box->SetCurrentState(IStage::ISMarksman::MMS_Intro, false);
        return true;
    }
    ISCore_LogSetActivityExitReason(AER_Terminated);
    box->SetCurrentState(IStage::ISMarksman::MMS_Finish, false);
    return true;
}

} // namespace Tomora
