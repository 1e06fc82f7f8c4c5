// The start node of a page's story graph: it fires when the story is read.
#pragma once
#include "Sequence/SequenceObject.h"

class SeqEvent_ReadStory : public rflx::RttiBind<SeqEvent_ReadStory, SequenceEvent> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(SeqEvent_ReadStory)

    void RegisterEvent() override;
};
