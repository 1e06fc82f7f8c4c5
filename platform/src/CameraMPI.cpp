// Microphone capture of the stand-in device: a handle and four parameters.
// The host raises the microphone trigger through the event services.
#include "Selk/CameraMPI.h"
#include "Selk/EventMPI.h"

#include <mutex>

namespace Quorvel {
namespace Selk {

namespace {
// The single capture of the process; the lock guards every field. Parameters belong to the device,
// not to a capture, so they keep their values from one capture to the next.
struct Capture {
    std::mutex lock;
    tAudCaptureHndl handle = kInvalidCaptureHandle;
    tAudCaptureHndl nextHandle = 1;
    IEventListener* listener = nullptr;
    int params[4] = {32767, 1000, 25, 100};
};

Capture& capture()
{
    static Capture c;
    return c;
}
} // namespace

// Only one capture runs at a time, and a second start is refused until the first is stopped.
// Handles count upwards, so a handle from an earlier capture does not match a later one.
tAudCaptureHndl CCameraMPI::StartAudioCapture(const std::string&, IEventListener* listener, uint32_t, uint32_t)
{
    Capture& c = capture();
    std::lock_guard<std::mutex> guard(c.lock);
    if (c.handle != kInvalidCaptureHandle)
        return kInvalidCaptureHandle;
    c.handle = c.nextHandle++;
    c.listener = listener;
    // Runs with the lock held, and std::mutex is not recursive: registration must not call back
    // into this class on the same thread.
    if (listener)
        CEventMPI().RegisterEventListener(listener);
    return c.handle;
}

bool CCameraMPI::StopAudioCapture(tAudCaptureHndl handle)
{
    Capture& c = capture();
    std::lock_guard<std::mutex> guard(c.lock);
    // When idle the stored handle is itself the invalid one, so comparing the two alone would let
    // an invalid handle stop nothing and report success.
    if (handle == kInvalidCaptureHandle || handle != c.handle)
        return false;
    if (c.listener)
        CEventMPI().UnregisterEventListener(c.listener);
    c.handle = kInvalidCaptureHandle;
    c.listener = nullptr;
    return true;
}

bool CCameraMPI::SetMicrophoneParam(int param, int value)
{
    Capture& c = capture();
    std::lock_guard<std::mutex> guard(c.lock);
    if (param < 0 || param > 3 || c.handle == kInvalidCaptureHandle)
        return false;
    c.params[param] = value;
    return true;
}

// Works only during a capture and for parameters 0 to 3; otherwise value is left untouched.
bool CCameraMPI::GetMicrophoneParam(int param, int& value)
{
    Capture& c = capture();
    std::lock_guard<std::mutex> guard(c.lock);
    if (param < 0 || param > 3 || c.handle == kInvalidCaptureHandle)
        return false;
    value = c.params[param];
    return true;
}

bool CCameraMPI::IsCapturing()
{
    Capture& c = capture();
    std::lock_guard<std::mutex> guard(c.lock);
    return c.handle != kInvalidCaptureHandle;
}

} // namespace Selk
} // namespace Quorvel
