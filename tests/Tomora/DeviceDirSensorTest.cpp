// The tilt and shake sensor over the input manager's accelerometer: the tilt
// bands from the configuration, the grades of raw x readings, the sampling
// clock and the shake analysis over the last eight directions.
#include "Tomora/DeviceDirSensor.h"

#include "ConfigSystem/ConfigTestFiles.h"
#include "GeneralLibrary/InputSystem/InputManager.h"
#include "Platform/Quorvel/EgApp.h"
#include "Selk/EventMPI.h"
#include "Selk/HostControl.h"
#include "Tomora/DeviceDirSensor_imp.h"
#include "TomoraTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

using Tomora::DeviceDirSensor;
using Tomora::DeviceDirSensor_imp;
using tomoratest::tracesOf;

struct Recorder : Tomora::DeviceDirSensorCallback {
    void onShakeDeviceNotify(int level, float intensity) override { shakes.emplace_back(level, intensity); }
    void onTiltDeviceNotify(int grade) override { tilts.push_back(grade); }
    std::vector<std::pair<int, float>> shakes;
    std::vector<int> tilts;
};

// A configuration with the sensor keys that are given (null: left out).
std::string sensorConfig(const char* shake, const char* levels, const char* range)
{
    std::string props;
    if (shake)
        props += std::string("<p name=\"ShakeLevels\" type=\"string\" value=\"") + shake + "\"/>";
    if (levels)
        props += std::string("<p name=\"AccTiltLevels\" type=\"string\" value=\"") + levels + "\"/>";
    if (range)
        props += std::string("<p name=\"TiltValueRange\" type=\"string\" value=\"") + range + "\"/>";
    return "<?xml version=\"1.0\"?><config><node name=\"Root\" nodeType=\"childNode\">"
           "<group nodeType=\"nodeProperty\">" +
           props + "</group></node></config>";
}

class DeviceDirSensorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every test starts as a fresh process would.
        DeviceDirSensor_imp::firstConstruction = true;
        DeviceDirSensor_imp::levelThreshold[0] = 1.0f;
        DeviceDirSensor_imp::levelThreshold[1] = 4.0f;
        DeviceDirSensor_imp::levelThreshold[2] = 7.0f;
        accel().setMode(1);
        reading(0, -1, -1);
    }
    void TearDown() override
    {
        accel().setMode(0);
        gConfigFile.unload();
    }

    static GameAccelerometer& accel() { return InputManager::instance().getAccelerometer(); }
    static void reading(int x, int y, int z)
    {
        Quorvel::Selk::tAccelerometerData data{};
        data.accelX = x;
        data.accelY = y;
        data.accelZ = z;
        InputManager::instance().setAccelData(data);
    }
    static void config(const char* shake, const char* levels, const char* range)
    {
        loadConfigText("TomoraSensor", sensorConfig(shake, levels, range));
    }
    // One sample of the reading: a 20 ms frame is two 10 ms half steps.
    static void sample(DeviceDirSensor& sensor, int x, int y, int z)
    {
        reading(x, y, z);
        tracesOf([&] { sensor.tick(20); });
    }
    // Default bands; any motion that grows late in the window is a shake.
    static void shakeOnAnyMotion()
    {
        config(nullptr, nullptr, nullptr);
        for (float& threshold : DeviceDirSensor_imp::levelThreshold)
            threshold = 0.0f;
    }
    // Six samples one way, then two another: the late half moves more.
    static void jolt(DeviceDirSensor& sensor)
    {
        for (int i = 0; i < 6; ++i)
            sample(sensor, 0, 0, 10);
        sample(sensor, 10, 0, 0);
        sample(sensor, 10, 0, 0);
    }
};

