/*
 * Turns input that arrives at any moment into a state that holds still for a frame. Setters store
 * pending touch, key and microphone values under one lock, and a latch moves them to the current
 * values while keeping the previous touch and key state for comparison. beginFrame hands out the
 * queued touch samples and latches; dropTouchSamples later removes the ones that were used. Audio
 * capture is separate: it counts its users and does not take the lock.
 */
#include "GeneralLibrary/InputSystem/InputManager.h"

#include "Platform/Quorvel/EgApp.h"

#include <algorithm>

using Quorvel::Selk::tAccelerometerData;

namespace {
// Until the first sample arrives the accelerometer reads as lying still.
const tAccelerometerData kRestingSample = {0, -1, -1, 0, 0};
// In MicrophoneParam order; each value holds until the app supplies its own in
// readMicrophoneParams.
const int kDefaultMicParams[MP_Count] = {32767, 1000, 25, 100};
} // namespace

// ---- TouchScreen ----

void TouchScreen::update()
{
    mPrevX = mX;
    mPrevY = mY;
    mPrevDown = mDown;
    mX = mPending.x;
    mY = mPending.y;
    // A coordinate of -1 means no contact, so a pending sample of (-1, 40) reads as up even when
    // its down flag is set.
    mDown = mPending.down && mPending.x != -1 && mPending.y != -1;
}

void TouchScreen::reset()
{
    // The pending sample is left alone, so a finger still held shows up again at the next update.
    mX = mY = mPrevX = mPrevY = 0;
    mDown = mPrevDown = false;
}

bool TouchScreen::isPointerHitInRect(const TouchBox& box) const
{
    return isPointerHit() && mX >= box.minX && mX <= box.maxX && mY >= box.minY && mY <= box.maxY;
}

// ---- GamePad ----

void GamePad::update()
{
    uint32_t pending = mPendingDown.load();
    mPrevDown = mDown;
    mPrevPressed = mPressed;
    // Both masks compare against the old mDown, so it must be replaced last. With keys 0011 down
    // and 0110 pending, released is 0001 and pressed is 0100.
    mReleased = mDown & ~pending;
    mPressed = pending & ~mDown;
    mDown = pending;
}

void GamePad::reset()
{
    // The pending mask survives, so keys held across a reset count as newly pressed at the next
    // update.
    mDown = mPressed = mReleased = mPrevDown = mPrevPressed = 0;
}

// ---- GameAccelerometer ----

GameAccelerometer::GameAccelerometer() : mPrevious(kRestingSample), mCurrent(kRestingSample) {}

bool GameAccelerometer::init(Quorvel::Selk::CAccelerometerMPI* service)
{
    mService = service;
    if (!mService)
        return false;
    mService->SetAccelerometerRate(1);
    if (mMode != 3) {
        mMode = 3;
        mService->SetAccelerometerMode(3);
        mService->SetAccelerometerRate(1);
    }
    return true;
}

void GameAccelerometer::setMode(int mode)
{
    if (mode == mMode)
        return;
    // Remembered even without a service; init later switches to mode 3 whatever was chosen here.
    mMode = mode;
    if (!mService)
        return;
    mService->SetAccelerometerMode(mode);
    // Changing the mode also replaces a rate set earlier through setRate.
    mService->SetAccelerometerRate(mode == 1 ? 3 : 1);
}

void GameAccelerometer::setRate(uint32_t rate)
{
    if (mService)
        mService->SetAccelerometerRate(rate);
}

void GameAccelerometer::getAccelDataDiff(tAccelerometerData& out) const
{
    out.accelX = mCurrent.accelX - mPrevious.accelX;
    out.accelY = mCurrent.accelY - mPrevious.accelY;
    out.accelZ = mCurrent.accelZ - mPrevious.accelZ;
    out.time = mCurrent.time - mPrevious.time;
    out.timeUs = mCurrent.timeUs - mPrevious.timeUs;
}

void GameAccelerometer::update(float dt)
{
    // Both samples are equal after this, so getAccelDataDiff gives zeros until a newer sample is
    // stored.
    mPrevious = mCurrent;
    if (mCooldown > 0)
        mCooldown -= dt;
}

// All four directions share one cooldown, and a true answer starts it, so a left turn also blocks
// the other three for a while. With a reset value of 300 and updates of 100, the next turn can be
// reported after three updates.
bool GameAccelerometer::turned(bool condition)
{
    if (mCooldown > 0 || !condition)
        return false;
    mCooldown = mCooldownReset;
    return true;
}

bool GameAccelerometer::isTurnLeft() { return turned(mCurrent.accelY <= -mRange); }
bool GameAccelerometer::isTurnRight() { return turned(mCurrent.accelY >= mRange); }
bool GameAccelerometer::isTurnUp() { return turned(mCurrent.accelX >= mRange); }
bool GameAccelerometer::isTurnDown() { return turned(mCurrent.accelX <= -mRange); }

void GameAccelerometer::setOrientation(int orientation)
{
    mOrientation = orientation;
    mOrientationChanged = true;
}

bool GameAccelerometer::takeOrientationChanged()
{
    bool changed = mOrientationChanged;
    mOrientationChanged = false;
    return changed;
}

// ---- InputManager ----

