/*
 * Steps a depth from a start to a target at a signed speed. A switch call arms the state, and
 * repeated updates advance the depth until it reaches or crosses the target.
 */
#include "GE2D/Map/LayerSwitcher.h"

#include <limits>

namespace {

const float kJumpAtOnce = std::numeric_limits<float>::max();

int sign(float v) { return (v > 0) - (v < 0); }

} // namespace

void LayerSwitcher::initialize(float z)
{
    mStart = mCurrent = mTarget = z;
    mSpeed = 0;
    mState = 0;
}

bool LayerSwitcher::switchLayerByVelocity(float from, float to, float speed)
{
    if (mState)
        return false;
    mStart = mCurrent = from;
    mTarget = to;
    mSpeed = speed * float(sign(to - from));
    mState = 1;
    return true;
}

bool LayerSwitcher::switchLayerByTime(float from, float to, float time)
{
    if (mState)
        return false;
    mStart = mCurrent = from;
    mTarget = to;
    // A time of 0 stores a marker that update tests for, which avoids the division.
    mSpeed = time == 0 ? kJumpAtOnce : (to - from) / time;
    mState = 1;
    return true;
}

bool LayerSwitcher::update(float dt)
{
    if (!mState)
        return false;
    if (mSpeed == kJumpAtOnce)
        mCurrent = mTarget;
    else
        mCurrent += mSpeed * dt;
    // Runs on while the depth is on the start's side: 0 to 10 at speed 4 gives 4, 8, then 12, set
    // to 10.
    const int now = sign(mCurrent - mTarget);
    if (now != 0 && now == sign(mStart - mTarget))
        return false;
    mCurrent = mTarget;
    mState = 0;
    return true;
}
