// The math action nodes: operands by connector, the result converted by the
// target's kind, output 0 and the write in the starting tick, the traces.
#include "Sequence/Action/Math/SeqAct_Math.h"
#include "Sequence/SequenceVariable.h"

#include "SequenceTestNodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace seqtest;

namespace {

class MathNode : public GraphTest {
public:
    using Var = VarSpec;

    // E fires M (of the given class) whose output 0 reaches the counter A;
    // connector i holds variable "Vi" when vars[i].type is set. Only the
    // first `stubs` connectors exist.
    void build(const char* type, const std::vector<Var>& vars, size_t stubs)
    {
        std::string body;
        std::string stubText = linkedVariables(std::vector<Var>(vars.begin(), vars.begin() + stubs), 10, body);
        std::string traces = load("<Event>" + node("SequenceEvent", "0", "E", out({"1:0"})) +
                                  node(type, "1", "M", in(1) + out({"2:0"}) + stubText) +
                                  node("SeqTest_Counter", "2", "A") + body + "</Event>");
        EXPECT_EQ(traces, "");
        graph.Reset();
    }

    // Fires E and runs M and what follows it; true when M fired output 0.
    bool runOnce()
    {
        int before = get<Counter>("A")->updates;
        testing::internal::CaptureStdout();
        get<SequenceEvent>("E")->OnReceive();
        for (int tick = 0; tick < 3; ++tick)
            graph.TickSequence(30.0f);
        traced += testing::internal::GetCapturedStdout();
        return get<Counter>("A")->updates == before + 1;
    }

    std::string text(const char* name)
    {
        std::string value;
        if (SequenceVariable* v = get<SequenceVariable>(name))
            v->GetString_Impl(&value);
        return value;
    }

    std::string traced;
};

} // namespace

TEST_F(MathNode, ResultsByTargetKind)
{
    const Var none{nullptr, nullptr};
    struct Case {
        const char* what;
        const char* type;
        std::vector<Var> vars;
        size_t stubs;
        const char* target;   // the variable whose text is checked
        const char* expected;
        const char* trace;    // "" for none
    };
    const Case cases[] = {
        {"2 + 3 into an int", "SeqAct_MathAdd", {{"SeqVar_Int", "2"}, {"SeqVar_Int", "3"}, {"SeqVar_Int", "0"}}, 3, "V2",
         "5", ""},
        {"0.5 + true into a float", "SeqAct_MathAdd",
         {{"SeqVar_Float", "0.5"}, {"SeqVar_Bool", "true"}, {"SeqVar_Float", "0"}}, 3, "V2", "1.500000", ""},
        {"2 + 3 into a string", "SeqAct_MathAdd", {{"SeqVar_Int", "2"}, {"SeqVar_Int", "3"}, {"SeqVar_String", ""}}, 3,
         "V2", "5", ""},
        {"a missing operand counts as 0", "SeqAct_MathAdd", {none, {"SeqVar_Int", "4"}, {"SeqVar_Int", "9"}}, 3, "V2",
         "4", ""},
        {"too few connectors compute nothing", "SeqAct_MathAdd", {{"SeqVar_Int", "2"}, {"SeqVar_Int", "3"}}, 2, "V0",
         "2", ""},
        {"-7 mod 3 into an int", "SeqAct_MathMod", {{"SeqVar_Int", "-7"}, {"SeqVar_Int", "3"}, {"SeqVar_Int", "0"}}, 3,
         "V2", "-1", ""},
        {"7 mod 3 into a string", "SeqAct_MathMod",
         {{"SeqVar_Int", "7"}, {"SeqVar_Int", "3"}, {"SeqVar_String", "x"}}, 3, "V2", "1", ""},
        {"7.5 mod 2 into a float", "SeqAct_MathMod",
         {{"SeqVar_Float", "7.5"}, {"SeqVar_Int", "2"}, {"SeqVar_Float", "0"}}, 3, "V2", "1.500000", ""},
        {"mod 0 into a float is NaN", "SeqAct_MathModSelf", {{"SeqVar_Float", "5"}, {"SeqVar_Int", "0"}}, 2, "V0",
         "nan", ""},
        {"mod 0 into a bool is true", "SeqAct_MathModSelf", {{"SeqVar_Bool", "true"}, {"SeqVar_Int", "0"}}, 2, "V0",
         "true", ""},
        // NaN has no integer: the integer variable stores 0 rather than an
        // undefined conversion.
        {"mod 0 into an int", "SeqAct_MathModSelf", {{"SeqVar_Int", "5"}, {"SeqVar_Int", "0"}}, 2, "V0", "0", ""},
        {"past the int range saturates", "SeqAct_MathAdd",
         {{"SeqVar_Float", "3e9"}, {"SeqVar_Float", "1"}, {"SeqVar_Int", "0"}}, 3, "V2", "2147483647", ""},
        {"string 12 to an int", "SeqAct_MathAssign", {{"SeqVar_Int", "0"}, {"SeqVar_String", "12"}}, 2, "V0", "12", ""},
        {"2.5 to a string", "SeqAct_MathAssign", {{"SeqVar_String", ""}, {"SeqVar_Float", "2.5"}}, 2, "V0", "2.5", ""},
        {"bool to a string", "SeqAct_MathAssign", {{"SeqVar_String", ""}, {"SeqVar_Bool", "true"}}, 2, "V0", "1", ""},
        {"text true to a bool is false", "SeqAct_MathAssign", {{"SeqVar_Bool", "true"}, {"SeqVar_String", "true"}}, 2,
         "V0", "false", ""},
        {"assigning without a source", "SeqAct_MathAssign", {{"SeqVar_Int", "7"}, none}, 2, "V0", "7",
         "SeqAct_MathAssign: assign value failed!\n"},
    };
    for (const Case& c : cases) {
        SetUp();
        traced.clear();
        build(c.type, c.vars, c.stubs);
        EXPECT_TRUE(runOnce()) << c.what;
        if (std::string(c.expected) == "nan") {
            double value = 0.0;
            get<SequenceVariable>(c.target)->GetFloat_Impl(&value);
            EXPECT_TRUE(std::isnan(value)) << c.what;
        } else {
            EXPECT_EQ(text(c.target), c.expected) << c.what;
        }
        EXPECT_EQ(traced, c.trace) << c.what;
        TearDown();
    }
    SetUp();
}

// AddSelf keeps adding into its first variable, one activation at a time.
TEST_F(MathNode, AddSelfAccumulates)
{
    build("SeqAct_MathAddSelf", {{"SeqVar_Int", "4"}, {"SeqVar_Int", "-1"}}, 2);
    EXPECT_TRUE(runOnce());
    EXPECT_EQ(text("V0"), "3");
    EXPECT_TRUE(runOnce());
    EXPECT_EQ(text("V0"), "2");
    EXPECT_EQ(traced, "");
}

// The target holds the result before the node behind output 0 runs.
TEST_F(MathNode, TargetWrittenBeforeTheNextNodeRuns)
{
    build("SeqAct_MathAdd", {{"SeqVar_Int", "2"}, {"SeqVar_Int", "3"}, {"SeqVar_Int", "0"}}, 3);
    testing::internal::CaptureStdout();
    get<SequenceEvent>("E")->OnReceive();
    graph.TickSequence(30.0f);
    graph.TickSequence(30.0f);   // M runs, fires and writes
    EXPECT_EQ(get<Counter>("A")->updates, 0);
    EXPECT_EQ(text("V2"), "5");
    graph.TickSequence(30.0f);
    EXPECT_EQ(get<Counter>("A")->updates, 1);
    testing::internal::GetCapturedStdout();
}
