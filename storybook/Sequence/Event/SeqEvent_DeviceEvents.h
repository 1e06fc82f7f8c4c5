// Event nodes of the touch-and-respond graph that fire on the device itself:
// a microphone event (SeqEvent_BnR), a shake within an intensity range
// (SeqEvent_ShakeDevice) and a tilt to a grade (SeqEvent_TiltDevice). They bind
// to the interacting state's device signals and, while registered, hold the
// device resource those signals need: a microphone-capture reference, or the
// accelerometer in its sampling mode 1.
#pragma once
#include "Sequence/SequenceObject.h"

class SeqEvent_BnR : public rflx::RttiBind<SeqEvent_BnR, SequenceEvent> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(SeqEvent_BnR)

    void RegisterEvent() override;
    void UnRegisterEvent() override;
    // Tells the interacting state, then fires output 0.
    virtual void OnReceive();
};

class SeqEvent_ShakeDevice : public rflx::RttiBind<SeqEvent_ShakeDevice, SequenceEvent> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(SeqEvent_ShakeDevice)
    static const rflx::PropDef* _getPropDefs(unsigned* count);

    void Reset() override;
    void RegisterEvent() override;
    void UnRegisterEvent() override;
    void _OnReceive(int level, float intensity);

    int mSavedMode = -1;   // the accelerometer's mode at the last registration
    float Intensity_Min = 1.0f;
    float Intensity_Max = 1.0f;
};

class SeqEvent_TiltDevice : public rflx::RttiBind<SeqEvent_TiltDevice, SequenceEvent> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(SeqEvent_TiltDevice)
    static const rflx::PropDef* _getPropDefs(unsigned* count);

    void Reset() override;
    void RegisterEvent() override;
    void UnRegisterEvent() override;
    void _OnReceive(int grade);

    int mSavedMode = -1;
    int Grade = -1;
};
