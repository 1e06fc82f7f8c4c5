/*
 * Connects the microphone, shake and tilt nodes to the interacting state's signals and passes on
 * the readings each node accepts. RegisterEvent takes the device resource and connects the signal;
 * a reading then enters the node's receive method, which filters it, tells the interacting state
 * and finally calls SequenceEvent::OnReceive to fire. UnRegisterEvent gives the resource back
 * before the base class unregisters. The shake and tilt nodes work on the same accelerometer, and
 * each keeps the mode it found in its own mSavedMode.
 */
#include "Sequence/Event/SeqEvent_DeviceEvents.h"

#include "Sequence/Event/SeqEventPageState.h"
#include "Sequence/SeqTrace.h"

#include "GEBase/Singleton.h"
#include "GeneralLibrary/InputSystem/InputManager.h"
#include "Tomora/InteractingState.h"
#include "Tomora/QzEngine.h"

#include <sigc++/functors/mem_fun.h>

namespace {

InputManager& inputManager() { return Singleton<InputManager, Tag_Singleton_Auto>::instance(); }

GameAccelerometer& accelerometer() { return inputManager().getAccelerometer(); }

// The accelerometer in its sampling mode, the mode found before kept in saved.
void takeAccelerometer(int& saved)
{
    // The mode has to be read before it is set, otherwise the saved value would always be 1 and
    // the earlier mode would be lost.
    saved = accelerometer().getMode();
    accelerometer().setMode(1);
}

void giveAccelerometerBack(int saved)
{
    // A saved value of -1 is the initial one and means the node has not registered yet, so there
    // is no mode to restore.
    if (saved != -1)
        accelerometer().setMode(saved);
}

} // namespace

void SeqEvent_BnR::RegisterEvent()
{
    if (Tomora::InteractingState* state = SeqEvent_CurrentInteractingState())
        state->mSigBnR.connect(sigc::mem_fun(*this, &SeqEvent_BnR::OnReceive));
    else
        SEQ_TRACE("SeqEvent_BnR::RegisterEvent failed!\n");
    // The capture reference is taken in every state and given back at
    // unregistration.
    if (!inputManager().startAudioCapture())
        SEQ_TRACE("SeqEvent_BnR::RegisterEvent failed!\n");
}

void SeqEvent_BnR::UnRegisterEvent()
{
    // The reference is released only while capture is enabled; otherwise the call is just traced,
    // and the base class unregisters in both cases.
    if (inputManager().isAudioCaptureEnabled())
        inputManager().releaseAudioCapture();
    else
        SEQ_TRACE("SeqEvent_BnR::UnRegisterEvent failed!\n");
    SequenceEvent::UnRegisterEvent();
}

// The state is told before the output fires. If the interacting state is no longer current, only
// the telling is skipped and the node still fires.
void SeqEvent_BnR::OnReceive()
{
    if (Tomora::InteractingState* state = SeqEvent_CurrentInteractingState())
        state->onBnREvent();
    SequenceEvent::OnReceive();
}

SEQ_PROP_TABLE(SeqEvent_ShakeDevice,
               RFLX_PROP(SeqEvent_ShakeDevice, Intensity_Min, 0, "Intensity_Min", nullptr),
               RFLX_PROP(SeqEvent_ShakeDevice, Intensity_Max, 1, "Intensity_Max", nullptr))

void SeqEvent_ShakeDevice::Reset()
{
    SequenceEvent::Reset();
    // Sets the sampling mode again without touching mSavedMode, so unregistration still restores
    // the mode found at registration.
    accelerometer().setMode(1);
}

void SeqEvent_ShakeDevice::RegisterEvent()
{
    SEQ_TRACE("SeqEvent_ShakeDevice::RegisterEvent\n");
    // Taken before the state is looked up, so the mode is saved and changed even when no signal
    // can be connected, and UnRegisterEvent can undo it in either case.
    takeAccelerometer(mSavedMode);
    if (Tomora::InteractingState* state = SeqEvent_CurrentInteractingState())
        state->mSigShakeDevice.connect(sigc::mem_fun(*this, &SeqEvent_ShakeDevice::_OnReceive));
    else
        SEQ_TRACE("SeqEvent_ShakeDevice::RegisterEvent failed!\n");
}

