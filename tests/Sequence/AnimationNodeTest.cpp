// The animation action nodes without a stage target: properties from the
// graph file, and the runs that play nothing and finish at once.
#include "Sequence/Action/SeqAct_PlayAnimation.h"

#include "SequenceTestNodes.h"

#include <gtest/gtest.h>

#include <string>

using namespace seqtest;

namespace {

class AnimationNode : public GraphTest {
public:
    // E and F fire P's inputs 0 and 1; P's output 0 reaches the counter A.
    void build(const char* type, const std::string& props)
    {
        std::string traces =
            load("<Event>" + node("SequenceEvent", "0", "E", out({"1:0"})) +
                 node("SequenceEvent", "3", "F", out({"1:1"})) + "<Node Type=\"" + type +
                 "\" ID=\"1\"><Properties><Property Name=\"Name\" Value=\"P\"/>" + props + "</Properties>" + in(2) +
                 out({"2:0"}) + "</Node>" + node("SeqTest_Counter", "2", "A") + "</Event>");
        EXPECT_EQ(traces, "");
        graph.Reset();
    }

    // Fires the event and runs three ticks: the impulse, P's first update,
    // A's update. The number of A's updates.
    int run(const char* event)
    {
        int before = get<Counter>("A")->updates;
        testing::internal::CaptureStdout();
        get<SequenceEvent>(event)->OnReceive();
        for (int t = 0; t < 3; ++t)
            graph.TickSequence(1000.0f / 60.0f);
        traced = testing::internal::GetCapturedStdout();
        return get<Counter>("A")->updates - before;
    }

    std::string traced;
};

} // namespace

TEST_F(AnimationNode, PropertiesFromTheGraphFile)
{
    build("SeqAct_PlayAnimationEx",
          "<Property Name=\"ResourcePath\" Value=\"Bird\"/><Property Name=\"AnimationName\" Value=\"Fly\"/>"
          "<Property Name=\"LoopCount\" Value=\"3\"/><Property Name=\"Interruptable\" Value=\"true\"/>"
          "<Property Name=\"SuspendAtEnd\" Value=\"true\"/><Property Name=\"IdleAtEnd\" Value=\"true\"/>"
          "<Property Name=\"Scene\" Value=\"NavID_MiniGame\"/>");
    SeqAct_PlayAnimation* p = get<SeqAct_PlayAnimation>("P");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->ResourcePath, "Bird");
    EXPECT_EQ(p->AnimationName, "Fly");
    EXPECT_EQ(p->LoopCount, 3);
    EXPECT_TRUE(p->Interruptable);
    EXPECT_TRUE(p->SuspendAtEnd);
    EXPECT_TRUE(p->IdleAtEnd);
    EXPECT_EQ(p->Scene, IStage::NavID_MiniGame);
    EXPECT_EQ(p->mAnimInstance, -1);
}

// No stage, so no scene and no target: nothing plays, nothing is traced and
// the node fires at its first update, whatever started it.
TEST_F(AnimationNode, WithoutATargetTheNodeFinishesAtOnce)
{
    struct Case {
        const char* type;
        const char* loopCount;
        const char* event;
    };
    const Case cases[] = {
        {"SeqAct_PlayAnimation", "2", "E"},  {"SeqAct_PlayAnimation", "0", "E"},
        {"SeqAct_PlayAnimation", "-1", "E"}, {"SeqAct_PlayAnimation", "2", "F"},
        {"SeqAct_PlayAnimationEx", "2", "E"}, {"SeqAct_PlayAnimationEx", "2", "F"},
    };
    for (const Case& c : cases) {
        SetUp();
        build(c.type, std::string("<Property Name=\"LoopCount\" Value=\"") + c.loopCount + "\"/>");
        EXPECT_EQ(run(c.event), 1) << c.type << " " << c.loopCount << " " << c.event;
        EXPECT_EQ(traced, "") << c.type;
        EXPECT_FALSE(get<SequenceOp>("P")->mOpFlags & SequenceOp::OpActive) << c.type;
        TearDown();
    }
    SetUp();
}
