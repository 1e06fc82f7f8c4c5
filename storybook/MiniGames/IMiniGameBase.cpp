/*
 * Gives a mini-game its default behaviour, so that a concrete game overrides just what it reacts
 * to. Apart from the pointer press, the default message handlers return 0 and leave handled
 * untouched. The press can cut a tutorial short by asking the state machine for the count-down.
 * The parameter map is copied at construction, and the member look-ups run the static ones on that
 * copy, so both follow the same rules for a missing key.
 */
#include "MiniGames/IMiniGameBase.h"

#include "GEBase/FSMMachine.h"
#include "GEBase/trace.h"
#include "IStage/ISCore.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XuiMessage.h"
#include "xui/Core/XuiTypes.h"

namespace {

// The tutorial and the count-down of the standard game states.
const int kStateTutorial = 2;
const int kStateCountDown = 3;

}  // namespace

KeyEventArgs::KeyEventArgs(XUIMessageInput* data) : input(data), keyCode(data ? data->dwKeyCode : 0) {}

MouseEventArgs::MouseEventArgs(XUIMessageMouse* data)
    : mouse(data), x(data ? data->x : 0.0f), y(data ? data->y : 0.0f)
{
}

IMiniGameBase::IMiniGameBase(const ParamMap& params) : mParams(params) {}

IMiniGameBase::~IMiniGameBase() = default;

int IMiniGameBase::pause() { return 0; }
int IMiniGameBase::resume() { return 0; }
bool IMiniGameBase::isPaused() { return false; }
int IMiniGameBase::halt() { return 0; }
int IMiniGameBase::keyDown(KeyEventArgs&) { return 0; }

int IMiniGameBase::mouseDown(MouseEventArgs&)
{
    // A game that leaves mStateMachine unset answers each press with a failure code unless it
    // overrides this handler.
    if (!mStateMachine)
        return static_cast<int>(XUI_E_FAIL);
    // The skip needs the tutorial as current state and a game already marked as played.
    // MiniGame321State sets that mark on entering, so with those states a first tutorial runs its
    // course and a repeated one can be skipped.
    const FSMState* current = mStateMachine->getCurrentState();
    if (current && current->getId() == kStateTutorial && ISCore_HasCurrentMiniGamePlayed())
        swichState(kStateCountDown);
    return 0;
}

int IMiniGameBase::mouseMove(MouseEventArgs&) { return 0; }
int IMiniGameBase::mouseUp(MouseEventArgs&) { return 0; }
int IMiniGameBase::onDragDrop(XUIMessageDragDrop*, int&) { return 0; }
int IMiniGameBase::onNotifyPress(_XUIOBJ*, int&) { return 0; }
int IMiniGameBase::onNotifyPressRelease(_XUIOBJ*, int&) { return 0; }
int IMiniGameBase::onPress(XUIMessagePress*, int&) { return 0; }
int IMiniGameBase::onStagePageChanged(ISStagePageChanged*, int&) { return 0; }
int IMiniGameBase::onSoundStateChanged(ISSoundStateChanged*, int&) { return 0; }
int IMiniGameBase::onTransitionStart(XUIMessageTransition*, int&) { return 0; }
int IMiniGameBase::onTransitionEnd(XUIMessageTransition*, int&) { return 0; }
int IMiniGameBase::onTimelineStart(_XUIOBJ*, int&) { return 0; }
int IMiniGameBase::onTimelineEnd(_XUIOBJ*, int&) { return 0; }
int IMiniGameBase::onNotifyTimelineStateChanged(ISTimelineStateChanged*, int&) { return 0; }

// Works on the stored machine and not on getStateMachine(), so a switch succeeds even where that
// getter keeps its null default.
bool IMiniGameBase::swichState(int state) { return mStateMachine ? mStateMachine->switchState(state) : false; }

// The stored machine is the game's own business: the default reports none.
FSMMachine* IMiniGameBase::getStateMachine() { return nullptr; }
bool IMiniGameBase::interruptTutorial() { return false; }
GE2DGameBaseWorld* IMiniGameBase::getWorld() { return nullptr; }

std::string IMiniGameBase::getParam(const std::string& key) const
{
    // Stays empty when the look-up fails, so a missing key and a key stored with empty text look
    // the same to the caller; hasParam tells them apart.
    std::string value;
    getParam(mParams, key, value);
    return value;
}

bool IMiniGameBase::getParam(const ParamMap& params, const std::string& key, std::string& out)
{
    const ParamMap::const_iterator found = params.find(key);
    if (found == params.end()) {
        TraceCategoryGuard category(kTraceCategoryAll);
        trace("MiniGames/IMiniGameBase", __LINE__, false, false, false, "Parameter[%s] not found!", key.c_str());
        return false;
    }
    out = found->second;
    return true;
}

bool IMiniGameBase::hasParam(const std::string& key, std::string* out) const { return hasParam(mParams, key, out); }

bool IMiniGameBase::hasParam(const ParamMap& params, const std::string& key, std::string* out)
{
    const ParamMap::const_iterator found = params.find(key);
    if (found == params.end())
        return false;
    // out is written on success alone, so a caller may preset a default in it.
    if (out)
        *out = found->second;
    return true;
}
