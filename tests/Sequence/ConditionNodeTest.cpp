// The condition nodes: which outputs fire for what they test, the latent
// nodes waiting across ticks, and their traces.
#include "Sequence/Condition/SeqCond.h"
#include "Sequence/SequenceVariable.h"

#include "Tomora/QzEngine.h"

#include "SequenceTestNodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace seqtest;

namespace {

class ConditionNode : public GraphTest {
public:
    using Var = VarSpec;

    // Events E and F fire C's inputs 0 and 1; C's outputs 0 .. outputCount-1
    // reach the counters O0, O1, ...; connector i holds "Vi".
    void build(const char* type, int outputCount, const std::vector<Var>& vars = {}, const std::string& props = "")
    {
        std::string body;
        std::string stubText = linkedVariables(vars, 20, body);
        std::string outs = "<OutStubs>";
        for (int i = 0; i < outputCount; ++i) {
            std::string id = std::to_string(2 + i);
            outs += "<StubData Index=\"" + std::to_string(i) + "\" Name=\"Out\"><Link Node=\"" + id +
                    "\" Index=\"0\"/></StubData>";
            body += node("SeqTest_Counter", id.c_str(), "O" + std::to_string(i));
        }
        outs += "</OutStubs>";
        std::string cond = "<Node Type=\"" + std::string(type) +
                           "\" ID=\"1\"><Properties><Property Name=\"Name\" Value=\"C\"/>" + props + "</Properties>" +
                           in(2) + outs + (vars.empty() ? "" : stubText) + "</Node>";
        std::string traces = load("<Event>" + node("SequenceEvent", "0", "E", out({"1:0"})) +
                                  node("SequenceEvent", "19", "F", out({"1:1"})) + cond + body + "</Event>");
        EXPECT_EQ(traces, "");
        graph.Reset();
    }

    // Fires the named events (none for "") and runs ticks; the counters
    // updated meanwhile, in order, and what was traced.
    std::string run(const std::vector<const char*>& events, int ticks = 3)
    {
        testing::internal::CaptureStdout();
        for (const char* event : events)
            get<SequenceEvent>(event)->OnReceive();
        callLog().clear();
        for (int t = 0; t < ticks; ++t)
            graph.TickSequence(30.0f);
        traced = testing::internal::GetCapturedStdout();
        std::string fired;
        for (const std::string& call : callLog()) {
            size_t dot = call.find(".update");
            if (dot != std::string::npos)
                fired += (fired.empty() ? "" : " ") + call.substr(0, dot);
        }
        return fired;
    }

    bool active() { return get<SequenceOp>("C")->mOpFlags & SequenceOp::OpActive; }
    SequenceVariable* var(const char* name) { return get<SequenceVariable>(name); }

    std::string traced;
};

} // namespace

TEST_F(ConditionNode, Compare)
{
    const Var none{nullptr, nullptr};
    struct Case {
        const char* what;
        std::vector<Var> vars;
        const char* fired;
    };
    const Case cases[] = {
        {"3 and 3", {{"SeqVar_Int", "3"}, {"SeqVar_Int", "3"}}, "O0 O3 O5"},
        {"2 and 3", {{"SeqVar_Int", "2"}, {"SeqVar_Int", "3"}}, "O1 O2 O3"},
        {"4 and 3", {{"SeqVar_Int", "4"}, {"SeqVar_Int", "3"}}, "O1 O4 O5"},
        {"text 10 and 9 compare as texts", {{"SeqVar_String", "10"}, {"SeqVar_Int", "9"}}, "O1 O2 O3"},
        {"true and 1.0", {{"SeqVar_Bool", "true"}, {"SeqVar_Float", "1"}}, "O0 O3 O5"},
        {"NaN and 1", {{"SeqVar_Float", "nan"}, {"SeqVar_Int", "1"}}, "O1"},
        {"NaN and false", {{"SeqVar_Bool", "false"}, {"SeqVar_Float", "nan"}}, "O1"},
        {"one operand missing", {{"SeqVar_Int", "3"}, none}, ""},
        {"one connector only", {{"SeqVar_Int", "3"}}, ""},
    };
    for (const Case& c : cases) {
        SetUp();
        std::vector<Var> vars = c.vars;
        for (Var& v : vars)
            if (v.data && std::string(v.data) == "nan")
                v.data = "0";
        build("SeqCond_Compare", 6, vars);
        for (size_t i = 0; i < c.vars.size(); ++i)
            if (c.vars[i].data && std::string(c.vars[i].data) == "nan")
                var(("V" + std::to_string(i)).c_str())->SetFloat_Impl(std::nan(""));
        EXPECT_EQ(run({"E"}), c.fired) << c.what;
        EXPECT_EQ(traced, "") << c.what;
        EXPECT_FALSE(active()) << c.what;
        TearDown();
    }
    SetUp();
}

