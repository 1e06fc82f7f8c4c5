#include "Tomora/ActivityState.h"

#include "Tomora/ActivityState/ActivityGenaralState.h"
#include "Tomora/ActivityState/ActivityKinds.h"
#include "IStage/ISCore.h"
#include "IStage/IStageModule.h"
#include "Tomora/QzEngine.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Class/XuiMessageBoxClass.h"
#include "xui/Core/XuiObject.h"

#include <algorithm>

#include <sigc++/functors/mem_fun.h>

namespace Tomora {

namespace {

// The current sub-state as an activity; null for none or for a state of
// another kind that a caller added to the machine.
ActivitySubState* currentActivity(ActivitySubStateMachine& machine)
{
    return dynamic_cast<ActivitySubState*>(machine.getCurrentState());
}

// The layers on which activities open their popups and the boxes those open.
const unsigned kActivityLayers[] = {IStage::NavID_PopUp_Aux, IStage::NavID_PopUp};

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
    mPopupsBefore.clear();
    for (unsigned layer : kActivityLayers)
        ISCore_ForEachPopupPage(layer, [this](_XUIOBJ* popup) { mPopupsBefore.push_back(popup); });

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
    dismissActivityPopups();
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

void ActivityState::dismissActivityPopups()
{
    for (unsigned layer : kActivityLayers) {
        ISCore_ForEachPopupPage(layer, [this](_XUIOBJ* popup) {
            if (std::find(mPopupsBefore.begin(), mPopupsBefore.end(), popup) != mPopupsBefore.end())
                return;
            // The activity's own popup, closed by its sub-state, plays its
            // way out; anything else it opened (a hint, a prompt) goes now.
            const Xui::XuiMessageBox* box = Xui::XuiMessageBoxFromHandle(popup);
            if (box && box->IsClosing())
                return;
            if (box) {
                Xui::XuiMessageBox_Dismiss(popup);
                return;
            }
            XuiElementUnlink(popup);
            Xui::XuiDeferDestroyObject(popup);
        });
    }
    mPopupsBefore.clear();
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
