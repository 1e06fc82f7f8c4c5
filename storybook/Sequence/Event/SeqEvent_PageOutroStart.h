// The start node of a page's outro graph: it fires when the page is left.
#pragma once
#include "Sequence/SequenceObject.h"

class SeqEvent_PageOutroStart : public rflx::RttiBind<SeqEvent_PageOutroStart, SequenceEvent> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(SeqEvent_PageOutroStart)

    void RegisterEvent() override;
};
