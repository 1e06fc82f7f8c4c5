/*
 * Ties the engine's mIntroInterruptible flag to this node's registration and connects the node to
 * the intro state's interrupt signal.
 */
#include "Sequence/Event/SeqEvent_PageIntroInterrupt.h"

#include "Sequence/Event/SeqEventPageState.h"

#include "Tomora/PageStates.h"

void SeqEvent_PageIntroInterrupt::RegisterEvent()
{
    // The flag is raised only after the connection succeeded, so it is not set on behalf of a node
    // that cannot hear the signal.
    if (SeqEvent_ConnectToPageState(this, &Tomora::IntroState::mSigPageIntroInterrupt))
        Tomora::QzEngine::instance().mIntroInterruptible = true;
}

void SeqEvent_PageIntroInterrupt::UnRegisterEvent()
{
    Tomora::QzEngine& engine = Tomora::QzEngine::instance();
    // Once another state is current the flag is left as it is; the base class unregisters either
    // way.
    if (engine.getCurrentStateId() == Tomora::ESS_Intro)
        engine.mIntroInterruptible = false;
    SequenceEvent::UnRegisterEvent();
}

RFLX_AUTO_REGISTER(SeqEvent_PageIntroInterrupt, SeqEvent_PageIntroInterrupt, SequenceEvent,
                   "SeqEvent_PageIntroInterrupt", "SequenceEvent")
