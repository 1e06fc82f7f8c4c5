// Input from the device: the listeners store button, touch, accelerometer and
// microphone events here, and once per frame the stored state is advanced and
// polled (touch screen, game pad, tilt, microphone).
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>

#include <Selk/EventMPI.h>

// One touch sample as the listener received it.
struct TPData {
    int32_t x;
    int32_t y;
    bool down;
};

// The record delivered to managers, states and scenes.
struct InputMessage {
    // 1 key pressed, 2 key released, 3 key held, 4 touch down, 5 touch up,
    // 6 drag, 9 orientation changed, 11 any input.
    uint32_t type;
    // The key bit (1 to 3), the mask of keys down (4 to 6), else 0.
    uint32_t value;
    int16_t x;
    int16_t y;
};

enum MicrophoneParam {
    kMicThreshold = 0,
    kMicDuration = 1,
    kMicClipCount = 2,
    kMicRateAdjust = 3,
};

class TouchScreen {
public:
    TouchScreen();
    void setTpData(TPData& data);
    void update();
    void reset();
    bool isValid() const;
    bool isPrevValid() const;
    bool isPointerHit() const;
    bool isPointerPressed() const;
    bool isPointerReleased() const;
    bool isDragging() const;
    bool isMoving() const;
    void validCheck() {}

private:
    int32_t mX, mY;
    bool mDown;
    int32_t mPrevX, mPrevY;
    bool mPrevDown;
    int32_t mPendingX, mPendingY;
    bool mPendingDown;
};

// Key masks: 0x1 up, 0x2 down, 0x4 right, 0x8 left, 0x10 A, 0x20 B; the other
// bits are the platform's.
class GamePad {
public:
    GamePad();
    // The listener's raw button word; it may run on the platform's thread.
    void setKeyValue(uint32_t mask) { mPendingKeys.store(mask); }
    uint32_t getPendingKeys() const { return mPendingKeys.load(); }
    uint32_t getKeysDown() const { return mKeysDown; }
    uint32_t getKeysPressed() const { return mKeysPressed; }
    uint32_t getKeysReleased() const { return mKeysReleased; }
    void update();
    void reset();

private:
    uint32_t mKeysDown;
    uint32_t mKeysPressed;
    uint32_t mKeysReleased;
    uint32_t mPrevKeysDown;
    uint32_t mPrevKeysPressed;
    std::atomic<uint32_t> mPendingKeys;
};

class GameAccelerometer {
public:
    GameAccelerometer();
    void init(Quorvel::Selk::CAccelerometerMPI* service);
    void setMode(int mode);
    void turnOn();
    void turnoff();
    int getMode() const;
    void setRate(uint32_t rate);
    void setAccelData(const Quorvel::Selk::tAccelerometerData& data);
    void getAccelData(Quorvel::Selk::tAccelerometerData& out) const;
    void getAccelDataDiff(Quorvel::Selk::tAccelerometerData& out) const;
    void update(float dt);
    bool isTurnLeft();
    bool isTurnRight();
    bool isTurnUp();
    bool isTurnDown();
    void setSensorRange(int32_t range);
    void resetSensorRange();

private:
    Quorvel::Selk::CAccelerometerMPI* mService;
    int mMode;
    Quorvel::Selk::tAccelerometerData mPrevData;
    Quorvel::Selk::tAccelerometerData mData;
    bool mOrientationChanged;
    int32_t mOrientation;
    int32_t mTiltRange;
    float mTiltCooldown;
    float mCooldownReset;
};

// Reached through Singleton<InputManager, Tag_Singleton_Auto>::instance().
class InputManager {
public:
    InputManager();
    void update();
    void updateTouchInput();
    void reset();
    bool startAudioCapture();
    uint32_t releaseAudioCapture();
    bool stopAudioCapture();
    bool isAudioCaptureEnabled() const;
    bool getMicrophoneParam(MicrophoneParam param, int& value);
    bool setMicrophoneParam(MicrophoneParam param, int value);

    GameAccelerometer& getAccelerometer() { return mAccelerometer; }
    TouchScreen& getTouchScreen() { return mTouchScreen; }
    GamePad& getGamePad() { return mGamePad; }

private:
    bool mMicEvent;
    bool mPendingMicEvent;
    GameAccelerometer mAccelerometer;
    TouchScreen mTouchScreen;
    GamePad mGamePad;
    uint32_t mCaptureUsers;
    int32_t mMicParams[4];
    std::deque<TPData> mTouchQueue;
};
