#include "GEBase/Timer.h"

namespace {
// One kernel object for all timers; a function-local static so that timers
// built during load-time initialisation find it.
Quorvel::Selk::CKernelMPI* sharedClock()
{
    static Quorvel::Selk::CKernelMPI clock;
    return &clock;
}

const double kMicrosecondsPerSecond = 1000000.0;
} // namespace

Timer::Timer()
    : mStopped(true), mElapsed(0.0f), mLastUpdate(0), mBase(0), mStopTime(0), mClock(sharedClock())
{
}

float Timer::update()
{
    uint64_t t = now();
    mElapsed = static_cast<float>(static_cast<double>(t - mLastUpdate) / kMicrosecondsPerSecond);
    mLastUpdate = t;
    return mElapsed;
}

double Timer::getAbsoluteTime() const { return static_cast<double>(now()); }

void Timer::stop()
{
    if (mStopped)
        return;
    mStopped = true;
    mStopTime = now();
}

void Timer::start()
{
    if (!mStopped)
        return;
    uint64_t t = now();
    uint64_t pause = t - mStopTime;
    mBase += pause;
    mLastUpdate = t;
    mStopped = false;
}

void Timer::reset()
{
    uint64_t t = now();
    mStopped = true;
    mLastUpdate = t;
    mBase = t;
    // A later start then takes out the time since the reset, so time 0 is
    // the moment of that start.
    mStopTime = t;
}
