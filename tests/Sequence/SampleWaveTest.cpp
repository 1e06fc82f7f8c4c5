// The sample's first spread on a running stage: its scene's "Wave" range,
// played twice by a play-animation node, moves the picture across the page
// and the node finishes only after the second pass; the screen read back
// shows the picture where the element is.
#include "Sequence/Action/SeqAct_PlayAnimation.h"

#include "GERender/GLTestSupport.h"
#include "IStage/ISSceneInitData.h"
#include "IStage/RunningStageTestSupport.h"
#include "IStage/StageScreenSupport.h"
#include "xui/Class/XuiElementClass.h"

#include "SequenceTestNodes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class SampleWave : public stagetest::ISCoreStage, private seqtest::ReflectionReady {
protected:
    const char* Group() const override { return "SequenceSampleWave"; }
    void PrepareFolder() override { stagetest::CopySampleSpreadOne(); }

    void SetUp() override
    {
        gltest::makeCurrent();
        gltest::initDynamicRender();
        ISCoreStage::SetUp();
        ASSERT_NE(nullptr, stagetest::OpenSampleSpreadOne(mInit, [] { ISCore_RunFrame(1000 / 60); }));
    }

    void TearDown() override
    {
        graph.EndPlay();
        graph.UnpackgeEvents();
        ISCoreStage::TearDown();
    }

    ISSceneInitData mInit = {};
    Sequence graph;
};

} // namespace

TEST_F(SampleWave, TwoPassesAcrossThePage)
{
    _XUIOBJ* picture = ISCore_FindObject("Wave", nullptr, nullptr);
    ASSERT_NE(nullptr, picture);
    auto x = [&] {
        XUIVector position = {};
        XuiElementGetPosition(picture, &position);
        return position.x;
    };
    EXPECT_FLOAT_EQ(-40.0f, x());   // waits off the page

    TiXmlDocument document;
    document.Parse(("<Event>" + seqtest::node("SequenceEvent", "0", "E", seqtest::out({"1:0"})) +
                    "<Node Type=\"SeqAct_PlayAnimation\" ID=\"1\"><Properties><Property Name=\"Name\" Value=\"P\"/>"
                    "<Property Name=\"AnimationName\" Value=\"Wave\"/><Property Name=\"LoopCount\" Value=\"2\"/>"
                    "</Properties>" +
                    seqtest::in(2) + seqtest::out({"2:0"}) + "</Node>" + seqtest::node("SeqTest_Counter", "2", "A") +
                    "</Event>")
                       .c_str());
    graph.PackageEvents(document.RootElement());
    graph.Reset();
    SequenceEvent* e = nullptr;
    seqtest::Counter* a = nullptr;
    for (SequenceObject* object : graph.mSeqObjectList) {
        if (object && object->Name == "E")
            e = dynamic_cast<SequenceEvent*>(object);
        if (object && object->Name == "A")
            a = dynamic_cast<seqtest::Counter*>(object);
    }
    ASSERT_TRUE(e && a);

    // One graph tick per UI frame of 1/60 s, as the book engine drives them.
    auto frame = [&] {
        ISCore_RunFrame(1000 / 60);
        graph.TickSequence(1000.0f / 60.0f);
    };
    e->OnReceive();
    frame();
    // The picture on the screen: its middle (40 pixels square, from row 98)
    // is red where the element is and sky a third of the page to its right.
    auto seenAt = [](const std::vector<gltest::Rgba>& screen, float left) {
        const int column = int(left) + 20;
        if (column < 0 || column >= 480)
            return false;
        const gltest::Rgba c = screen[size_t(130) * 480 + size_t(column)];
        return c.r > 150 && c.g < 100 && c.b < 120;
    };
    // The range is 60 frames long: sample both passes at a quarter and at
    // three quarters, and look for the finish.
    std::vector<float> samples;
    int finishedAt = -1;
    for (int f = 1; f <= 200 && finishedAt < 0; ++f) {
        frame();
        if (f == 15 || f == 45 || f == 80 || f == 110) {
            samples.push_back(x());
            RH_ClearScreen();
            EXPECT_EQ(0, ISCore_Render());
            const std::vector<gltest::Rgba> screen = stagetest::ReadScreen();
            EXPECT_TRUE(seenAt(screen, samples.back())) << "frame " << f << " x " << samples.back();
            const float away = samples.back() < 240.0f ? samples.back() + 160.0f : samples.back() - 160.0f;
            EXPECT_FALSE(seenAt(screen, away)) << "frame " << f << " x " << away;
        }
        if (a->updates > 0)
            finishedAt = f;
    }
    ASSERT_EQ(4u, samples.size()) << finishedAt;
    EXPECT_GT(samples[0], 0.0f);
    EXPECT_LT(samples[0], 240.0f);
    EXPECT_GT(samples[1], samples[0] + 100.0f);
    EXPECT_LT(samples[1], 480.0f);
    // The second pass starts from the left again.
    EXPECT_LT(samples[2], samples[1]);
    EXPECT_GT(samples[3], samples[2]);
    // Only after the second pass: two ranges of 60 frames.
    EXPECT_GT(finishedAt, 120);
    EXPECT_LT(finishedAt, 200);
}
