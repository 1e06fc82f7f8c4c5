// The microphone, shake and tilt event nodes in the touch-and-respond graph
// of a one-page book, fed through the interacting state's device signals.
#include "Sequence/Sequence.h"

#include "GEBase/Rflx.h"
#include "GeneralLibrary/InputSystem/InputManager.h"
#include "Platform/Quorvel/EgApp.h"
#include "Selk/CameraMPI.h"
#include "Tomora/InteractingState.h"
#include "Tomora/PageResource.h"
#include "Tomora/PageStates.h"
#include "Tomora/QzEngine.h"

#include "SequenceTestNodes.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>

using namespace seqtest;

namespace {

using Tomora::QzEngine;

QzEngine& engine() { return QzEngine::instance(); }

GameAccelerometer& accelerometer() { return InputManager::instance().getAccelerometer(); }

class DeviceEvents : public ::testing::Test, private ReflectionReady {
protected:
    void SetUp() override
    {
        Tomora::bFirstView = false;
        ASSERT_TRUE(engine().loadBook((std::string(SB_TEST_DIR) + "/Data/Book/Book.xml").c_str()));
        ASSERT_TRUE(engine().internal_LoadSpreadData(0, 0));
        accelerometer().setMode(0);
    }

    void TearDown() override
    {
        leave();
        engine().unloadBook();
    }

    // The touch-and-respond graph of the page: the nodes, each of whose
    // outputs runs a counter.
    void place(const std::string& nodes)
    {
        TiXmlDocument document;
        document.Parse(("<Event>" + nodes + "</Event>").c_str());
        ASSERT_FALSE(document.Error()) << document.ErrorDesc();
        mGraph = new Sequence();
        mGraph->PackageEvents(document.RootElement());
        engine().getCurPage()->sequencePkgs[Tomora::ESPT_TNR] = mGraph;
    }

    // Enters the interacting state; what the nodes printed.
    std::string enter()
    {
        testing::internal::CaptureStdout();
        engine().switchTo(Tomora::ESS_Interacting);
        engine().step(0);
        return nodeLines(testing::internal::GetCapturedStdout());
    }

    std::string leave()
    {
        testing::internal::CaptureStdout();
        engine().switchTo(Tomora::ESS_Dummy);
        engine().step(0);
        return nodeLines(testing::internal::GetCapturedStdout());
    }

    // Runs the signal's emission and the two ticks its output takes; what the
    // nodes printed.
    template <class Emit>
    std::string report(Emit emit)
    {
        testing::internal::CaptureStdout();
        auto* state = dynamic_cast<Tomora::InteractingState*>(engine().getCurrentState());
        EXPECT_NE(state, nullptr);
        if (state)
            emit(*state);
        engine().step(0);
        engine().step(0);
        return nodeLines(testing::internal::GetCapturedStdout());
    }

    int fired(const std::string& name)
    {
        for (SequenceObject* object : mGraph->mSeqObjectList)
            if (object && object->Name == name)
                if (auto* c = dynamic_cast<Counter*>(object))
                    return c->activations;
        ADD_FAILURE() << name;
        return -1;
    }

    // The lines of the event nodes (their class names open them).
    static std::string nodeLines(const std::string& output)
    {
        std::string lines;
        size_t start = 0;
        while (start < output.size()) {
            size_t end = output.find('\n', start);
            if (end == std::string::npos)
                end = output.size();
            std::string line = output.substr(start, end - start);
            if (line.compare(0, 9, "SeqEvent_") == 0)
                lines += line + "\n";
            start = end + 1;
        }
        return lines;
    }

