// The start node of a page's touch-and-respond graph: it fires when the child
// may begin to play with the page.
#pragma once
#include "Sequence/SequenceObject.h"

class SeqEvent_PageInteractingStart : public rflx::RttiBind<SeqEvent_PageInteractingStart, SequenceEvent> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(SeqEvent_PageInteractingStart)

    void RegisterEvent() override;
};
