#include "Tomora/InteractingState.h"

#include "Sequence/Sequence.h"
#include "Tomora/QzEngine.h"

namespace Tomora {

void InteractingState::onEnter()
{
    mSequence = QzEngine::instance().getSequencePkg(ESPT_TNR);
    // Ticked first by the update of the same engine step.
    if (mSequence)
        mSequence->BeginPlay();
    mSigPageInteractingStart.emit();
}

void InteractingState::onExit()
{
    if (mSequence)
        mSequence->EndPlay();
    mSequence = nullptr;
}

void InteractingState::onUpdate(const int& ms)
{
    if (mSequence)
        mSequence->TickSequence(static_cast<float>(ms));
}

} // namespace Tomora
