// How the page lifecycle event nodes bind: to a signal of the book engine's
// current page state, when that state is the one the node belongs to.
#pragma once
#include "Sequence/SequenceObject.h"

#include "Tomora/QzEngine.h"

#include <sigc++/functors/mem_fun.h>
#include <sigc++/signal.h>

// Connects event's OnReceive to that signal of the current page state when
// the state is a TState; the connection ends with the event. False, with
// nothing connected, for any other state or none.
template <class TState>
bool SeqEvent_ConnectToPageState(SequenceEvent* event, sigc::signal<void> TState::*signal)
{
    TState* state = dynamic_cast<TState*>(Tomora::QzEngine::instance().getCurrentState());
    if (!state)
        return false;
    (state->*signal).connect(sigc::mem_fun(*event, &SequenceEvent::OnReceive));
    return true;
}

namespace Tomora {
class InteractingState;
}

// The interacting state when it is the engine's current page state, else
// null: the touch and device nodes tell it about the gestures they answer.
Tomora::InteractingState* SeqEvent_CurrentInteractingState();

// "<className>::RegisterEvent failed!", whatever the trace category.
void SeqEvent_TraceRegisterFailed(const char* className);
