// A node of a page's intro graph that fires when a touch has interrupted the
// intro. While it is registered the intro may be interrupted at all.
#pragma once
#include "Sequence/SequenceObject.h"

class SeqEvent_PageIntroInterrupt : public rflx::RttiBind<SeqEvent_PageIntroInterrupt, SequenceEvent> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(SeqEvent_PageIntroInterrupt)

    // Outside the intro it binds nothing, silently.
    void RegisterEvent() override;
    void UnRegisterEvent() override;
};