    Sequence* mGraph = nullptr;
};

std::string property(const char* name, const std::string& value)
{
    return "<Property Name=\"" + std::string(name) + "\" Value=\"" + value + "\"/>";
}

// Event node type at id with the properties, its output 0 running the counter
// named "Fired<id>".
std::string eventWithCounter(const char* type, int id, const std::string& properties)
{
    const std::string target = std::to_string(id + 1);
    return "<Node Type=\"" + std::string(type) + "\" ID=\"" + std::to_string(id) + "\"><Properties>" +
           property("Name", type) + properties + "</Properties>" + out({(target + ":0").c_str()}) + "</Node>" +
           "<Node Type=\"SeqTest_Counter\" ID=\"" + target + "\"><Properties>" +
           property("Name", "Fired" + std::to_string(id)) + "</Properties>" + in(1) + "</Node>";
}

std::string shakeNode(int id, const char* min, const char* max)
{
    return eventWithCounter("SeqEvent_ShakeDevice", id,
                            property("Intensity_Min", min) + property("Intensity_Max", max));
}

TEST_F(DeviceEvents, ShakeBoundsAreInclusiveAndAMaxBelowTheMinIsRaisedToIt)
{
    struct Case {
        const char* min;
        const char* max;
        float intensity;
        bool fires;
    };
    const Case cases[] = {
        {"1.0", "1.0", 1.0f, true},   {"1.0", "1.0", 1.01f, false}, {"1.0", "1.0", 0.99f, false},
        {"5.0", "2.0", 5.0f, true},   {"5.0", "2.0", 2.0f, false},  {"5.0", "2.0", 3.0f, false},
        {"4.0", "7.0", 4.0f, true},   {"4.0", "7.0", 7.0f, true},   {"4.0", "7.0", 7.5f, false},
        {"4.0", "7.0", 3.9f, false},
    };
    for (const Case& c : cases) {
        SetUp();
        place(shakeNode(0, c.min, c.max));
        EXPECT_EQ(enter(), "SeqEvent_ShakeDevice::RegisterEvent\n");
        char expected[96];
        std::snprintf(expected, sizeof expected, "SeqEvent_ShakeDevice::_OnReceive Level = 2, Intensity = %2.3f!\n",
                      static_cast<double>(c.intensity));
        // Every report writes the node's line, whether it fires or not.
        EXPECT_EQ(report([&](Tomora::InteractingState& s) { s.mSigShakeDevice.emit(2, c.intensity); }), expected);
        EXPECT_EQ(fired("Fired0"), c.fires ? 1 : 0) << c.min << ".." << c.max << " at " << c.intensity;
        TearDown();
    }
    SetUp();
}

TEST_F(DeviceEvents, ATiltNodeFiresOnItsGradeOnly)
{
    place(eventWithCounter("SeqEvent_TiltDevice", 0, "") +
          eventWithCounter("SeqEvent_TiltDevice", 2, property("Grade", "0")));
    enter();
    auto tilt = [&](int grade) {
        return report([&](Tomora::InteractingState& s) { s.mSigTiltDevice.emit(grade); });
    };
    // The sensor's own first report (neutral) arrives with the first
    // updates: counts are taken from after it.
    report([](Tomora::InteractingState&) {});
    const int left = fired("Fired0");
    const int neutral = fired("Fired2");
    EXPECT_EQ(tilt(-1), "SeqEvent_TiltDevice::_OnReceive Grade = -1!\nSeqEvent_TiltDevice::_OnReceive Grade = -1!\n");
    EXPECT_EQ(fired("Fired0"), left + 1);
    EXPECT_EQ(fired("Fired2"), neutral);
    tilt(1);
    tilt(0);
    EXPECT_EQ(fired("Fired0"), left + 1);
    EXPECT_EQ(fired("Fired2"), neutral + 1);
    tilt(-1);
    EXPECT_EQ(fired("Fired0"), left + 2);
}

// The accelerometer samples in mode 1 while the nodes are registered; the
// nodes unregister last to first, so the mode found first is restored last.
TEST_F(DeviceEvents, TwoShakeNodesGiveTheAccelerometerBackInItsFirstMode)
{
    place(shakeNode(0, "1.0", "1.0") + shakeNode(2, "1.0", "1.0"));
    accelerometer().setMode(3);
    enter();
    EXPECT_EQ(accelerometer().getMode(), 1);
    EXPECT_EQ(leave(), "SeqEvent_ShakeDevice::UnRegisterEvent\nSeqEvent_ShakeDevice::UnRegisterEvent\n");
    EXPECT_EQ(accelerometer().getMode(), 3);
}

TEST_F(DeviceEvents, ResetSwitchesTheAccelerometerToItsSamplingMode)
{
    place(eventWithCounter("SeqEvent_TiltDevice", 0, ""));
    for (SequenceObject* object : mGraph->mSeqObjectList)
        if (object)
            object->Reset();
    EXPECT_EQ(accelerometer().getMode(), 1);
}

// A node in another state's graph says so and never binds, but still takes
// the accelerometer and gives it back.
TEST_F(DeviceEvents, ADeviceNodeOutsideTheInteractingStateNeverFires)
{
    TiXmlDocument document;
    document.Parse(("<Event>" + eventWithCounter("SeqEvent_TiltDevice", 0, "") + "</Event>").c_str());
    mGraph = new Sequence();
    mGraph->PackageEvents(document.RootElement());
    engine().getCurPage()->sequencePkgs[Tomora::ESPT_Story] = mGraph;
    accelerometer().setMode(2);
    testing::internal::CaptureStdout();
    engine().switchTo(Tomora::ESS_ReadStory);
    engine().step(0);
    EXPECT_EQ(nodeLines(testing::internal::GetCapturedStdout()),
              "SeqEvent_TiltDevice::RegisterEvent\nSeqEvent_TiltDevice::RegisterEvent failed!\n");
    EXPECT_EQ(accelerometer().getMode(), 1);
    leave();
    EXPECT_EQ(accelerometer().getMode(), 2);
    EXPECT_EQ(fired("Fired0"), 0);
}

// Without a running application capture cannot start: the node says so at
// each end, stays bound and still fires on a blow.
TEST_F(DeviceEvents, ABlowNodeWhoseCaptureFailsStaysBound)
{
    place(eventWithCounter("SeqEvent_BnR", 0, ""));
    EXPECT_EQ(enter(), "SeqEvent_BnR::RegisterEvent failed!\n");
    report([](Tomora::InteractingState& s) { s.mSigBnR.emit(); });
    EXPECT_EQ(fired("Fired0"), 1);
    EXPECT_EQ(leave(), "SeqEvent_BnR::UnRegisterEvent failed!\n");
}

// With the application's device services capture starts: each node holds
// one reference, and capture runs until the last node has given its back.
TEST_F(DeviceEvents, TwoBlowNodesHoldTwoCaptureReferences)
{
    EgApp app;
    ASSERT_TRUE(app.initDevice());
    place(eventWithCounter("SeqEvent_BnR", 0, "") + eventWithCounter("SeqEvent_BnR", 2, ""));
    EXPECT_EQ(enter(), "");
    EXPECT_TRUE(Quorvel::Selk::CCameraMPI::IsCapturing());

    // The graph stops its nodes last to first: after the second node's
    // release the first one's reference keeps capture running.
    testing::internal::CaptureStdout();
    SequenceEvent* second = nullptr;
    for (SequenceObject* object : mGraph->mSeqObjectList)
        if (object && object->Name == "SeqEvent_BnR")
            second = dynamic_cast<SequenceEvent*>(object);
    ASSERT_NE(second, nullptr);
    second->UnRegisterEvent();
    second->mOpFlags &= ~SequenceOp::OpRegistered;
    EXPECT_EQ(nodeLines(testing::internal::GetCapturedStdout()), "");
    EXPECT_TRUE(Quorvel::Selk::CCameraMPI::IsCapturing());
    EXPECT_TRUE(InputManager::instance().isAudioCaptureEnabled());

    EXPECT_EQ(leave(), "");
    EXPECT_FALSE(Quorvel::Selk::CCameraMPI::IsCapturing());
    EXPECT_FALSE(InputManager::instance().isAudioCaptureEnabled());
    testing::internal::CaptureStdout();
    app.Exit();
    testing::internal::GetCapturedStdout();
    accelerometer().init(nullptr);
}

} // namespace
