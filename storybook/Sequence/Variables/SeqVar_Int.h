// A graph variable holding a 32-bit integer.
#pragma once
#include "Sequence/SequenceVariable.h"

class SeqVar_Int : public rflx::RttiBind<SeqVar_Int, SequenceVariable> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(SeqVar_Int)
    static const rflx::PropDef* _getPropDefs(unsigned* count);

    SEQ_VARIABLE_OPERATIONS()

    int Data = 0;     // from the graph file; the value after a reset
    int mValue = 0;   // the current value
};
