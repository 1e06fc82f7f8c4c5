/*
 * Connects the node to the story state's mSigReadStoryStart signal, and traces a failure when
 * another state is current at registration.
 */
#include "Sequence/Event/SeqEvent_ReadStory.h"

#include "Sequence/Event/SeqEventPageState.h"

#include "Tomora/PageStates.h"

void SeqEvent_ReadStory::RegisterEvent()
{
    if (!SeqEvent_ConnectToPageState(this, &Tomora::ReadStoryState::mSigReadStoryStart))
        SeqEvent_TraceRegisterFailed("SeqEvent_ReadStory");
}

RFLX_AUTO_REGISTER(SeqEvent_ReadStory, SeqEvent_ReadStory, SequenceEvent, "SeqEvent_ReadStory", "SequenceEvent")
