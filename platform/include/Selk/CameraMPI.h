// Camera service; titles use it for microphone capture. Capture starts with a
// listener that hears the microphone trigger, and four tuning parameters
// (threshold, duration, clip count, rate adjust) can be read and set while
// it runs.
#pragma once
#include <cstdint>
#include <string>

namespace Quorvel {
namespace Selk {

class IEventListener;
typedef uint32_t tAudCaptureHndl;
enum { kInvalidCaptureHandle = 0 };

class CCameraMPI {
public:
    // A non-zero handle while capturing.
    tAudCaptureHndl StartAudioCapture(const std::string& path, IEventListener* listener, uint32_t arg1,
                                      uint32_t arg2);
    bool StopAudioCapture(tAudCaptureHndl handle);
    bool SetMicrophoneParam(int param, int value);
    bool GetMicrophoneParam(int param, int& value);

    // Host side: whether a capture runs.
    static bool IsCapturing();
};

} // namespace Selk
} // namespace Quorvel
