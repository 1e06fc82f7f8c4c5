#include "Tomora/ActivityState/DragAndDropState.h"

#include "IStage/ISCore.h"
#include "IStage/ISDialog.h"
#include "IStage/ISDragAndDrop.h"

namespace Tomora {

DragAndDropState::DragAndDropState() : tPopupActivityState(false, &ISUI_ShowDragAndDrop, &ISUI_CloseDragAndDrop) {}

bool DragAndDropState::replay()
{
    if (IStage::ISDragAndDrop* box = shownPopup<IStage::ISDragAndDrop>())
        box->SetCurrentState(static_cast<IStage::ISDragAndDrop::State>(3));
    return true;
}

bool DragAndDropState::terminate()
{
    IStage::ISDragAndDrop* box = shownPopup<IStage::ISDragAndDrop>();
    if (!box)
        return true;
    // Before the activity has really begun it only skips to its intro; once
    // finishing, there is nothing left to end.
    const IStage::ISDragAndDrop::State state = box->GetCurrentState();
    if (state == IStage::ISDragAndDrop::DDS_LevelIntro) {
        box->SetCurrentState(IStage::ISDragAndDrop::DDS_Intro);
    } else if (state >= IStage::ISDragAndDrop::DDS_Intro && state < IStage::ISDragAndDrop::DDS_Finish) {
        ISCore_LogSetActivityExitReason(AER_Terminated);
        box->SetCurrentState(IStage::ISDragAndDrop::DDS_Finish);
    }
    return true;
}

} // namespace Tomora
