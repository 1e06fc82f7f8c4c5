/*
 * Manages a state's scenes as a stack whose changes are spread over frames. PushScene only queues
 * a cue and PopScene only marks one as leaving; Update does the real work, first finishing scenes
 * that leave, then moving the queue onto the stack, then stepping the top scene through its entry.
 * A cue's action decides whether a covered scene goes on being updated and drawn. Input goes to
 * the top scene alone, and only once it is active. Events lie on one static stack shared by all
 * states.
 */
#include "BaseFramework/IGameState.h"

#include "BaseFramework/IScene.h"
#include "GEBase/DataStream.h"
#include "GEBase/trace.h"
#include "GERender/GLPort.h"

#include <algorithm>

std::vector<StateEvent> IGameState::sEventStack;

namespace {
void report(const char* message)
{
    TRACE_ALWAYS("%s", message);
}
} // namespace

// The event stack is shared, so creating or destroying a state also discards events that belong to
// others.
IGameState::IGameState(unsigned id) : mID(id) { ClearEvent(); }

IGameState::~IGameState() { ClearEvent(); }

void IGameState::OnExitState()
{
    for (IScene* scene : mOwned)
        delete scene;
    mOwned.clear();
}

bool IGameState::PushScene(int, ReservedAction, WDataStreamShell*, const StateEvent*) { return false; }

// Deletes only scenes this state owns and ignores other pointers. The entry is removed before the
// delete, so a nested call for the same scene finds nothing to delete twice.
void IGameState::DeleteScene(IScene* scene)
{
    auto it = std::find(mOwned.begin(), mOwned.end(), scene);
    if (it == mOwned.end())
        return;
    mOwned.erase(it);
    delete scene;
}

bool IGameState::PushScene(IScene* scene, ReservedAction action, bool owned, WDataStreamShell* params,
                           const StateEvent* event)
{
    if (mQueueLocked) {
        report("IGameState::PushScene failed : new scene stack is locked!");
        return false;
    }
    if (!scene) {
        report("IGameState::PushScene failed : new scene is NULL!");
        return false;
    }
    SceneCue cue;
    cue.scene = scene;
    cue.action = action;
    cue.owned = owned;
    mQueue.push_back(cue);
    // The writer works directly on the queued cue's buffer. The caller has to fill it before the
    // next Update, which copies the cue onto the stack and reads the parameters from the copy.
    if (params)
        *params = WDataStreamShell(SceneCue::kParamBytes, mQueue.back().params);
    if (owned)
        mOwned.push_back(scene);
    if (event)
        PushEvent(*event);
    return true;
}

// Marks the highest scene that has been entered and is not yet leaving; Update removes it later. A
// scene argument must be the top one, while null accepts whatever is there. Two calls with null in
// one frame therefore mark two scenes. The event is pushed only on success.
bool IGameState::PopScene(IScene* scene, const StateEvent* event)
{
    if (mStack.empty()) {
        report("IGameState::PopScene failed : scene stack is empty!");
        return false;
    }
    if (scene && mStack.back().scene != scene) {
        report("IGameState::PopScene failed : caller is not equal to the top stack scene!");
        return false;
    }
    for (size_t i = mStack.size(); i-- > 0;) {
        SceneCue& cue = mStack[i];
        if (cue.state != SCS_New && cue.state != SCS_TransitionOut) {
            cue.state = SCS_TransitionOut;
            if (event)
                PushEvent(*event);
            return true;
        }
    }
    report("IGameState::PopScene failed : not found!");
    return false;
}

// Leaves cues not yet entered alone and does not touch the queue, so scenes pushed earlier in the
// frame still arrive.
bool IGameState::PopAll(const StateEvent* event)
{
    if (mStack.empty())
        return false;
    for (SceneCue& cue : mStack)
        if (cue.state != SCS_New && cue.state != SCS_TransitionOut)
            cue.state = SCS_TransitionOut;
    if (event)
        PushEvent(*event);
    return true;
}

// The top scene has finished leaving: it exits and goes.
void IGameState::leaveTop()
{
    // A copy is needed because pop_back destroys the cue, whose scene and ownership are still used
    // afterwards.
    SceneCue cue = mStack.back();
    cue.scene->ExitScene();
    mStack.pop_back();
    if (cue.owned)
        DeleteScene(cue.scene);
}

