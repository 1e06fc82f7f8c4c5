// A graph variable holding a truth value.
#pragma once
#include "Sequence/SequenceVariable.h"

class SeqVar_Bool : public rflx::RttiBind<SeqVar_Bool, SequenceVariable> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(SeqVar_Bool)
    static const rflx::PropDef* _getPropDefs(unsigned* count);

    SEQ_VARIABLE_OPERATIONS()

    bool Data = false;     // from the graph file; the value after a reset
    bool mValue = false;   // the current value
};
