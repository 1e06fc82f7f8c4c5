/*
 * Gives event nodes shared access to the interacting page state and one common wording for a
 * failed registration.
 */
#include "Sequence/Event/SeqEventPageState.h"

#include "Sequence/SeqTrace.h"

#include "Tomora/InteractingState.h"

void SeqEvent_TraceRegisterFailed(const char* className)
{
    SEQ_TRACE("%s::RegisterEvent failed!\n", className);
}

Tomora::InteractingState* SeqEvent_CurrentInteractingState()
{
    // The cast yields null both for a state of another type and for no state at all, so callers
    // must test the result.
    return dynamic_cast<Tomora::InteractingState*>(Tomora::QzEngine::instance().getCurrentState());
}
