#include "Tomora/ActivityState.h"

#include "Tomora/ActivityState/ActivityGenaralState.h"
#include "Tomora/ActivityState/BinaryChoiceState.h"
#include "Tomora/ActivityState/CutTheRopeState.h"
#include "Tomora/ActivityState/DragAndDropState.h"
#include "Tomora/ActivityState/EOBState.h"
#include "Tomora/ActivityState/MarksmanState.h"
#include "Tomora/ActivityState/ShakeAndDragState.h"
#include "Tomora/ActivityState/TracingState.h"
#include "Tomora/ActivityState/WordBuildState.h"
#include "Tomora/QzEngine.h"

#include <sigc++/functors/mem_fun.h>

namespace Tomora {

namespace {

// Calls command (replay or terminate) on the current sub-state by its type;
// false for General or none.
template <class Command>
bool forwardToActivity(ActivitySubStateMachine& machine, Command command)
{
    ActivitySubStateMachine::State* current = machine.getCurrentState();
    if (!current)
        return false;
    switch (current->getId()) {
    case EACTS_SHAKEANDDRAG: return command(static_cast<ShakeAndDragState*>(current));
    case EACTS_ENDOFBOOK: return command(static_cast<EOBState*>(current));
    case EACTS_MARKSMAN: return command(static_cast<MarksmanState*>(current));
    case EACTS_CUTTHEROPE: return command(static_cast<CutTheRopeState*>(current));
    case EACTS_DRAGANDDROP: return command(static_cast<DragAndDropState*>(current));
    case EACTS_WORDBUILD: return command(static_cast<WordBuildState*>(current));
    case EACTS_LETTERTRACING: return command(static_cast<TracingState*>(current));
    case EACTS_BINARYCHOICE: return command(static_cast<BinaryChoiceState*>(current));
    default: return false;
    }
}

} // namespace

ActivityState::ActivityState()
{
    mSubStates.addState(new ShakeAndDragState());
    mSubStates.addState(new ActivityGenaralState());
    mSubStates.addState(new EOBState());
    mSubStates.addState(new WordBuildState());
    mSubStates.addState(new MarksmanState());
    mSubStates.addState(new CutTheRopeState());
    mSubStates.addState(new DragAndDropState());
    mSubStates.addState(new TracingState());
    mSubStates.addState(new BinaryChoiceState());
    mSubStates.setDefaultState(EACTS_GENARAL);
}

void ActivityState::onEnter()
{
    QzEngine& engine = QzEngine::instance();
    engine.mSigActivityTerminate.connect(sigc::mem_fun(*this, &ActivityState::onTerminate));
    engine.mSigActivityReplay.connect(sigc::mem_fun(*this, &ActivityState::onReplay));
    engine.mSigActivitySkip.connect(sigc::mem_fun(*this, &ActivityState::onSkipped));

    EActivityType type = EACTS_GENARAL;
    if (!engine.getEnterParam().read(type))
        type = EACTS_GENARAL;
    // A type without a sub-state runs General, not whatever an earlier visit
    // left as the default.
    if (!mSubStates.setDefaultState(type))
        mSubStates.setDefaultState(EACTS_GENARAL);
}

void ActivityState::onUpdate(const int& ms) { mSubStates.step(ms); }

void ActivityState::onExit()
{
    if (ActivitySubStateMachine::State* current = mSubStates.getCurrentState())
        current->onExit();
    notify_callbacks();
    mSubStates.forgetCurrentState();

    QzEngine& engine = QzEngine::instance();
    // Another switch handed the next state its value (a spread load, a
    // mini-game): it decides where the book goes.
    if (engine.getEnterParam().hasValue())
        return;
    if (engine.isPageLaunchFromHUD()) {
        const BranchPath::_NodeInfo node = engine.nodeBeforeHUDJump();
        engine.markDestinationPage(node.spreadIndex, node.pageIndex, engine.getReadMode());
        engine.internal_GotoNextPage_Dest();
        return;
    }
    engine.internal_GotoNextPage();
}

bool ActivityState::onTerminate()
{
    return forwardToActivity(mSubStates, [](auto* activity) { return activity->terminate(); });
}

bool ActivityState::onReplay()
{
    return forwardToActivity(mSubStates, [](auto* activity) { return activity->replay(); });
}

bool ActivityState::onSkipped()
{
    ActivitySubStateMachine::State* current = mSubStates.getCurrentState();
    if (!current || current->getId() != EACTS_SHAKEANDDRAG)
        return false;
    return static_cast<ShakeAndDragState*>(current)->skipped();
}

EActivityType ActivityState::getCurrentActivityState() const
{
    const ActivitySubStateMachine::State* current = mSubStates.getCurrentState();
    return current ? current->getId() : EACTS_GENARAL;
}

} // namespace Tomora
