// The accelerometer service of the device stand-in: what its listeners hear
// when sampling starts.
#include "Selk/EventMPI.h"
#include "Selk/HostControl.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace Quorvel::Selk;

const tEventType kReadings[] = {kAccelerometerDataChanged};

struct ReadingListener : IEventListener {
    ReadingListener() : IEventListener(kReadings, 1) {}
    bool Notify(const IEventMessage& message) override
    {
        const tAccelerometerData data = static_cast<const CAccelerometerMessage&>(message).GetAccelerometerData();
        heard.push_back({data.accelX, data.accelY, data.accelZ});
        return true;
    }
    std::vector<std::vector<int>> heard;
};

// A device that starts sampling reports where it is at once, as the device
// starts its stream; other modes, and sampling again, report nothing.
TEST(AccelerometerService, SwitchingToSamplesDeliversTheCurrentReading)
{
    Host::SendAccelerometer(3, -4, 12);
    ReadingListener listener;
    CAccelerometerMPI service;
    ASSERT_EQ(service.RegisterEventListener(&listener), kNoErr);

    service.SetAccelerometerMode(3);
    EXPECT_TRUE(listener.heard.empty());
    service.SetAccelerometerMode(1);
    service.SetAccelerometerMode(1);
    EXPECT_EQ(listener.heard, (std::vector<std::vector<int>>{{3, -4, 12}}));
    EXPECT_EQ(service.GetAccelerometerMode(), 1);

    service.SetAccelerometerMode(0);
    Host::SendAccelerometer(5, 0, 9);
    service.SetAccelerometerMode(1);
    EXPECT_EQ(listener.heard, (std::vector<std::vector<int>>{{3, -4, 12}, {5, 0, 9}, {5, 0, 9}}));
    service.UnregisterEventListener(&listener);
}

} // namespace
