/*
 * Starts the cue of a combined action and runs the action once its slot is done. The sequence
 * carries the slot id as its user value, and the same id is what a failed start reports as
 * stopped. tryAction is called at each flag set and when a delay runs out; only a call that finds
 * done(id) true acts.
 */
#include "HUD/HUD.h"

#include "BaseFramework/AppGameManager.h"
#include "GEBase/trace.h"
#include "IStage/ISCore.h"
#include "IStage/ISSndSequencer.h"
#include "IStage/ISStageContext.h"
#include "Tomora/QzEngine.h"
#include "Tomora/TomoraTypes.h"

HUDActionInfo actionInfo;

int HUDDetail::PlayCombinedSequence(const char* name, unsigned long id, int playType)
{
    // The raise comes before the play because a failed start can finish the slot at once, and
    // finishing lowers the counter.
    if (AppGameManager* app = appGet())
        app->RaiseAnyInput();
    const int result = ISSnd_PlaySequence(name, static_cast<unsigned>(id), -1, playType, 0, nullptr, 0, nullptr,
                                          nullptr);
    if (result < 0) {
        // The slot must still complete: its sequence counts as stopped.
        fastdelegate::FastDelegate1<unsigned int, long> stopped;
        ISSnd_GetSequenceStopEvent(stopped);
        if (stopped)
            stopped(static_cast<unsigned>(id));
    }
    return result;
}

void HUDDetail::LowerAnyInput()
{
    if (AppGameManager* app = appGet())
        app->LowerAnyInput();
}

void HUDDetail::TraceBadSlot(unsigned id, unsigned count)
{
    TRACE_ALWAYS("ICombinedAction: id >= 0 && id < C failed (id %u, C %u); the call is ignored", id, count);
}

void HUDActionInfo::tryAction(unsigned id)
{
    if (!done(id))
        return;
    switch (id) {
    case 1:
    case 2:
    case 3: ISCore_SetReadLevel(static_cast<int>(id)); break;
    case 4: ISCore_SetReadMode(1, 0); break;
    case 5: ISCore_SetReadMode(2, 0); break;
    case 6: ISCore_SetReadMode(0, 0); break;
    case 7:
        TRACE_ALWAYS("Start recording!");
        ISCore_LoadMicrophoneWidget();
        ISCore_SetUserRecordEnable(1);
        break;
    case 8: ISCore_HUDCommand(Tomora::EHCMD_Activity); break;
    case 9: Tomora::QzEngine::instance().processHUDCommand(Tomora::EHCMD_ReplayActivity); break;
    default: break;
    }
    // Slots without a case, such as 10, still get here, so the counter is lowered and the flags
    // cannot trigger a second run.
    finishAction(id);
}
