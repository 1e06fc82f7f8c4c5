// An action that runs its Lua source as a coroutine of the title's script
// state and fires its first output once the script has ended. While it runs,
// the script reaches its node through the Vudizu functions.
#pragma once
#include "Sequence/SequenceObject.h"

#include <string>

struct lua_State;
namespace crim {
struct _CMScript;
}

class SeqAct_Script : public rflx::RttiBind<SeqAct_Script, SequenceAction> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(SeqAct_Script)
    static const rflx::PropDef* _getPropDefs(unsigned* count);

    enum ERunState {
        ERS_Idle = 0,
        ERS_Triggered = 1,
        ERS_Running = 2,   // suspended between ticks
        ERS_Failed = 3,
        ERS_Finished = 4,
    };

    SeqAct_Script() = default;
    // A copy has the script but no run of its own.
    SeqAct_Script(const SeqAct_Script& other);
    SeqAct_Script& operator=(const SeqAct_Script& other);
    // Closes a running coroutine.
    ~SeqAct_Script() override;

    // Closes the coroutine and returns to idle; nothing without a coroutine.
    void Reset() override;
    bool UpdateOp(float elapsedMs) override;
    void Activated() override;
    void DeActivated() override;
    // An impulse triggers an idle node only.
    void NotifyImpulseReceived(SequenceOp* source, int inputIndex) override;

    std::string Script;
    crim::_CMScript* mScriptHandle = nullptr;
    int mRunState = ERS_Idle;

private:
    void start();
    // Ends the coroutine's tie to this node once it no longer runs.
    void unbind();

    lua_State* mBoundThread = nullptr;
};
