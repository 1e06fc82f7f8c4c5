/*
 * Connects the node to the intro state's start signal, so registration must happen while that
 * state is current; otherwise the failure is traced and nothing is connected.
 */
#include "Sequence/Event/SeqEvent_PageIntroStart.h"

#include "Sequence/Event/SeqEventPageState.h"

#include "Tomora/PageStates.h"

void SeqEvent_PageIntroStart::RegisterEvent()
{
    if (!SeqEvent_ConnectToPageState(this, &Tomora::IntroState::mSigPageIntroStart))
        SeqEvent_TraceRegisterFailed("SeqEvent_PageIntroStart");
}

RFLX_AUTO_REGISTER(SeqEvent_PageIntroStart, SeqEvent_PageIntroStart, SequenceEvent, "SeqEvent_PageIntroStart",
                   "SequenceEvent")
