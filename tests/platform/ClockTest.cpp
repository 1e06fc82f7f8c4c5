// The host's virtual clock: still between advances unless its readings cost
// time, and then never past 1 ms in a frame nor off the advanced steps.
#include <gtest/gtest.h>

#include "Selk/HostControl.h"
#include "Selk/KernelMPI.h"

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

}  // namespace