void SeqEvent_ShakeDevice::UnRegisterEvent()
{
    SEQ_TRACE("SeqEvent_ShakeDevice::UnRegisterEvent\n");
    giveAccelerometerBack(mSavedMode);
    SequenceEvent::UnRegisterEvent();
}

void SeqEvent_ShakeDevice::_OnReceive(int level, float intensity)
{
    SEQ_TRACE("SeqEvent_ShakeDevice::_OnReceive Level = %d, Intensity = %2.3f!\n", level,
              static_cast<double>(intensity));
    // A maximum below the minimum is raised to it, and the property itself is changed. With a
    // minimum of 2.0 and a maximum of 1.0 the range becomes exactly 2.0.
    if (Intensity_Max < Intensity_Min)
        Intensity_Max = Intensity_Min;
    // Both bounds are inclusive: with a range of 1.0 to 2.5 an intensity of 2.5 fires and 2.6 is
    // dropped before the state hears of it.
    if (intensity < Intensity_Min || intensity > Intensity_Max)
        return;
    // The level takes no part in the filter; it is only handed on to the state.
    if (Tomora::InteractingState* state = SeqEvent_CurrentInteractingState())
        state->onShakeEvent(level);
    SequenceEvent::OnReceive();
}

SEQ_PROP_TABLE(SeqEvent_TiltDevice, RFLX_PROP(SeqEvent_TiltDevice, Grade, 0, "Grade", nullptr))

void SeqEvent_TiltDevice::Reset()
{
    SequenceEvent::Reset();
    // As with the shake node, the mode is set without being saved, so mSavedMode keeps the value
    // from registration.
    accelerometer().setMode(1);
}

void SeqEvent_TiltDevice::RegisterEvent()
{
    SEQ_TRACE("SeqEvent_TiltDevice::RegisterEvent\n");
    takeAccelerometer(mSavedMode);
    if (Tomora::InteractingState* state = SeqEvent_CurrentInteractingState())
        state->mSigTiltDevice.connect(sigc::mem_fun(*this, &SeqEvent_TiltDevice::_OnReceive));
    else
        SEQ_TRACE("SeqEvent_TiltDevice::RegisterEvent failed!\n");
}

void SeqEvent_TiltDevice::UnRegisterEvent()
{
    SEQ_TRACE("SeqEvent_TiltDevice::UnRegisterEvent\n");
    giveAccelerometerBack(mSavedMode);
    SequenceEvent::UnRegisterEvent();
}

void SeqEvent_TiltDevice::_OnReceive(int grade)
{
    SEQ_TRACE("SeqEvent_TiltDevice::_OnReceive Grade = %d!\n", grade);
    // Only an exact match passes: a node with Grade 2 ignores grades 1 and 3. This lets several
    // tilt nodes listen to the same signal and each answer its own grade.
    if (grade != Grade)
        return;
    if (Tomora::InteractingState* state = SeqEvent_CurrentInteractingState())
        state->onTiltEvent(Grade);
    SequenceEvent::OnReceive();
}

RFLX_AUTO_REGISTER(SeqEvent_BnR, SeqEvent_BnR, SequenceEvent, "SeqEvent_BnR", "SequenceEvent")
RFLX_AUTO_REGISTER(SeqEvent_ShakeDevice, SeqEvent_ShakeDevice, SequenceEvent, "SeqEvent_ShakeDevice",
                   "SequenceEvent")
RFLX_AUTO_REGISTER(SeqEvent_TiltDevice, SeqEvent_TiltDevice, SequenceEvent, "SeqEvent_TiltDevice", "SequenceEvent")
