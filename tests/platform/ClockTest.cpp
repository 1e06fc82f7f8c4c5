// The host's virtual clock: still between advances unless its readings cost
// time, and then never past 1 ms in a frame nor off the advanced steps.
#include <gtest/gtest.h>

#include "Selk/HostControl.h"
#include "Selk/KernelMPI.h"

#include <thread>

namespace {

using namespace Quorvel::Selk;

class VirtualClock : public ::testing::Test {
protected:
    void SetUp() override { Host::UseVirtualClock(true); }
    void TearDown() override { Host::SetClockReadCost(0); }

    uint64_t Read() const { return mClock.GetElapsedTimeAsMicroseconds(); }

    CKernelMPI mClock;
};

TEST_F(VirtualClock, StandsStillBetweenAdvancesWithoutReadCost)
{
    Host::SetClockReadCost(0);
    const uint64_t start = Read();
    EXPECT_EQ(start, Read());
    Host::AdvanceClock(16667);
    EXPECT_EQ(start + 16667, Read());
    EXPECT_EQ(start + 16667, Read());
}

TEST_F(VirtualClock, ReadingsMoveItOnUpTo1MsAndTheNextAdvanceLandsOnTheStep)
{
    Host::SetClockReadCost(0);
    const uint64_t start = Read();
    Host::SetClockReadCost(5);
    EXPECT_EQ(start + 5, Read());
    EXPECT_EQ(start + 10, Read());
    for (int i = 0; i < 400; ++i)
        Read();
    EXPECT_EQ(start + 1000, Read());
    // The readings' time is part of the step.
    Host::AdvanceClock(16667);
    EXPECT_EQ(start + 16667 + 5, Read());
    // Without cost the clock is back on the step.
    Host::SetClockReadCost(0);
    EXPECT_EQ(start + 16667, Read());
}

// How far the clock moves in a frame must not depend on how another thread
// (a boot thread, a loader) is scheduled: only the thread that advances the
// clock moves it by reading or sleeping.
TEST_F(VirtualClock, OnlyTheDrivingThreadsReadingsAndSleepsMoveIt)
{
    Host::AdvanceClock(0);
    Host::SetClockReadCost(0);
    const uint64_t start = Read();
    Host::SetClockReadCost(5);
    uint64_t seen = 0;
    std::thread other([&] {
        for (int i = 0; i < 10; ++i)
            Read();
        mClock.TaskSleep(3);
        seen = Read();
    });
    other.join();
    EXPECT_EQ(start, seen);
    EXPECT_EQ(start + 5, Read());
    Host::SetClockReadCost(0);
    mClock.TaskSleep(2);
    EXPECT_EQ(start + 2000, Read());

    // A thread that advances the clock takes it over.
    std::thread driver([&] {
        Host::AdvanceClock(1000);
        mClock.TaskSleep(1);
    });
    driver.join();
    EXPECT_EQ(start + 4000, Read());
    mClock.TaskSleep(1);
    EXPECT_EQ(start + 4000, Read());
}

}  // namespace
