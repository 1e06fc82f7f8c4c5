// Page state 4, in which the child plays with the page: it runs the page's
// touch-and-respond graph and tells the graph's start nodes that the state
// has begun. It never leaves by itself.
#pragma once
#include "Tomora/tSpreadState.h"

#include <sigc++/signal.h>

class Sequence;

namespace Tomora {

class InteractingState : public tSpreadState<ESS_Interacting> {
public:
    // Starts the touch-and-respond graph, then emits mSigPageInteractingStart.
    void onEnter() override;
    void onExit() override;
    void onUpdate(const int& ms) override;

    sigc::signal<void> mSigPageInteractingStart;

private:
    Sequence* mSequence = nullptr;
};

} // namespace Tomora
