// A node type that graph files may hold: it binds to nothing and never fires.
#pragma once
#include "Sequence/SequenceObject.h"

class SeqEvent_PageLoadedAndVisible : public rflx::RttiBind<SeqEvent_PageLoadedAndVisible, SequenceEvent> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(SeqEvent_PageLoadedAndVisible)
};