TEST_F(DeviceDirSensorTest, TiltBoundariesFromTheConfiguration)
{
    struct Row {
        const char* levels;
        const char* range;
        std::vector<int> boundaries;
    };
    const std::vector<int> defaults = {18, 11, 4, -4, -11, -18};
    const Row rows[] = {
        {nullptr, nullptr, defaults},
        {"", "", defaults},
        {"2", "18,4,-4,-18", defaults},
        // (4 - 18) / 3 truncates to -4: the last band is wider.
        {"3", nullptr, {18, 14, 10, 4, -4, -8, -12, -18}},
        {"2", "10,2", {10, 6, 2, 0, 0, 0}},
        {"0", nullptr, defaults},
        {"-3", nullptr, defaults},
        {"x", nullptr, defaults},
        {"2", "18 4 -4 -18 99", defaults},
        {"1", "a,b,c,d", {0, 0, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.levels ? row.levels : "(none)") + " / " + (row.range ? row.range : "(none)"));
        config(nullptr, row.levels, row.range);
        DeviceDirSensor sensor(nullptr);
        const DeviceDirSensor_imp* imp = sensor.imp();
        ASSERT_EQ(static_cast<size_t>(2 * (imp->tiltLevelCount() + 1)), row.boundaries.size());
        EXPECT_EQ(std::vector<int>(imp->tiltBoundaries(), imp->tiltBoundaries() + row.boundaries.size()),
                  row.boundaries);
    }

    // A huge level count is capped before the bands are allocated.
    config(nullptr, "100000", nullptr);
    DeviceDirSensor capped(nullptr);
    const int n = capped.imp()->tiltLevelCount();
    EXPECT_EQ(n, DeviceDirSensor_imp::kMaxTiltLevels);
    EXPECT_EQ(capped.imp()->tiltBoundaries()[0], 18);
    EXPECT_EQ(capped.imp()->tiltBoundaries()[n], 4);
    EXPECT_EQ(capped.imp()->tiltBoundaries()[2 * n + 1], -18);
}

TEST_F(DeviceDirSensorTest, GradesOfRawReadingsAreReportedWhenTheyChange)
{
    config(nullptr, nullptr, nullptr);
    Recorder recorder;
    DeviceDirSensor sensor(&recorder);
    struct Row {
        int x;
        int grade;
    };
    // Above the first edge is neutral, not the strongest grade.
    const Row rows[] = {{19, 0}, {18, -2}, {11, -1}, {5, -1}, {0, 0}, {-5, 1}, {-12, 2}, {-19, 0}};
    std::string traces;
    for (const Row& row : rows) {
        EXPECT_EQ(sensor.imp()->tiltGrade(row.x), row.grade) << row.x;
        reading(row.x, 0, 10);
        traces += tracesOf([&] { sensor.tick(33); });
        EXPECT_EQ(sensor.imp()->lastTiltGrade(), row.grade) << row.x;
    }
    // 5 keeps -1: no second report.
    EXPECT_EQ(recorder.tilts, (std::vector<int>{0, -2, -1, 0, 1, 2, 0}));
    EXPECT_NE(traces.find("[Accelerometer] Tilt 18 -2"), std::string::npos);
    EXPECT_NE(traces.find("[Accelerometer] Tilt -12 2"), std::string::npos);
    EXPECT_EQ(traces.find("[Accelerometer] Tilt 5 "), std::string::npos);

    // Ascending edges match no band.
    config(nullptr, nullptr, "-18,-4,4,18");
    DeviceDirSensor ascending(nullptr);
    for (const Row& row : rows)
        EXPECT_EQ(ascending.imp()->tiltGrade(row.x), 0) << row.x;
}

TEST_F(DeviceDirSensorTest, SamplingClockKeepsTheOvershoot)
{
    config(nullptr, nullptr, nullptr);
    DeviceDirSensor sensor(nullptr);
    reading(3, 4, 5);
    // 33 ms frames are two 16 ms half steps; a sample at 32 ms leaves -12.
    const std::pair<unsigned, int> frames[] = {{1, -12}, {2, 0}, {3, -12}, {4, 0}};
    for (const auto& expected : frames) {
        tracesOf([&] { sensor.tick(33); });
        EXPECT_EQ(sensor.imp()->sampleCount(), expected.first);
        EXPECT_EQ(sensor.imp()->elapsed(), expected.second);
    }

    // 8 ms half steps: a sample every third one, 24 ms apart.
    DeviceDirSensor slow(nullptr);
    tracesOf([&] {
        slow.tick(17);
        slow.tick(17);
    });
    EXPECT_EQ(slow.imp()->sampleCount(), 1u);
    EXPECT_EQ(slow.imp()->elapsed(), 4);
    tracesOf([&] { slow.tick(17); });
    EXPECT_EQ(slow.imp()->sampleCount(), 2u);
    EXPECT_EQ(slow.imp()->elapsed(), 0);

    // Outside mode 1 nothing moves, not even the grade.
    accel().setMode(3);
    reading(15, 0, 0);
    tracesOf([&] { slow.tick(100); });
    EXPECT_EQ(slow.imp()->sampleCount(), 2u);
    EXPECT_EQ(slow.imp()->elapsed(), 0);
    EXPECT_EQ(slow.imp()->lastTiltGrade(), 0);
}