void IGameState::Update(float dt)
{
    // Several finished scenes can go in one frame. One that still needs time ends the update here,
    // so queued scenes wait until it has left.
    while (!mStack.empty() && mStack.back().state == SCS_TransitionOut) {
        if (!mStack.back().scene->OnProcessTransitionOut(dt))
            return;
        leaveTop();
    }

    mQueueLocked = mStackLocked = true;
    // Walks from the newest push to the oldest, so the first scene pushed ends on top: after
    // pushing A and then B, A is entered first and B waits beneath it.
    for (size_t i = mQueue.size(); i-- > 0;) {
        const SceneCue& queued = mQueue[i];
        if (!mStack.empty()) {
            SceneCue& top = mStack.back();
            if (queued.action == RA_Replace) {
                SceneCue gone = top;
                mStack.pop_back();
                // A scene that was never entered, such as one put on the stack earlier in this
                // same walk, must not be told to exit.
                if (gone.state != SCS_New)
                    gone.scene->ExitScene();
                if (gone.owned)
                    DeleteScene(gone.scene);
            } else if (top.state == SCS_Active) {
                // The covering scene's action is stored in the scene it covers, where the update
                // loop and Render read it.
                top.action = queued.action;
                if (queued.action == RA_SuspendHide || queued.action == RA_SuspendShow) {
                    top.state = SCS_Suspended;
                    top.scene->SuspendScene();
                }
            }
        }
        mStack.push_back(queued);
        mStack.back().paramPos = 0;
    }
    mQueue.clear();
    mQueueLocked = mStackLocked = false;

    if (mStack.empty())
        return;
    mStackLocked = true;
    SceneCue& top = mStack.back();
    // Whatever it was set to while covered, the scene now on top is both updated and drawn.
    top.action = RA_UpdateShow;
    switch (top.state) {
    case SCS_New: {
        RDataStreamShell params(SceneCue::kParamBytes, top.params);
        // Set before EnterScene, since PopScene passes over new cues: this way a scene can already
        // ask to leave while it is being entered.
        top.state = SCS_TransitionIn;
        top.scene->EnterScene(params);
        mStackLocked = false;
        // No scene of the state is updated in the frame of an entry.
        return;
    }
    case SCS_TransitionIn:
        if (top.scene->OnProcessTransitionIn(dt))
            top.state = SCS_Active;
        break;
    case SCS_Suspended:
        // The state changes before the call, so a pop made inside ResumeScene is not overwritten.
        // The scene is then updated in this same frame.
        top.state = SCS_Active;
        top.scene->ResumeScene();
        break;
    case SCS_TransitionOut:
        if (top.scene->OnProcessTransitionOut(dt))
            leaveTop();
        break;
    default:
        break;
    }

    // A scene's update may pop scenes or end the state; look the cue up again
    // each time instead of holding a reference.
    for (size_t i = 0; i < mStack.size(); ++i) {
        // A false result from OnUpdate asks for the scene to leave. The size is tested again after
        // the call because the stack may have shrunk meanwhile.
        if ((mStack[i].action == RA_UpdateHide || mStack[i].action == RA_UpdateShow)
            && mStack[i].state == SCS_Active && !mStack[i].scene->OnUpdate(dt) && i < mStack.size())
            mStack[i].state = SCS_TransitionOut;
    }
    mStackLocked = false;
}

void IGameState::Render()
{
    mStackLocked = true;
    OnBeginRender();
    if (mStack.empty()) {
        RH_ClearScreen();
    } else {
        // Transition drawing can only switch the clear off, while an active or suspended scene
        // sets it either way, so later cues override earlier ones. With no cue drawn the screen is
        // cleared.
        bool clear = true;
        for (size_t i = 0; i < mStack.size(); ++i) {
            const SceneCue& cue = mStack[i];
            if (cue.action != RA_SuspendShow && cue.action != RA_UpdateShow)
                continue;
            switch (cue.state) {
            case SCS_TransitionIn:
                if (cue.scene->OnRenderTransitionIn())
                    clear = false;
                break;
            case SCS_Active:
            case SCS_Suspended:
                clear = !cue.scene->OnRender();
                break;
            case SCS_TransitionOut:
                if (cue.scene->OnRenderTransitionOut())
                    clear = false;
                break;
            default:
                break;
            }
        }
        if (clear)
            RH_ClearScreen();
    }
    OnEndRender();
    mStackLocked = false;
}

bool IGameState::InputMsgHandler(const InputMessage& message)
{
    // Input during a pending push is swallowed.
    if (!mQueue.empty())
        return true;
    if (mStack.empty() || mStack.back().state != SCS_Active)
        return false;
    mStackLocked = true;
    bool handled = mStack.back().scene->InputMsgHandler(message);
    mStackLocked = false;
    return handled;
}

void IGameState::EnterState()
{
    // Comes before OnEnterState so that events pushed there are kept.
    ClearEvent();
    OnEnterState();
}

void IGameState::ExitState()
{
    if (mStack.empty())
        return;
    // The lock is only reported and the exit goes ahead, which is why Update must not rely on the
    // stack keeping its size across OnUpdate.
    if (mStackLocked || mQueueLocked)
        report("IGameState::ExitState failed : stack is locked!");
    // Works on a copy with both containers already emptied, so scenes calling back into this state
    // find no cues to pop. Cues run from the bottom of the stack to the top, then through the
    // queue.
    std::vector<SceneCue> cues(mStack.begin(), mStack.end());
    cues.insert(cues.end(), mQueue.begin(), mQueue.end());
    mStack.clear();
    mQueue.clear();
    for (const SceneCue& cue : cues) {
        // Scenes never entered skip ExitScene but still get CleanScene.
        if (cue.state != SCS_New)
            cue.scene->ExitScene();
        cue.scene->CleanScene();
        if (cue.owned)
            DeleteScene(cue.scene);
    }
    OnExitState();
    ClearEvent();
}

IScene* IGameState::GetCurrentScene() const { return mStack.empty() ? nullptr : mStack.back().scene; }

// Refuses the event when the stack is full. PushScene and PopScene ignore that result, so they can
// succeed although their event was lost.
bool IGameState::PushEvent(const StateEvent& event)
{
    if (sEventStack.size() >= kMaxEvents)
        return false;
    sEventStack.push_back(event);
    return true;
}

// Hands out the newest event first. With remove false it only peeks, and on an empty stack out
// stays untouched.
bool IGameState::PopEvent(StateEvent& out, bool remove)
{
    if (sEventStack.empty())
        return false;
    out = sEventStack.back();
    if (remove)
        sEventStack.pop_back();
    return true;
}

// Always removes the event it finds; a null pointer discards it unread.
bool IGameState::PopEvent(StateEvent* out)
{
    if (sEventStack.empty())
        return false;
    if (out)
        *out = sEventStack.back();
    sEventStack.pop_back();
    return true;
}

void IGameState::ClearEvent() { sEventStack.clear(); }

size_t IGameState::EventCount() { return sEventStack.size(); }
