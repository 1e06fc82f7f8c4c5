/*
 * Connects the node to the interacting state's start signal, whose emission then runs OnReceive;
 * with any other current state it stays unconnected and the failure is traced.
 */
#include "Sequence/Event/SeqEvent_PageInteractingStart.h"

#include "Sequence/Event/SeqEventPageState.h"

#include "Tomora/InteractingState.h"

void SeqEvent_PageInteractingStart::RegisterEvent()
{
    if (!SeqEvent_ConnectToPageState(this, &Tomora::InteractingState::mSigPageInteractingStart))
        SeqEvent_TraceRegisterFailed("SeqEvent_PageInteractingStart");
}

RFLX_AUTO_REGISTER(SeqEvent_PageInteractingStart, SeqEvent_PageInteractingStart, SequenceEvent,
                   "SeqEvent_PageInteractingStart", "SequenceEvent")
