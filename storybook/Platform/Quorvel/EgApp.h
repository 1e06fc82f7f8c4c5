// The application object that the platform's application manager drives: one
// per loaded module, reachable from anywhere through GetTheApp(). It owns the
// device services and their listeners, the working directory and the
// microphone capture, and runs the game manager frame by frame.
#pragma once
#include "Selk/AppInterface.h"
#include "Selk/EventMPI.h"

#include <cstdint>
#include <string>

namespace Quorvel {
namespace Selk {
class CCameraMPI;
class SelkOpenGLConfig;
class CKernelMPI;
} // namespace Selk
} // namespace Quorvel
namespace PKM { class CSystem; }

class MyPowerListener : public Quorvel::Selk::IEventListener {
public:
    MyPowerListener();
    bool Notify(const Quorvel::Selk::IEventMessage& message) override;
    uint32_t mLastType = 0;
};

class MyBtnEventListener : public Quorvel::Selk::IEventListener {
public:
    MyBtnEventListener();
    bool Notify(const Quorvel::Selk::IEventMessage& message) override;
    uint32_t mLastType = 0;
};

class MyAccelerometerListener : public Quorvel::Selk::IEventListener {
public:
    MyAccelerometerListener();
    bool Notify(const Quorvel::Selk::IEventMessage& message) override;
    uint32_t mLastType = 0;
};

class MicPhoneListener : public Quorvel::Selk::IEventListener {
public:
    MicPhoneListener();
    bool Notify(const Quorvel::Selk::IEventMessage& message) override;
};

class EgApp : public Quorvel::Selk::CAppInterface {
public:
    explicit EgApp(void* hostParameter = nullptr);
    ~EgApp() override;
    EgApp(const EgApp&) = delete;
    EgApp& operator=(const EgApp&) = delete;

    void Enter() override;
    void Update() override;
    void Exit() override;
    void Suspend() override;
    void Resume() override;

    bool initDevice();
    bool startAudioCapture();
    bool stopAudioCapture();
    bool isAudioCaptureEnabled() const { return mMicPhoneHandle != 0; }
    bool setMicrophoneParam(int param, int value);
    bool getMicrophoneParam(int param, int& value);
    void swapBuffers();
    // Asks the application manager to start the application at path on top
    // of this one; the result is not reported.
    void pushApp(const char* path);
    void popApp();
    void EnableOpenGL();
    void DisableOpenGL();
    void PushWorkingPath();
    void PopWorkingPath();

    PKM::CSystem* getSystem() const { return mSystem; }
    Quorvel::Selk::SelkOpenGLConfig* getGLConfig() const { return mGLConfig; }

private:
    // Registers the power, button and (when present) accelerometer listeners;
    // false with a report when one cannot be registered.
    bool registerListeners(bool forResume);
    void unregisterListeners();

    Quorvel::Selk::CCameraMPI* mCamera = nullptr;
    Quorvel::Selk::SelkOpenGLConfig* mGLConfig = nullptr;
    Quorvel::Selk::CKernelMPI* mKernel = nullptr;
    Quorvel::Selk::CEventMPI* mEvent = nullptr;
    Quorvel::Selk::CPowerMPI* mPower = nullptr;
    Quorvel::Selk::CButtonMPI* mButton = nullptr;
    Quorvel::Selk::CAccelerometerMPI* mAccelerometer = nullptr;
    MyPowerListener* mPowerListener = nullptr;
    MyBtnEventListener* mBtnListener = nullptr;
    MyAccelerometerListener* mAccelerometerListener = nullptr;
    MicPhoneListener* mMicPhoneListener = nullptr;
    uint32_t mMicPhoneHandle = 0;
    PKM::CSystem* mSystem = nullptr;
    std::string mSavedWorkingPath;
};

// The application object the module created; null when there is none.
EgApp* GetTheApp();