TEST_F(DeviceDirSensorTest, ShakeLevelsAtTheirThresholds)
{
    config(nullptr, nullptr, nullptr);
    float intensity = 0.0f;
    {
        Recorder recorder;
        DeviceDirSensor sensor(&recorder);
        jolt(sensor);
        ASSERT_EQ(recorder.shakes.size(), 1u);
        intensity = recorder.shakes[0].second;
        // Two of eight directions at a right angle to the mean of the rest.
        EXPECT_NEAR(intensity, 4.0f * 0.3162f + 2.0f * 0.3162f + 2.0f * 1.1695f, 0.1f);
    }
    struct Row {
        float thresholds[3];
        int level;  // -1: no shake
    };
    const float t = intensity;
    const Row rows[] = {
        {{t - 0.01f, t + 1, t + 2}, 0},
        {{0, t - 0.01f, t + 1}, 1},
        {{0, 0, t - 0.01f}, 2},
        // Only a total above a threshold reaches it.
        {{t, t + 1, t + 2}, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.level);
        for (int i = 0; i < 3; ++i)
            DeviceDirSensor_imp::levelThreshold[i] = row.thresholds[i];
        Recorder recorder;
        DeviceDirSensor sensor(&recorder);
        jolt(sensor);
        if (row.level < 0) {
            EXPECT_TRUE(recorder.shakes.empty());
            EXPECT_EQ(sensor.imp()->sampleCount(), 8u);
        } else {
            ASSERT_EQ(recorder.shakes.size(), 1u);
            EXPECT_EQ(recorder.shakes[0].first, row.level);
        }
    }
}

TEST_F(DeviceDirSensorTest, SteadyOrEvenMotionIsNoShakeAndAShakeEmptiesTheWindow)
{
    shakeOnAnyMotion();
    Recorder recorder;
    DeviceDirSensor sensor(&recorder);
    for (int i = 0; i < 12; ++i)
        sample(sensor, 0, 6, 8);
    // The same motion in both halves of the window.
    DeviceDirSensor even(&recorder);
    for (int i = 0; i < 12; ++i)
        sample(even, i % 2 ? 10 : 0, 0, i % 2 ? 0 : 10);
    EXPECT_TRUE(recorder.shakes.empty());
    EXPECT_EQ(even.imp()->sampleCount(), 8u);

    DeviceDirSensor shaken(&recorder);
    jolt(shaken);
    ASSERT_EQ(recorder.shakes.size(), 1u);
    EXPECT_EQ(shaken.imp()->sampleCount(), 0u);
    // Seven more samples do not fill the window again.
    for (int i = 0; i < 5; ++i)
        sample(shaken, 0, 0, 10);
    sample(shaken, 10, 0, 0);
    sample(shaken, 10, 0, 0);
    EXPECT_EQ(recorder.shakes.size(), 1u);
    sample(shaken, 10, 0, 0);
    EXPECT_EQ(recorder.shakes.size(), 2u);
}

TEST_F(DeviceDirSensorTest, ZeroReadingStaysOutOfTheWindow)
{
    shakeOnAnyMotion();
    Recorder recorder;
    DeviceDirSensor sensor(&recorder);
    for (int i = 0; i < 6; ++i)
        sample(sensor, 0, 0, 10);
    sample(sensor, 10, 0, 0);
    sample(sensor, 0, 0, 0);
    EXPECT_EQ(sensor.imp()->sampleCount(), 7u);
    sample(sensor, 10, 0, 0);
    ASSERT_EQ(recorder.shakes.size(), 1u);
    EXPECT_FALSE(std::isnan(recorder.shakes[0].second));

    // Directions that cancel out give a zero mean, not a NaN.
    DeviceDirSensor opposite(&recorder);
    for (int i = 0; i < 8; ++i)
        sample(opposite, i < 4 ? 10 : -10, 0, 0);
    EXPECT_EQ(recorder.shakes.size(), 1u);
    EXPECT_EQ(opposite.imp()->sampleCount(), 8u);

    tMath::tVector<float, 3> dir(0.0f, 0.0f, 0.0f);
    reading(0, 0, 0);
    EXPECT_FALSE(sensor.getDir(dir));
    reading(0, 3, 4);
    ASSERT_TRUE(sensor.getDir(dir));
    EXPECT_FLOAT_EQ(dir.y, 0.6f);
    EXPECT_FLOAT_EQ(dir.z, 0.8f);
}

