// The script node in the title's Lua state: its run states, the Vudizu
// functions by which its script fires outputs and reads and writes
// variables, and the wait node.
#include "Sequence/Action/SeqAct_Script.h"
#include "Sequence/Action/SeqAct_Wait.h"
#include "Sequence/SeqScriptApi.h"
#include "Sequence/Variables/SeqVar_Int.h"
#include "Sequence/Variables/SeqVar_String.h"

#include "ScriptManager/ScriptApi.h"

#include "SequenceTestNodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace seqtest;

namespace {

std::string xmlEscape(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// A node with properties (name, value pairs) and a body.
std::string nodeWith(const char* type, const char* id, const std::vector<std::pair<const char*, std::string>>& props,
                     const std::string& body = "")
{
    std::string text = "<Node Type=\"" + std::string(type) + "\" ID=\"" + id + "\"><Properties>";
    for (const auto& p : props)
        text += "<Property Name=\"" + std::string(p.first) + "\" Value=\"" + xmlEscape(p.second) + "\"/>";
    return text + "</Properties>" + body + "</Node>";
}

// Outputs 0, 1, ... linked to input 0 of the given node ids ("" for none).
std::string outputs(const std::vector<std::string>& targets)
{
    std::string text = "<OutStubs>";
    for (size_t i = 0; i < targets.size(); ++i) {
        text += "<StubData Index=\"" + std::to_string(i) + "\" Name=\"Out" + std::to_string(i) + "\">";
        if (!targets[i].empty())
            text += "<Link Node=\"" + targets[i] + "\" Index=\"0\"/>";
        text += "</StubData>";
    }
    return text + "</OutStubs>";
}

std::string variableStub(const char* id)
{
    return std::string("<VariableStubs><StubData Index=\"0\" Name=\"V\"><Link Node=\"") + id +
           "\"/></StubData></VariableStubs>";
}

class ScriptNode : public GraphTest {
public:
    void SetUp() override
    {
        GraphTest::SetUp();
        ASSERT_EQ(crim::cmInit(), 0);
        L = crim::_internal::_current_lua_context();
        _RegisterVudizuAPI();
    }

    void TearDown() override
    {
        // The nodes close their coroutines before the state goes.
        GraphTest::TearDown();
        EXPECT_EQ(crim::cmUninit(), 0);
    }

    // E fires S, whose outputs 0, 1 and 2 reach the counters A, B and C and
    // whose variable connector 0 holds V.
    void loadScript(const std::string& script, const char* variableType = "SeqVar_Int",
                    const char* variableData = "7", bool withVariable = true)
    {
        std::string traces = load(
            "<Event>" + node("SequenceEvent", "0", "E", out({"1:0"})) +
            nodeWith("SeqAct_Script", "1", {{"Name", "S"}, {"Script", script}},
                     in(1) + outputs({"2", "3", "4"}) + (withVariable ? variableStub("5") : "")) +
            node("SeqTest_Counter", "2", "A") + node("SeqTest_Counter", "3", "B") + node("SeqTest_Counter", "4", "C") +
            nodeWith(variableType, "5", {{"Name", "V"}, {"Data", variableData}}) + "</Event>");
        EXPECT_EQ(traces, "");
        graph.Reset();
    }

    // Fires E and runs the ticks after the one that passes E on; returns the
    // counters updated, as "name@tick" with the first of those ticks 1, and
    // everything traced meanwhile in traced.
    std::string run(int ticks, float ms = 30.0f)
    {
        testing::internal::CaptureStdout();
        get<SequenceEvent>("E")->OnReceive();
        graph.TickSequence(ms);
        std::string updates;
        for (int t = 1; t <= ticks; ++t) {
            callLog().clear();
            graph.TickSequence(ms);
            for (const std::string& call : callLog()) {
                size_t dot = call.find(".update");
                if (dot != std::string::npos)
                    updates += (updates.empty() ? "" : " ") + call.substr(0, dot) + "@" + std::to_string(t);
            }
        }
        traced = testing::internal::GetCapturedStdout();
        return updates;
    }

    std::string global(const char* name)
    {
        lua_getglobal(L, name);
        const char* text = lua_tostring(L, -1);
        std::string result = text                     ? text
                             : lua_isboolean(L, -1) ? (lua_toboolean(L, -1) ? "true" : "false")
                                                    : luaL_typename(L, -1);
        lua_pop(L, 1);
        return result;
    }

    lua_State* L = nullptr;
    std::string traced;
};

TEST_F(ScriptNode, RunStates)
{
    struct Case {
        const char* what;
        const char* script;
        const char* updates;   // of the counters on outputs 0, 1 and 2 (A, B, C)
        const char* traced;    // a part of what was traced, or "" for nothing
        const char* global;    // "name=value" after the run, or null
    };
    const Case cases[] = {
        // The start runs in tick 1; output 0 fires in the tick after the end.
        {"no main", "x = 1", "A@3", "", "x=1"},
        {"main called", "function main() x = 2 end", "A@3", "", "x=2"},
        {"an output, then the end", "Vudizu_ImpulseOutput(1)", "B@2 A@3", "", nullptr},
        {"a numeric text as index", "Vudizu_ImpulseOutput('2')", "C@2 A@3", "", nullptr},
        // Suspended at its top level: main is never called; resumed each tick.
        {"suspending top level", "function main() mainRan = true end WaitFrame(1) done = true", "A@5",
         "[ScriptApi::cmRunFile]: Entry function[main] will not be called!", "mainRan=nil"},
        // A failed main fires nothing.
        {"error in main", "function main() error('boom') end", "", "boom", nullptr},
        {"error in the top level", "error('top')", "A@3", "top", nullptr},
        {"compile error", "this is not lua", "A@3", "'=' expected", nullptr},
        {"error after a resume", "WaitFrame(0) error('late')", "A@4", "late", nullptr},
        {"nil into a variable", "r = Vudizu_SetVariableValue(0, nil)", "A@3", "", "r=false"},
        {"bad arguments never raise",
         "Vudizu_ImpulseOutput(9) Vudizu_ImpulseOutput(-1) Vudizu_ImpulseOutput('x') Vudizu_ImpulseOutput(0/0) "
         "Vudizu_ImpulseOutput() a = Vudizu_GetVariableValue(4) b = Vudizu_SetVariableValue(4, 1) "
         "c = Vudizu_SetVariableValue('x', 1) d = Vudizu_SetVariableValue(0, {}) e = Vudizu_GetVariableValue(-1) "
         "ok = (a == nil and e == nil and not b and not c and not d)",
         "A@3", "", "ok=true"},
    };
    for (const Case& c : cases) {
        SetUp();
        loadScript(c.script);
        EXPECT_EQ(run(6), c.updates) << c.what;
        if (*c.traced) {
            EXPECT_NE(traced.find(c.traced), std::string::npos) << c.what << "\n" << traced;
        } else {
            EXPECT_EQ(traced, "") << c.what;
        }
        if (c.traced == std::string("boom") || c.traced == std::string("late")) {
            EXPECT_NE(traced.find("<call stack>"), std::string::npos) << c.what << "\n" << traced;
        }
        if (c.global) {
            std::string pair(c.global);
            size_t eq = pair.find('=');
            EXPECT_EQ(global(pair.substr(0, eq).c_str()), pair.substr(eq + 1)) << c.what;
        }
        // The node is idle again and the graph has run out.
        EXPECT_EQ(get<SeqAct_Script>("S")->mRunState, SeqAct_Script::ERS_Idle) << c.what;
        EXPECT_EQ(get<SeqAct_Script>("S")->mScriptHandle, nullptr) << c.what;
        EXPECT_FALSE(graph.IsRunning()) << c.what;
        TearDown();
    }
    SetUp();
}

TEST_F(ScriptNode, TheRunStateAfterTheStart)
{
    struct Case {
        const char* script;
        int state;
    };
    const Case cases[] = {
        {"x = 1", SeqAct_Script::ERS_Finished},
        {"WaitFrame(0)", SeqAct_Script::ERS_Running},
        {"function main() error('boom') end", SeqAct_Script::ERS_Failed},
    };
    for (const Case& c : cases) {
        SetUp();
        loadScript(c.script);
        run(0);
        SeqAct_Script* s = get<SeqAct_Script>("S");
        EXPECT_EQ(s->mRunState, SeqAct_Script::ERS_Triggered) << c.script;
        testing::internal::CaptureStdout();
        graph.TickSequence(30.0f);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(s->mRunState, c.state) << c.script;
        // A new impulse while it runs does not start it again.
        s->NotifyImpulseReceived(nullptr, 0);
        EXPECT_EQ(s->mRunState, c.state) << c.script;
        TearDown();
    }
    SetUp();
}

TEST_F(ScriptNode, VariablesByConnector)
{
    struct Case {
        const char* type;
        const char* data;
        const char* script;
        const char* global;   // "name=value"
        const char* after;    // the variable's text afterwards
    };
    const Case cases[] = {
        {"SeqVar_Int", "7", "v = Vudizu_GetVariableValue(0) t = type(v)", "v=7", "7"},
        {"SeqVar_Int", "7", "t = type(Vudizu_GetVariableValue(0))", "t=number", "7"},
        {"SeqVar_Bool", "true", "t = type(Vudizu_GetVariableValue(0))", "t=boolean", "true"},
        {"SeqVar_Float", "2.5", "v = Vudizu_GetVariableValue(0)", "v=2.5", "2.500000"},
        {"SeqVar_String", "hi", "t = type(Vudizu_GetVariableValue(0))", "t=string", "hi"},
        // A text goes to the text setter, a number to the number setter.
        {"SeqVar_Int", "7", "r = Vudizu_SetVariableValue(0, '12')", "r=true", "12"},
        {"SeqVar_Int", "7", "Vudizu_SetVariableValue(0, '1e3')", nullptr, "1"},
        {"SeqVar_Int", "7", "Vudizu_SetVariableValue(0, 1e3)", nullptr, "1000"},
        {"SeqVar_Int", "7", "Vudizu_SetVariableValue(0, Vudizu_GetVariableValue(0) + 1)", nullptr, "8"},
        {"SeqVar_String", "", "Vudizu_SetVariableValue(0, 2.5)", nullptr, "2.500000"},
        {"SeqVar_String", "", "Vudizu_SetVariableValue(0, true)", nullptr, "true"},
        {"SeqVar_Bool", "false", "Vudizu_SetVariableValue(0, 'TRUE')", nullptr, "true"},
    };
    for (const Case& c : cases) {
        SetUp();
        loadScript(c.script, c.type, c.data);
        EXPECT_EQ(run(3), "A@3") << c.script;
        EXPECT_EQ(traced, "") << c.script;
        if (c.global) {
            std::string pair(c.global);
            size_t eq = pair.find('=');
            EXPECT_EQ(global(pair.substr(0, eq).c_str()), pair.substr(eq + 1)) << c.script;
        }
        std::string text;
        get<SequenceVariable>("V")->GetString_Impl(&text);
        EXPECT_EQ(text, c.after) << c.script;
        TearDown();
    }
    SetUp();

    // Without a variable connector there is nothing to read.
    loadScript("v = Vudizu_GetVariableValue(0) n = select('#', Vudizu_GetVariableValue(0))", "SeqVar_Int", "7",
               false);
    run(3);
    EXPECT_EQ(global("v"), "nil");
    EXPECT_EQ(global("n"), "0");
}

// Each coroutine drives its own node, however their runs interleave.
TEST_F(ScriptNode, InterleavedScriptsFireTheirOwnOutputs)
{
    const char* script = "WaitFrame(0) Vudizu_ImpulseOutput(1) WaitFrame(0)";
    load("<Event>" + node("SequenceEvent", "0", "E", out({"1:0", "2:0"})) +
         nodeWith("SeqAct_Script", "1", {{"Name", "S1"}, {"Script", script}}, in(1) + outputs({"", "3"})) +
         nodeWith("SeqAct_Script", "2", {{"Name", "S2"}, {"Script", "WaitFrame(0) WaitFrame(0)"}},
                  in(1) + outputs({"", "4"})) +
         nodeWith("SeqAct_Script", "5", {{"Name", "S3"}, {"Script", script}}, in(1) + outputs({"", "6"})) +
         node("SeqTest_Counter", "3", "B1") + node("SeqTest_Counter", "4", "B2") + node("SeqTest_Counter", "6", "B3") +
         node("SequenceEvent", "7", "F", out({"5:0"})) + "</Event>");
    // S1 starts first, then S2 and S3; S2 never fires output 1.
    get<SequenceEvent>("F")->OnReceive();
    std::string updates = run(4);
    EXPECT_TRUE(updates == "B1@3 B3@3" || updates == "B3@3 B1@3") << updates;
}

// A node's tie to its coroutine ends with the run: a script resumed after
// the node was destroyed finds no node, and the user-data name is gone.
TEST_F(ScriptNode, NothingIsBoundAfterTheNodeIsGone)
{
    loadScript("WaitFrame(0) WaitFrame(0)");
    run(1);
    SeqAct_Script* s = get<SeqAct_Script>("S");
    ASSERT_EQ(s->mRunState, SeqAct_Script::ERS_Running);
    lua_State* thread = crim::_internal::_script_2_lua_state(s->mScriptHandle);
    EXPECT_EQ(SeqScript_BoundNode(thread), s);
    EXPECT_EQ(global(SCRIPT_USER_DATA_NAME), "userdata");

    // Another script, which the manager resumes after the node is gone.
    ASSERT_EQ(crim::cmRunString("WaitFrame(0) r = Vudizu_SetVariableValue(0, 5) v = Vudizu_GetVariableValue(0) "
                                "Vudizu_ImpulseOutput(0) done = true",
                                nullptr, nullptr, nullptr, crim::cmOnError, crim::cmOnError, nullptr),
              0);
    graph.EndPlay();
    graph.UnpackgeEvents();
    EXPECT_EQ(SeqScript_BoundNode(thread), nullptr);
    EXPECT_EQ(global(SCRIPT_USER_DATA_NAME), "nil");
    crim::cmRun(16);
    EXPECT_EQ(global("done"), "true");
    EXPECT_EQ(global("r"), "false");
    EXPECT_EQ(global("v"), "nil");
}

// The wait counts the tick's milliseconds from its activation; the tick that
// finds no time left fires.
TEST_F(ScriptNode, WaitTime)
{
    struct Case {
        const char* waitTime;
        float ms;
        int firesInTick;   // the activation tick is the first
        std::vector<float> remaining;
    };
    const Case cases[] = {
        {"100", 30.0f, 5, {70.0f, 40.0f, 10.0f, -20.0f}},
        {"0", 30.0f, 1, {0.0f}},
        {"-5", 30.0f, 1, {-5.0f}},
        {"30", 30.0f, 2, {0.0f}},
    };
    for (const Case& c : cases) {
        SetUp();
        load("<Event>" + node("SequenceEvent", "0", "E", out({"1:0"})) +
             nodeWith("SeqAct_Wait", "1", {{"Name", "W"}, {"WaitTime", c.waitTime}}, in(1) + outputs({"2"})) +
             node("SeqTest_Counter", "2", "A") + "</Event>");
        SeqAct_Wait* w = get<SeqAct_Wait>("W");
        get<SequenceEvent>("E")->OnReceive();
        graph.TickSequence(c.ms);
        std::vector<float> remaining;
        int fired = 0;
        for (int t = 1; t <= 8 && !fired; ++t) {
            callLog().clear();
            graph.TickSequence(c.ms);
            remaining.push_back(w->mRemainingTime);
            if (!(w->mOpFlags & SequenceOp::OpActive) && graph.IsRunning())
                fired = t;
        }
        EXPECT_EQ(fired, c.firesInTick) << c.waitTime;
        remaining.resize(c.remaining.size());
        EXPECT_EQ(remaining, c.remaining) << c.waitTime;
        graph.TickSequence(c.ms);
        EXPECT_EQ(get<Counter>("A")->updates, 1) << c.waitTime;
        TearDown();
    }
    SetUp();
}

} // namespace
