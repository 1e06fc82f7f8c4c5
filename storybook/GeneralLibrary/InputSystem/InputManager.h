// Device input as the frame sees it: the listeners store what the platform
// reports, and once per frame the stored state advances one step. Other
// subsystems poll the touch screen, the game pad, the accelerometer and the
// microphone here.
#pragma once
#include "GEBase/Singleton.h"
#include "Selk/EventMPI.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <vector>
#include <mutex>

namespace Quorvel { namespace Selk { class CAccelerometerMPI; } }

struct TPData {
    int32_t x = 0;
    int32_t y = 0;
    bool down = false;
};

struct TouchBox {
    int32_t minX, minY, maxX, maxY;
};

class TouchScreen {
public:
    void setTpData(const TPData& data) { mPending = data; }
    void update();
    void reset();
    void validCheck() {}

    bool isValid() const { return mX != -1 && mY != -1; }
    bool isPrevValid() const { return mPrevX != -1 && mPrevY != -1; }
    bool isDown() const { return mDown; }
    bool isPointerHit() const { return mDown && !mPrevDown; }
    bool isPointerHitInRect(const TouchBox& box) const;
    bool isPointerPressed() const { return mDown && mPrevDown; }
    bool isPointerReleased() const { return !mDown && mPrevDown; }
    bool isDragging() const { return mDown && mPrevDown && isMoving(); }
    bool isMoving() const { return mX != mPrevX || mY != mPrevY; }
    void getPointerPosition(int32_t& x, int32_t& y) const { x = mX; y = mY; }
    void getPrevPointerPosition(int32_t& x, int32_t& y) const { x = mPrevX; y = mPrevY; }
    void getOffset(int32_t& dx, int32_t& dy) const { dx = mX - mPrevX; dy = mY - mPrevY; }

private:
    int32_t mX = 0, mY = 0;
    bool mDown = false;
    int32_t mPrevX = 0, mPrevY = 0;
    bool mPrevDown = false;
    TPData mPending;
};

class GamePad {
public:
    // The listener's raw button word; it may be written off the main thread.
    void setKeyValue(uint32_t mask) { mPendingDown.store(mask); }
    void update();
    void reset();

    uint32_t getKeysDown() const { return mDown; }
    uint32_t getKeysPressed() const { return mPressed; }
    uint32_t getKeysReleased() const { return mReleased; }
    uint32_t getPrevKeysDown() const { return mPrevDown; }
    uint32_t getPrevKeysPressed() const { return mPrevPressed; }
    // The platform's button word as the listener stored it.
    uint32_t getPendingKeys() const { return mPendingDown.load(); }

private:
    uint32_t mDown = 0;
    uint32_t mPressed = 0;
    uint32_t mReleased = 0;
    uint32_t mPrevDown = 0;
    uint32_t mPrevPressed = 0;
    std::atomic<uint32_t> mPendingDown{0};
};

class GameAccelerometer {
public:
    GameAccelerometer();

    bool init(Quorvel::Selk::CAccelerometerMPI* service);
    void setMode(int mode);
    void turnOn() { setMode(3); }
    void turnoff() { setMode(0); }
    int getMode() const { return mMode; }
    void setRate(uint32_t rate);

    void setAccelData(const Quorvel::Selk::tAccelerometerData& data) { mCurrent = data; }
    void getAccelData(Quorvel::Selk::tAccelerometerData& out) const { out = mCurrent; }
    void getAccelDataDiff(Quorvel::Selk::tAccelerometerData& out) const;
    void update(float dt);

    bool isTurnLeft();
    bool isTurnRight();
    bool isTurnUp();
    bool isTurnDown();
    void setSensorRange(int32_t range) { mRange = range; }
    void resetSensorRange() { mRange = kDefaultRange; }

    void setOrientation(int orientation);
    int getOrientation() const { return mOrientation; }
    bool takeOrientationChanged();
    void setCooldownReset(float seconds) { mCooldownReset = seconds; }

private:
    static const int32_t kDefaultRange = 3;
    bool turned(bool condition);

    Quorvel::Selk::CAccelerometerMPI* mService = nullptr;
    int mMode = 0;
    Quorvel::Selk::tAccelerometerData mPrevious;
    Quorvel::Selk::tAccelerometerData mCurrent;
    bool mOrientationChanged = false;
    int mOrientation = 0;
    int32_t mRange = kDefaultRange;
    float mCooldown = 0;
    float mCooldownReset = 0;
};

enum MicrophoneParam {
    MP_Threshold = 0,
    MP_Duration = 1,
    MP_ClipCount = 2,
    MP_RateAdjust = 3,
    MP_Count = 4,
};

class InputManager : public Singleton<InputManager, Tag_Singleton_Auto> {
public:
    InputManager();

    void update();
    void updateTouchInput();
    void reset();

    bool startAudioCapture();
    unsigned releaseAudioCapture();
    bool stopAudioCapture();
    bool isAudioCaptureEnabled() const;
    bool getMicrophoneParam(MicrophoneParam param, int& value) const;
    bool setMicrophoneParam(MicrophoneParam param, int value);

    TouchScreen& getTouchScreen() { return mTouchScreen; }
    GamePad& getGamePad() { return mGamePad; }
    GameAccelerometer& getAccelerometer() { return mAccelerometer; }
    // The microphone event latched for this frame.
    bool isMicrophoneEvent() const { return mMicEvent; }
    // A microphone event that arrived after this frame's latch.
    bool isMicrophoneEventPending() const;

    // Called by the device listeners, possibly off the main thread.
    void pushTouchSample(const TPData& sample);
    void setPendingKeys(uint32_t mask);
    void setPendingMicrophoneEvent();
    void setAccelData(const Quorvel::Selk::tAccelerometerData& data);
    void setOrientation(int orientation);

    // The frame conversion reads the queued samples in arrival order and
    // drops them once delivered; samples that arrive meanwhile stay queued.
    // beginFrame copies them into samples, puts the first on the touch screen
    // and then latches as update does, all under one lock.
    void beginFrame(std::vector<TPData>& samples);
    void dropTouchSamples(size_t count);
    bool takeOrientationChanged();

private:
    void readMicrophoneParams();
    // update's work; the caller holds the lock.
    void latch();

    bool mMicEvent = false;
    bool mMicEventPending = false;
    GameAccelerometer mAccelerometer;
    TouchScreen mTouchScreen;
    GamePad mGamePad;
    unsigned mCaptureUsers = 0;
    int mMicParams[MP_Count];
    std::deque<TPData> mSamples;
    // The listeners write the pending fields and the queue while the main
    // thread reads them.
    mutable std::mutex mLock;
};
