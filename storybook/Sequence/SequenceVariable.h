// The variable node: a data node of a graph that operator nodes read and
// write through their variable connectors. The typed variable classes derive
// from it.
#pragma once
#include "Sequence/SequenceObject.h"

// Abstract: only its typed subclasses are created.
class SequenceVariable : public rflx::RttiBind<SequenceVariable, SequenceObject> {
public:
    RFLX_CLASS_HANDLE()
};
