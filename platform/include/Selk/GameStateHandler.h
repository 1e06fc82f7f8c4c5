// Game states of an application and the handler that runs them: a requested
// state is entered at the next Run, which otherwise updates the state on
// top of the handler's stack.
#pragma once

namespace Quorvel {
namespace Selk {

class CGameStateHandler;

class CGameStateBase {
public:
    virtual ~CGameStateBase() {}
    virtual void Suspend() = 0;
    virtual void Resume() = 0;
    virtual void Enter(void* param) { (void)param; }
    virtual void Update(CGameStateHandler* handler) = 0;
    virtual void Exit() {}
};

// The handler does not own its states: the application deletes them. A
// state that is replaced, or still on top when the handler is destroyed, is
// exited first.
class CGameStateHandler {
public:
    CGameStateHandler() {}
    ~CGameStateHandler();
    CGameStateHandler(const CGameStateHandler&) = delete;
    CGameStateHandler& operator=(const CGameStateHandler&) = delete;

    // The state to enter at the next Run, with the parameter its Enter gets.
    void Request(CGameStateBase* state, void* param);
    // Enters a requested state in place of the top one, else updates the top.
    void Run();
    // The state on top of the stack, or null.
    CGameStateBase* GetTopState() const { return mTop; }

private:
    CGameStateBase* mTop = nullptr;
    CGameStateBase* mPending = nullptr;
    void* mPendingParam = nullptr;
};

} // namespace Selk
} // namespace Quorvel
