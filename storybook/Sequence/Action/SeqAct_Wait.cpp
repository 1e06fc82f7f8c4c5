#include "Sequence/Action/SeqAct_Wait.h"

SEQ_PROP_TABLE(SeqAct_Wait, RFLX_PROP(SeqAct_Wait, WaitTime, 0, "WaitTime", nullptr))

void SeqAct_Wait::Activated() { mRemainingTime = WaitTime; }

// The tick that finds no time left fires, so a wait of 0 fires in the tick
// that activates it.
bool SeqAct_Wait::UpdateOp(float elapsedMs)
{
    if (mRemainingTime > 0.0f) {
        mRemainingTime -= elapsedMs;
        return false;
    }
    ImpulseOutputStub(0, true);
    return true;
}

RFLX_AUTO_REGISTER(SeqAct_Wait, SeqAct_Wait, SequenceAction, "SeqAct_Wait", "SequenceAction")
