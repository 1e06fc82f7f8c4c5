// A graph variable holding a text.
#pragma once
#include "Sequence/SequenceVariable.h"

class SeqVar_String : public rflx::RttiBind<SeqVar_String, SequenceVariable> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(SeqVar_String)
    static const rflx::PropDef* _getPropDefs(unsigned* count);

    SEQ_VARIABLE_OPERATIONS()

    std::string Data;     // from the graph file; the value after a reset
    std::string mValue;   // the current value
};
