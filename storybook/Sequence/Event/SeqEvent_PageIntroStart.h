// The start node of a page's intro graph: it fires when the intro begins.
#pragma once
#include "Sequence/SequenceObject.h"

class SeqEvent_PageIntroStart : public rflx::RttiBind<SeqEvent_PageIntroStart, SequenceEvent> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(SeqEvent_PageIntroStart)

    void RegisterEvent() override;
};
