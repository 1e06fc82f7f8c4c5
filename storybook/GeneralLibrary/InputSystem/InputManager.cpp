#include "GeneralLibrary/InputSystem/InputManager.h"

TouchScreen::TouchScreen()
    : mX(0), mY(0), mDown(false), mPrevX(0), mPrevY(0), mPrevDown(false), mPendingX(0), mPendingY(0),
      mPendingDown(false)
{
}

GamePad::GamePad()
    : mKeysDown(0), mKeysPressed(0), mKeysReleased(0), mPrevKeysDown(0), mPrevKeysPressed(0), mPendingKeys(0)
{
}

void GamePad::update()
{
    uint32_t pending = mPendingKeys.load();
    mPrevKeysDown = mKeysDown;
    mPrevKeysPressed = mKeysPressed;
    mKeysReleased = mKeysDown & ~pending;
    mKeysPressed = pending & ~mKeysDown;
    mKeysDown = pending;
}

void GamePad::reset()
{
    mKeysDown = mKeysPressed = mKeysReleased = mPrevKeysDown = mPrevKeysPressed = 0;
}

GameAccelerometer::GameAccelerometer()
    : mService(nullptr), mMode(0), mPrevData{0, -1, -1, 0, 0}, mData{0, -1, -1, 0, 0}, mOrientationChanged(false),
      mOrientation(0), mTiltRange(3), mTiltCooldown(0), mCooldownReset(0)
{
}

InputManager::InputManager()
    : mMicEvent(false), mPendingMicEvent(false), mCaptureUsers(0), mMicParams{32767, 1000, 25, 100}
{
}
