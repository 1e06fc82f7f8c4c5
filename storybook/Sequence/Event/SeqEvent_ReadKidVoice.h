// A node of a page's story graph that fires when the story is asked for again
// while the child's own recording is enabled.
#pragma once
#include "Sequence/SequenceObject.h"

class SeqEvent_ReadKidVoice : public rflx::RttiBind<SeqEvent_ReadKidVoice, SequenceEvent> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(SeqEvent_ReadKidVoice)

    void RegisterEvent() override;
};