InputManager::InputManager()
{
    for (int i = 0; i < MP_Count; ++i)
        mMicParams[i] = kDefaultMicParams[i];
}

// The caller must hold mLock; std::mutex is not recursive, so locking again here would be an
// error.
void InputManager::latch()
{
    mGamePad.update();
    mTouchScreen.update();
    // The event is visible for one latch only, unless it is raised again before the next.
    mMicEvent = mMicEventPending;
    mMicEventPending = false;
}

void InputManager::update()
{
    std::lock_guard<std::mutex> guard(mLock);
    latch();
}

void InputManager::updateTouchInput()
{
    std::lock_guard<std::mutex> guard(mLock);
    // Shifts the touch history once more: with no new pending sample, previous and current become
    // equal.
    mTouchScreen.update();
}

void InputManager::reset()
{
    std::lock_guard<std::mutex> guard(mLock);
    mGamePad.reset();
    mTouchScreen.reset();
}

void InputManager::pushTouchSample(const TPData& sample)
{
    std::lock_guard<std::mutex> guard(mLock);
    mSamples.push_back(sample);
}

void InputManager::setPendingKeys(uint32_t mask)
{
    std::lock_guard<std::mutex> guard(mLock);
    mGamePad.setKeyValue(mask);
}

void InputManager::setPendingMicrophoneEvent()
{
    std::lock_guard<std::mutex> guard(mLock);
    mMicEventPending = true;
}

bool InputManager::isMicrophoneEventPending() const
{
    std::lock_guard<std::mutex> guard(mLock);
    return mMicEventPending;
}

void InputManager::setAccelData(const tAccelerometerData& data)
{
    std::lock_guard<std::mutex> guard(mLock);
    mAccelerometer.setAccelData(data);
}

void InputManager::setOrientation(int orientation)
{
    std::lock_guard<std::mutex> guard(mLock);
    mAccelerometer.setOrientation(orientation);
}

void InputManager::beginFrame(std::vector<TPData>& samples)
{
    std::lock_guard<std::mutex> guard(mLock);
    samples.assign(mSamples.begin(), mSamples.end());
    // Only the oldest sample drives the touch screen; the caller gets the whole list. With an
    // empty queue the pending touch stays as it was, so a held finger stays down.
    if (!samples.empty())
        mTouchScreen.setTpData(samples.front());
    latch();
}

void InputManager::dropTouchSamples(size_t count)
{
    std::lock_guard<std::mutex> guard(mLock);
    // Removes from the front, so samples that arrived since beginFrame survive: with 3 handed out
    // and 2 added, dropping 3 leaves the 2 new ones. The count is capped at the queue's length.
    mSamples.erase(mSamples.begin(), mSamples.begin() + std::min(count, mSamples.size()));
}

bool InputManager::takeOrientationChanged()
{
    std::lock_guard<std::mutex> guard(mLock);
    return mAccelerometer.takeOrientationChanged();
}

void InputManager::readMicrophoneParams()
{
    EgApp* app = GetTheApp();
    for (int i = 0; app && i < MP_Count; ++i) {
        int value = 0;
        if (app->getMicrophoneParam(i, value))
            mMicParams[i] = value;
    }
}

bool InputManager::startAudioCapture()
{
    // Only the first user starts the device; if that fails, the count stays 0 and the next call
    // tries again.
    if (mCaptureUsers == 0) {
        EgApp* app = GetTheApp();
        if (!app || !app->startAudioCapture())
            return false;
        readMicrophoneParams();
    }
    ++mCaptureUsers;
    return true;
}

unsigned InputManager::releaseAudioCapture()
{
    if (mCaptureUsers > 1)
        return --mCaptureUsers;
    if (mCaptureUsers == 1) {
        EgApp* app = GetTheApp();
        // If the app does not stop, the count stays 1, so a later release can try again.
        if (app && app->stopAudioCapture())
            mCaptureUsers = 0;
    }
    return mCaptureUsers;
}

bool InputManager::stopAudioCapture()
{
    EgApp* app = GetTheApp();
    // Ends capture for all users at once, whatever the count; releases that follow find 0 and do
    // nothing.
    if (app && app->stopAudioCapture())
        mCaptureUsers = 0;
    return true;
}

bool InputManager::isAudioCaptureEnabled() const
{
    EgApp* app = GetTheApp();
    return app && app->isAudioCaptureEnabled() && mCaptureUsers > 0;
}

bool InputManager::getMicrophoneParam(MicrophoneParam param, int& value) const
{
    if (!isAudioCaptureEnabled() || param < 0 || param >= MP_Count)
        return false;
    // The app pointer needs no test here, because isAudioCaptureEnabled returns true only when
    // there is an app.
    return GetTheApp()->getMicrophoneParam(param, value);
}

bool InputManager::setMicrophoneParam(MicrophoneParam param, int value)
{
    if (!isAudioCaptureEnabled() || param < 0 || param >= MP_Count)
        return false;
    EgApp* app = GetTheApp();
    if (!app->setMicrophoneParam(param, value) || !isAudioCaptureEnabled())
        return false;
    // Reads the value back, so mMicParams holds what the app reports rather than what was
    // requested.
    return app->getMicrophoneParam(param, mMicParams[param]);
}