// Two impulses in one tick: the second queue entry is read after the node
// finished. Its result must not be fired along with the next activation's.
TEST_F(ConditionNode, CompareEntryAfterTheFinishIsNotCarriedOver)
{
    build("SeqCond_Compare", 6, {{"SeqVar_Int", "3"}, {"SeqVar_Int", "3"}});
    EXPECT_EQ(run({"E", "F"}), "O0 O3 O5");
    var("V1")->SetInt_Impl(4);
    EXPECT_EQ(run({"E"}), "O1 O2 O3");
}

TEST_F(ConditionNode, SwitchCounter)
{
    build("SeqCond_Switch_Counter", 10, {{"SeqVar_Int", "9"}});
    EXPECT_EQ(run({"E"}), "O9");
    EXPECT_FALSE(active());

    // Out of range: traced in every tick while the node waits, then the
    // value's output as soon as it is in range.
    TearDown();
    for (const char* data : {"10", "-1"}) {
        SetUp();
        build("SeqCond_Switch_Counter", 10, {{"SeqVar_Int", data}});
        EXPECT_EQ(run({"E"}, 3), "") << data;
        EXPECT_EQ(traced,
                  "SeqCond_Switch_Counter: Value is out of range!\n"
                  "SeqCond_Switch_Counter: Value is out of range!\n") << data;
        EXPECT_TRUE(active()) << data;
        var("V0")->SetInt_Impl(2);
        EXPECT_EQ(run({}), "O2") << data;
        EXPECT_EQ(traced, "") << data;
        EXPECT_FALSE(active()) << data;
        TearDown();
    }

    // An output the node does not have: nothing fires, the node finishes.
    SetUp();
    build("SeqCond_Switch_Counter", 3, {{"SeqVar_Int", "4"}});
    EXPECT_EQ(run({"E"}), "");
    EXPECT_FALSE(active());
}

TEST_F(ConditionNode, ReadLevelAndReadMode)
{
    Tomora::QzEngine& engine = Tomora::QzEngine::instance();
    // Read on my own: changing the level starts no reading.
    engine.refreshReadMode(Tomora::ERM_ReadOnMyOwn);
    struct LevelCase {
        Tomora::ELevelId level;
        const char* fired;
    };
    const LevelCase levels[] = {
        {Tomora::ELI_Invalid, ""},  {Tomora::ELI_Level1, "O0"}, {Tomora::ELI_Level2, "O1"},
        {Tomora::ELI_Level3, "O2"}, {Tomora::ELI_AllLevel, "O3"},
    };
    for (const LevelCase& c : levels) {
        SetUp();
        engine.setReadLevel(c.level);
        ASSERT_EQ(engine.getReadLevel(), c.level);
        build("SeqCond_Switch_ReadLevel", 4);
        EXPECT_EQ(run({"E"}), c.fired) << c.level;
        TearDown();
    }
    engine.setReadLevel(Tomora::ELI_Invalid);

    struct ModeCase {
        Tomora::EReadMode mode;
        const char* fired;
    };
    const ModeCase modes[] = {
        {Tomora::ERM_ReadToMe, "O0"}, {Tomora::ERM_ReadWithMe, "O1"}, {Tomora::ERM_ReadOnMyOwn, "O2"}};
    for (const ModeCase& c : modes) {
        SetUp();
        engine.refreshReadMode(c.mode);
        ASSERT_EQ(engine.getReadMode(), c.mode);
        build("SeqCond_Switch_ReadMode", 3);
        EXPECT_EQ(run({"E"}), c.fired) << c.mode;
        TearDown();
    }
    engine.refreshReadMode(Tomora::ERM_ReadWithMe);
    SetUp();
}

// And waits for every input; Or fires on the impulse that starts it.
TEST_F(ConditionNode, LogicAndLogicOr)
{
    build("SeqCond_LogicAnd", 1);
    EXPECT_EQ(run({"E"}), "");
    EXPECT_TRUE(active());
    EXPECT_EQ(run({"F"}), "O0");
    EXPECT_FALSE(active());
    // The set starts empty again.
    EXPECT_EQ(run({"F"}), "");
    EXPECT_EQ(run({"E"}), "O0");

    TearDown();
    SetUp();
    build("SeqCond_LogicOr", 1);
    EXPECT_EQ(run({"F"}), "O0");
    EXPECT_FALSE(active());
    EXPECT_EQ(run({"E"}), "O0");
}

TEST_F(ConditionNode, LaunchFromHudAndMissingAnimation)
{
    build("SeqCond_IsLaunchFromHUD", 2);
    EXPECT_EQ(run({"E"}), "O1");

    TearDown();
    SetUp();
    build("SeqCond_NoAnimationPlaying", 1, {}, "<Property Name=\"ResourcePath\" Value=\"Nobody\"/>");
    EXPECT_EQ(run({"E"}), "");
    EXPECT_EQ(traced, "Can not found animable object Nobody\n, NoAnimationPlaying return false\n");
    EXPECT_FALSE(active());
}
