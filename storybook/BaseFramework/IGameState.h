// A game state and its stack of scenes. Pushes made during a frame are queued
// and applied at the start of the next update; the first scene queued in a
// frame ends on top.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

class IScene;
class WDataStreamShell;
struct InputMessage;

// How the scenes beneath a pushed scene behave.
enum ReservedAction : int32_t {
    RA_SuspendHide = 0,   // suspended and hidden
    RA_UpdateHide = 1,    // keep updating, hidden
    RA_SuspendShow = 2,   // suspended, still drawn
    RA_UpdateShow = 3,    // updated and drawn (the top scene)
    RA_Replace = 4,       // the scene beneath leaves at once
};

enum SceneCueState : int32_t {
    SCS_New = 0,
    SCS_TransitionIn = 1,
    SCS_Active = 2,
    SCS_Suspended = 3,
    SCS_TransitionOut = 4,
    SCS_Gone = 5,
};

struct SceneCue {
    static const int kParamBytes = 24;

    IScene* scene = nullptr;
    ReservedAction action = RA_SuspendHide;
    SceneCueState state = SCS_New;
    bool owned = false;
    unsigned char params[kParamBytes] = {};
    int32_t paramPos = 0;
};

struct StateEvent {
    uint32_t words[3];
};

class IGameState {
public:
    static const size_t kMaxEvents = 20;

    explicit IGameState(unsigned id);
    virtual ~IGameState();
    IGameState(const IGameState&) = delete;
    IGameState& operator=(const IGameState&) = delete;

    virtual bool OnProcessTransition() { return true; }
    virtual void OnEnterState() {}
    virtual void OnExitState();
    virtual void OnBeginRender() {}
    virtual void OnEndRender() {}
    // Pushing by id is for derived states.
    virtual bool PushScene(int id, ReservedAction action, WDataStreamShell* params, const StateEvent* event);
    virtual void DeleteScene(IScene* scene);

    bool PushScene(IScene* scene, ReservedAction action, bool owned, WDataStreamShell* params,
                   const StateEvent* event);
    bool PopScene(IScene* scene, const StateEvent* event);
    bool PopAll(const StateEvent* event);

    void Update(float dt);
    void Render();
    bool InputMsgHandler(const InputMessage& message);
    void EnterState();
    void ExitState();

    IScene* GetCurrentScene() const;
    unsigned GetStateID() const { return mID; }
    const std::vector<SceneCue>& GetSceneStack() const { return mStack; }

    static bool PushEvent(const StateEvent& event);
    static bool PopEvent(StateEvent& out, bool remove);
    static bool PopEvent(StateEvent* out);
    static void ClearEvent();
    static size_t EventCount();

private:
    void leaveTop();

    std::vector<SceneCue> mStack;
    std::deque<SceneCue> mQueue; // a deque: a pushed cue keeps its address for the caller's stream
    bool mStackLocked = false;
    bool mQueueLocked = false;
    std::vector<IScene*> mOwned;
    unsigned mID;

    static std::vector<StateEvent> sEventStack;
};
