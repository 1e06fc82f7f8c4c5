// A graph variable holding a number.
#pragma once
#include "Sequence/SequenceVariable.h"

class SeqVar_Float : public rflx::RttiBind<SeqVar_Float, SequenceVariable> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(SeqVar_Float)
    static const rflx::PropDef* _getPropDefs(unsigned* count);

    SEQ_VARIABLE_OPERATIONS()

    double Data = 0.0;     // from the graph file; the value after a reset
    double mValue = 0.0;   // the current value
};
