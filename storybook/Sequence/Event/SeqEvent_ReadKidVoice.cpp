/*
 * Connects the node to the story state's mSigReadKidVoice signal; outside that state the
 * registration is traced as failed and the node stays silent.
 */
#include "Sequence/Event/SeqEvent_ReadKidVoice.h"

#include "Sequence/Event/SeqEventPageState.h"

#include "Tomora/PageStates.h"

void SeqEvent_ReadKidVoice::RegisterEvent()
{
    if (!SeqEvent_ConnectToPageState(this, &Tomora::ReadStoryState::mSigReadKidVoice))
        SeqEvent_TraceRegisterFailed("SeqEvent_ReadKidVoice");
}

RFLX_AUTO_REGISTER(SeqEvent_ReadKidVoice, SeqEvent_ReadKidVoice, SequenceEvent, "SeqEvent_ReadKidVoice",
                   "SequenceEvent")
