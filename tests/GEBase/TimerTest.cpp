/*
 * Checks a stopwatch class and the global sys clock by moving a virtual clock by exact amounts
 * instead of waiting. The fixture turns the virtual clock on before each test, and nothing here
 * turns it off again, so tests measure from a start they take themselves. Readings come back in
 * seconds, while AdvanceClock takes microseconds.
 */
#include "GEBase/Timer.h"
#include "GEBase/sys.h"
#include "Selk/HostControl.h"
#include "Selk/KernelMPI.h"

#include <gtest/gtest.h>

namespace {

using Quorvel::Selk::Host::AdvanceClock;

const uint64_t kSecond = 1000000;

class TimerTest : public ::testing::Test {
protected:
    void SetUp() override { Quorvel::Selk::Host::UseVirtualClock(true); }
};

TEST_F(TimerTest, PausesAreTakenOut)
{
    AdvanceClock(5 * kSecond); // the clock's origin is not the timer's
    Timer t;
    EXPECT_TRUE(t.isStopped());
    t.start();
    EXPECT_NEAR(t.getTime(), 0.0, 1e-9);
    AdvanceClock(kSecond);
    EXPECT_NEAR(t.getTime(), 1.0, 1e-9);

    t.stop();
    AdvanceClock(2 * kSecond);
    // One second of running plus two of pause read as 3; the next start takes the two paused
    // seconds out, leaving 1.
    EXPECT_NEAR(t.getTime(), 3.0, 1e-9); // time runs on during a pause...
    t.start();
    EXPECT_NEAR(t.getTime(), 1.0, 1e-9); // ...and falls back when it ends
    AdvanceClock(kSecond / 2);
    EXPECT_NEAR(t.getTime(), 1.5, 1e-9);

    // Starting a running timer and stopping a stopped one change nothing.
    t.start();
    EXPECT_NEAR(t.getTime(), 1.5, 1e-9);
    t.stop();
    AdvanceClock(kSecond);
    t.stop();
    t.start();
    // The second stop must keep the first stop's moment: if it took a new one, the paused second
    // would stay in and this would read 2.5.
    EXPECT_NEAR(t.getTime(), 1.5, 1e-9);
}

TEST_F(TimerTest, UpdateMeasuresTheIntervalWhetherRunningOrNot)
{
    Timer t;
    // Sets the mark the next update measures from; its own result depends on earlier clock
    // movement and is not checked.
    t.update();
    AdvanceClock(16000);
    EXPECT_NEAR(t.update(), 0.016f, 1e-6f);
    EXPECT_NEAR(t.getElapsedTime(), 0.016f, 1e-6f);
    t.start();
    AdvanceClock(16000);
    EXPECT_NEAR(t.update(), 0.016f, 1e-6f);
    EXPECT_EQ(t.getAbsoluteTime(),
              static_cast<double>(Quorvel::Selk::CKernelMPI().GetElapsedTimeAsMicroseconds()));
}

TEST_F(TimerTest, ResetMakesTheNextStartTimeZero)
{
    Timer t;
    t.start();
    AdvanceClock(3 * kSecond);
    t.reset();
    EXPECT_TRUE(t.isStopped());
    AdvanceClock(kSecond);
    t.start();
    // Neither the 3 s before the reset nor the 1 s between reset and start may count.
    EXPECT_NEAR(t.getTime(), 0.0, 1e-9);
}

TEST_F(TimerTest, GlobalClockAndFrames)
{
    sys::resetGlobalTimer();
    sys::startGlobalTimer();
    EXPECT_NEAR(sys::getTime(), 0.0f, 1e-6f);
    // Frames are compared with a baseline, so frames counted earlier in the process do no harm.
    unsigned frames = sys::getFrameCount();
    sys::updateGlobalTimer();
    sys::addFrameCount();
    AdvanceClock(kSecond / 2);
    EXPECT_NEAR(sys::updateGlobalTimer(), 0.5f, 1e-6f);
    sys::addFrameCount();
    EXPECT_EQ(sys::getFrameCount(), frames + 2);
    EXPECT_NEAR(sys::getFrameTime(), 0.5f, 1e-6f);
    EXPECT_NEAR(sys::getElapsedTime(), 0.5f, 1e-6f);
    EXPECT_EQ(sys::getElapsedTimeMS(), 500u);
    EXPECT_EQ(sys::getTimeMS(), 500u);

    sys::stopGlobalTimer();
    AdvanceClock(kSecond);
    sys::startGlobalTimer();
    // The second spent stopped is taken out, so the reading is still the 500 ms from before the
    // stop.
    EXPECT_EQ(sys::getTimeMS(), 500u);
    EXPECT_EQ(sys::getAbsoluteTimeMS(), static_cast<uint64_t>(sys::getAbsoluteTime() * 1000.0));
}

TEST_F(TimerTest, SleepAdvancesTheVirtualClock)
{
    Quorvel::Selk::CKernelMPI kernel;
    uint64_t before = kernel.GetElapsedTimeAsMicroseconds();
    sys::sleep(20);
    EXPECT_EQ(kernel.GetElapsedTimeAsMicroseconds() - before, 20000u);
}

} // namespace
