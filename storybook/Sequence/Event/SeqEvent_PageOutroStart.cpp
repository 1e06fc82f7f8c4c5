/*
 * Connects the node to the outro state's start signal, which fires it through OnReceive; when the
 * outro is not the current state, it only traces the failure.
 */
#include "Sequence/Event/SeqEvent_PageOutroStart.h"

#include "Sequence/Event/SeqEventPageState.h"

#include "Tomora/PageStates.h"

void SeqEvent_PageOutroStart::RegisterEvent()
{
    if (!SeqEvent_ConnectToPageState(this, &Tomora::OutroState::mSigPageOutroStart))
        SeqEvent_TraceRegisterFailed("SeqEvent_PageOutroStart");
}

RFLX_AUTO_REGISTER(SeqEvent_PageOutroStart, SeqEvent_PageOutroStart, SequenceEvent, "SeqEvent_PageOutroStart",
                   "SequenceEvent")
