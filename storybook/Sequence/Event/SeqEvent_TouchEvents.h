// Event nodes of the page graphs that fire when the child touches something
// on the page: a touch-animation control (SeqEvent_TnR), a word of the story
// text (SeqEvent_PTA) or a sliding touch animation (SeqEvent_AnimSliding).
// They look their objects up in the current page when their graph starts and
// stay unbound for that run when a lookup fails.
#pragma once
#include "Sequence/SequenceObject.h"

#include "GEBase/LiveObjects.h"

#include <string>

struct _XUIOBJ;

namespace IStage {
class ISActiveText;
}

class SeqEvent_TnR : public rflx::RttiBind<SeqEvent_TnR, SequenceEvent> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(SeqEvent_TnR)
    static const rflx::PropDef* _getPropDefs(unsigned* count);

    void RegisterEvent() override;
    // The control was pressed: tells the interacting state, then fires output 0.
    void OnReceive();

    std::string Instigator;
    LiveObjects::Ref<_XUIOBJ> mInstigator;   // the control found at the last registration
};

class SeqEvent_PTA : public rflx::RttiBind<SeqEvent_PTA, SequenceEvent> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(SeqEvent_PTA)
    static const rflx::PropDef* _getPropDefs(unsigned* count);

    void RegisterEvent() override;
    void _OnReceive(_XUIOBJ* word);

    std::string WordId;

private:
    void onWordTouched(IStage::ISActiveText* word);
};

class SeqEvent_AnimSliding : public rflx::RttiBind<SeqEvent_AnimSliding, SequenceEvent> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(SeqEvent_AnimSliding)
    static const rflx::PropDef* _getPropDefs(unsigned* count);

    enum : int { SubType_Sliding = 0, SubType_Press = 1 };

    bool UpdateOp(float elapsedMs) override;
    void RegisterEvent() override;
    // Output index: 0 left, 1 right.
    void onEventSliding(int index);
    // Output index: 0 pressed, 1 released.
    void onEventPress(int index);

    std::string AnimationName;
    std::string SubType;
    int mSubType = SubType_Sliding;

private:
    void fire(int index);
};
