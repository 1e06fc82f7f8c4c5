#include "Tomora/ActivityState.h"

#include "Tomora/ActivityState/ActivityGenaralState.h"
#include "Tomora/ActivityState/ActivityKinds.h"
#include "Tomora/QzEngine.h"

#include <sigc++/functors/mem_fun.h>

namespace Tomora {

namespace {

// The current sub-state as an activity; null for none or for a state of
// another kind that a caller added to the machine.
ActivitySubState* currentActivity(ActivitySubStateMachine& machine)
{
    return dynamic_cast<ActivitySubState*>(machine.getCurrentState());
}

} // namespace

ActivityState::ActivityState()
{
    mSubStates.addState(new ActivityGenaralState());
    size_t count = 0;
    const ActivityKind* kinds = ActivityKinds(&count);
    for (size_t i = 0; i < count; ++i)
        mSubStates.addState(kinds[i].createState());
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
    ActivitySubState* activity = currentActivity(mSubStates);
    return activity && activity->terminate();
}

bool ActivityState::onReplay()
{
    ActivitySubState* activity = currentActivity(mSubStates);
    return activity && activity->replay();
}

bool ActivityState::onSkipped()
{
    ActivitySubState* activity = currentActivity(mSubStates);
    return activity && activity->skipped();
}

EActivityType ActivityState::getCurrentActivityState() const
{
    const ActivitySubStateMachine::State* current = mSubStates.getCurrentState();
    return current ? current->getId() : EACTS_GENARAL;
}

} // namespace Tomora
