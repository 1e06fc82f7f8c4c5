#include "Sequence/Action/SeqAct_Script.h"

#include "Sequence/SeqScriptApi.h"
#include "Sequence/SeqTrace.h"

#include "ScriptManager/ScriptApi.h"

SEQ_PROP_TABLE(SeqAct_Script, RFLX_PROP(SeqAct_Script, Script, 0, "Script", nullptr))

SeqAct_Script::SeqAct_Script(const SeqAct_Script& other) : RttiBind(other), Script(other.Script) {}

SeqAct_Script& SeqAct_Script::operator=(const SeqAct_Script& other)
{
    if (this != &other) {
        SeqAct_Script::Reset();
        RttiBind::operator=(other);
        Script = other.Script;
        mRunState = ERS_Idle;
    }
    return *this;
}

SeqAct_Script::~SeqAct_Script() { SeqAct_Script::Reset(); }

void SeqAct_Script::Reset()
{
    if (!mScriptHandle)
        return;
    unbind();
    crim::cmClose(mScriptHandle);
    mScriptHandle = nullptr;
    mRunState = ERS_Idle;
}

bool SeqAct_Script::UpdateOp(float elapsedMs)
{
    switch (mRunState) {
    case ERS_Triggered:
        start();
        return false;
    case ERS_Running:
        // The script's own waits count whole milliseconds.
        crim::cmRunScript(mScriptHandle, rflx::_internal::_saturate<int>(elapsedMs));
        if (!crim::cmIsYield(mScriptHandle)) {
            unbind();
            mRunState = ERS_Finished;
        }
        return false;
    case ERS_Finished:
        // The tick after the end was seen.
        ImpulseOutputStub(0, true);
        return true;
    case ERS_Failed:
        return true;
    default:
        return false;
    }
}

void SeqAct_Script::Activated() {}

void SeqAct_Script::DeActivated() { Reset(); }

void SeqAct_Script::NotifyImpulseReceived(SequenceOp*, int)
{
    if (mRunState == ERS_Idle)
        mRunState = ERS_Triggered;
}

// Runs the top level in a new coroutine and, when that does not suspend, the
// script's "main". A compile error or an error in the top level counts as the
// end of the script; an error in "main" as a failure.
void SeqAct_Script::start()
{
    mScriptHandle = crim::cmCreateThread();
    if (!mScriptHandle) {
        SEQ_TRACE("SeqAct_Script: no script state to run the script in!\n");
        mRunState = ERS_Failed;
        return;
    }
    mBoundThread = crim::_internal::_script_2_lua_state(mScriptHandle);
    SeqScript_Bind(mBoundThread, this);
    int failed = crim::cmRunString(Script.c_str(), SCRIPT_ENTRY_NAME, mScriptHandle, nullptr, crim::cmOnError,
                                   crim::cmOnError, this);
    if (failed) {
        mRunState = ERS_Failed;
    } else if (crim::cmIsYield(mScriptHandle)) {
        mRunState = ERS_Running;
        return;
    } else {
        mRunState = ERS_Finished;
    }
    unbind();
}

void SeqAct_Script::unbind()
{
    if (!mBoundThread)
        return;
    SeqScript_Unbind(mBoundThread, this);
    mBoundThread = nullptr;
}

RFLX_AUTO_REGISTER(SeqAct_Script, SeqAct_Script, SequenceAction, "SeqAct_Script", "SequenceAction")
