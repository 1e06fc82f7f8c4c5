// An action that waits a number of milliseconds of graph ticks, then fires
// its first output.
#pragma once
#include "Sequence/SequenceObject.h"

class SeqAct_Wait : public rflx::RttiBind<SeqAct_Wait, SequenceAction> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(SeqAct_Wait)
    static const rflx::PropDef* _getPropDefs(unsigned* count);

    void Activated() override;
    bool UpdateOp(float elapsedMs) override;

    float WaitTime = 0.0f;        // milliseconds
    float mRemainingTime = 0.0f;  // loaded at each activation
};
