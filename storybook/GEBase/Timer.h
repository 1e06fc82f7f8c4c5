// A pausable stopwatch over the platform's microsecond clock. The time of a
// timer is counted from its first start; pauses are taken out when it starts
// again.
#pragma once
#include <cstdint>

#include "Selk/KernelMPI.h"

class Timer {
public:
    Timer();

    // Seconds since the previous update (also while stopped).
    float update();
    // The interval measured by the last update.
    float getElapsedTime() const { return mElapsed; }
    // Seconds since the base (inline: the frame reads it for every texture
    // it draws).
    double getTime() const
    {
        return (static_cast<double>(now()) - static_cast<double>(mBase)) / 1000000.0;
    }
    // The platform clock reading in microseconds.
    double getAbsoluteTime() const;
    bool isStopped() const { return mStopped; }

    void stop();
    void start();
    // Stops the timer and makes now time 0.
    void reset();

private:
    uint64_t now() const { return mClock->GetElapsedTimeAsMicroseconds(); }

    bool mStopped;
    float mElapsed;
    uint64_t mLastUpdate;
    uint64_t mBase;
    uint64_t mStopTime;
    Quorvel::Selk::CKernelMPI* mClock;
};