// The device stand-in as the host drives it: it reads 0 0 0 until a script's
// first "tilt" line. Once sampling starts the input manager holds that
// reading in place of its own resting one, so the tilt is a grade and not a
// jolt; the host's "shake" burst is a shake.
TEST_F(DeviceDirSensorTest, AScriptedTiltFromADeviceThatJustStartedSamplingIsNoShake)
{
    config(nullptr, nullptr, nullptr);
    accel().setMode(0);
    Quorvel::Selk::Host::SendAccelerometer(0, 0, 0);
    Quorvel::Selk::CAccelerometerMPI service;
    MyAccelerometerListener listener;
    ASSERT_EQ(service.RegisterEventListener(&listener), Quorvel::Selk::kNoErr);
    ASSERT_TRUE(accel().init(&service));
    reading(0, -1, -1); // the input manager's reading before any sample
    Recorder recorder;
    DeviceDirSensor sensor(&recorder);
    accel().setMode(1);
    auto frames = [&](int count) {
        for (int i = 0; i < count; ++i)
            tracesOf([&] { sensor.tick(33); });
    };
    frames(10);
    Quorvel::Selk::Host::SendAccelerometer(8, 0, 16);
    frames(30);
    EXPECT_TRUE(recorder.shakes.empty());
    EXPECT_EQ(recorder.tilts, (std::vector<int>{0, -1}));

    for (int i = 0; i < 6; ++i) {
        Quorvel::Selk::Host::SendAccelerometer(i % 2 ? -2000 : 2000, i % 2 ? 1000 : -1000, 1000);
        frames(1);
    }
    EXPECT_EQ(recorder.shakes.size(), 1u);

    service.UnregisterEventListener(&listener);
    accel().init(nullptr);
}

TEST_F(DeviceDirSensorTest, ShakeLevelsAreReadOncePerProcess)
{
    struct Row {
        const char* text;
        float thresholds[3];
    };
    // A threshold without a number keeps its default; text is read bounded.
    const Row rows[] = {
        {"2.5;5 8", {2.5f, 5.0f, 8.0f}},
        {"3", {3.0f, 4.0f, 7.0f}},
        {",, 2,,x;9", {2.0f, 4.0f, 9.0f}},
        {"", {1.0f, 4.0f, 7.0f}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        SetUp();
        config(row.text, nullptr, nullptr);
        DeviceDirSensor sensor(nullptr);
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(DeviceDirSensor_imp::levelThreshold[i], row.thresholds[i]);
    }

    SetUp();
    config("2,5,8", nullptr, nullptr);
    DeviceDirSensor first(nullptr);
    config("3,6,9", nullptr, nullptr);
    DeviceDirSensor second(nullptr);
    EXPECT_FLOAT_EQ(DeviceDirSensor_imp::levelThreshold[0], 2.0f);
    EXPECT_FLOAT_EQ(DeviceDirSensor_imp::levelThreshold[2], 8.0f);
}

TEST(RingBufferTest, OrderPopResizeAndMisuse)
{
    RingBuffer<int, 8u> ring;
    for (int i = 1; i <= 10; ++i)
        ring.push(i);
    std::vector<int> items(ring.begin(), ring.end());
    EXPECT_EQ(items, (std::vector<int>{3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(ring.newestIndex(), 1u);
    ring.pop();
    ring.resize(5);
    items.assign(ring.begin(), ring.end());
    EXPECT_EQ(items, (std::vector<int>{3, 4, 5, 6, 7}));
    ring.resize(7);
    items.assign(ring.begin(), ring.end());
    EXPECT_EQ(items, (std::vector<int>{3, 4, 5, 6, 7, 0, 0}));
    // Emptied after having been full: new elements come out in push order.
    ring.resize(0);
    ring.push(11);
    ring.push(12);
    items.assign(ring.begin(), ring.end());
    EXPECT_EQ(items, (std::vector<int>{11, 12}));

    const std::string traces = tracesOf([&] {
        ring.resize(9);
        RingBuffer<int, 8u>::iterator it = ring.end();
        ++it;
        EXPECT_TRUE(it == ring.end());
        ring.resize(0);
        ring.pop();
    });
    EXPECT_EQ(ring.size(), 0u);
    EXPECT_NE(traces.find("RingBuffer: resize failed!"), std::string::npos);
    EXPECT_NE(traces.find("RingBuffer::iterator: out of range!"), std::string::npos);
    EXPECT_NE(traces.find("RingBuffer is empty!"), std::string::npos);
}

} // namespace
