// The named entry of a graph: it listens to nothing and fires when its graph
// is played by its Name.
#pragma once
#include "Sequence/SequenceObject.h"

class SeqEvent_SequenceHeader : public rflx::RttiBind<SeqEvent_SequenceHeader, SequenceEvent> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(SeqEvent_SequenceHeader)
};
