// Test-only node classes (registered in GraphRuntimeTest.cpp) that record
// what the graph runtime calls on them, the graph fixture they run in, and
// builders of small graph texts.
#pragma once
#include "Sequence/Sequence.h"
#include "Sequence/SequenceVariable.h"

#include "GEBase/Rflx.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>
#include <vector>

namespace seqtest {

// Every call the runtime makes on the test nodes, as "<node name>.<call>".
std::vector<std::string>& callLog();

// An action that runs for RunTicks updates, then fires every output.
class Counter : public rflx::RttiBind<Counter, SequenceAction> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(Counter)
    static const rflx::PropDef* _getPropDefs(unsigned* count);

    bool UpdateOp(float elapsedMs) override;
    void Activated() override;
    void DeActivated() override;
    void PublishLinkedVariableValues() override;
    void PopulateLinkedVariableValues() override;
    void NotifyImpulseReceived(SequenceOp* source, int inputIndex) override;

    int RunTicks = 1;
    int updates = 0;
    int activations = 0;
    int deactivations = 0;
    int publishes = 0;
    int populates = 0;
    std::vector<std::pair<SequenceOp*, int>> impulses;
};

// An event that logs its registration.
class LoggingEvent : public rflx::RttiBind<LoggingEvent, SequenceEvent> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(LoggingEvent)

    void RegisterEvent() override;
    void UnRegisterEvent() override;
};

// A registered class outside the node tree; counts its constructions.
class NotANode : public rflx::RttiBind<NotANode, rflx::RflxObject> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(NotANode)
    NotANode() { ++constructed; }

    inline static int constructed = 0;
};

// Classes are registered before the fixture's graph is constructed.
struct ReflectionReady {
    ReflectionReady() { rflx::initialize(); }
};

// The nodes of a loaded graph, found by Name.
class GraphTest : public ::testing::Test, private ReflectionReady {
public:
    void SetUp() override;
    void TearDown() override;

    // Loads the XML text into the graph; returns what was traced meanwhile.
    std::string load(const std::string& xml);
    SequenceObject* find(const std::string& name) const;
    template <class T>
    T* get(const std::string& name) const {
        T* found = dynamic_cast<T*>(find(name));
        EXPECT_NE(nullptr, found) << name;
        return found;
    }
    // The Names of the graph's nodes, in list order, blank-separated.
    std::string names() const;

    Sequence graph;
};

// <Node Type=type ID=id> holding Name=name and the given body; a name of ""
// sets no Name.
std::string node(const char* type, const char* id, const std::string& name, const std::string& body = "");
// OutStubs with one output at position 0 linked to "id:input" targets.
std::string out(std::initializer_list<const char*> links);
std::string in(int count);
// A variable node of the given class with a Name and initial Data.
std::string variable(const char* id, const std::string& name, const char* type, const char* data);
// Variable connectors linked to the given node ids in order ("" leaves one
// unlinked).
std::string varStubs(const std::vector<std::string>& ids);
// A graph variable of a test: its class and initial Data; a null type leaves
// its connector unlinked.
struct VarSpec {
    const char* type;
    const char* data;
};
// The variable connectors of vars, the variable named "Vi" at connector i
// with node id firstId + i; the variable nodes are appended to nodes.
std::string linkedVariables(const std::vector<VarSpec>& vars, int firstId, std::string& nodes);


inline std::vector<std::string>& callLog()
{
    static std::vector<std::string> log;
    return log;
}

inline void logCall(const SequenceObject* node, const char* call) { callLog().push_back(node->Name + "." + call); }


inline SEQ_PROP_TABLE(Counter, RFLX_PROP(Counter, RunTicks, 0, "RunTicks", nullptr))

inline bool Counter::UpdateOp(float)
{
    logCall(this, "update");
    if (++updates < RunTicks)
        return false;
    for (unsigned i = 0; i < mOutputStubs.size(); ++i)
        ImpulseOutputStub(i, true);
    return true;
}

inline void Counter::Activated()
{
    logCall(this, "activated");
    ++activations;
}

inline void Counter::DeActivated()
{
    logCall(this, "deactivated");
    ++deactivations;
}

inline void Counter::PublishLinkedVariableValues() { ++publishes; }

inline void Counter::PopulateLinkedVariableValues() { ++populates; }

inline void Counter::NotifyImpulseReceived(SequenceOp* source, int inputIndex) { impulses.emplace_back(source, inputIndex); }

inline void LoggingEvent::RegisterEvent() { logCall(this, "register"); }

inline void LoggingEvent::UnRegisterEvent()
{
    logCall(this, "unregister");
    SequenceEvent::UnRegisterEvent();
}


inline void GraphTest::SetUp()
{
    callLog().clear();
    NotANode::constructed = 0;
}

inline void GraphTest::TearDown()
{
    graph.EndPlay();
    graph.UnpackgeEvents();
    // Every node the loader made is gone again.
    EXPECT_EQ(1u, rflx::getClassInstanceCount(*SequenceObject::_class()));   // the graph itself
}

inline std::string GraphTest::load(const std::string& xml)
{
    TiXmlDocument document;
    document.Parse(xml.c_str());
    EXPECT_FALSE(document.Error()) << document.ErrorDesc();
    testing::internal::CaptureStdout();
    graph.PackageEvents(document.RootElement());
    return testing::internal::GetCapturedStdout();
}

inline SequenceObject* GraphTest::find(const std::string& name) const
{
    for (SequenceObject* object : graph.mSeqObjectList)
        if (object && object->Name == name)
            return object;
    return nullptr;
}

inline std::string GraphTest::names() const
{
    std::string text;
    for (SequenceObject* object : graph.mSeqObjectList)
        text += (text.empty() ? "" : " ") + (object ? object->Name : std::string("-"));
    return text;
}

inline std::string node(const char* type, const char* id, const std::string& name, const std::string& body)
{
    std::string text = "<Node Type=\"" + std::string(type) + "\" ID=\"" + id + "\">";
    if (!name.empty())
        text += "<Properties><Property Name=\"Name\" Value=\"" + name + "\"/></Properties>";
    return text + body + "</Node>";
}

inline std::string out(std::initializer_list<const char*> links)
{
    std::string text = "<OutStubs><StubData Index=\"0\" Name=\"Out\">";
    for (const char* link : links) {
        std::string target(link);
        size_t colon = target.find(':');
        text += "<Link Node=\"" + target.substr(0, colon) + "\" Index=\"" + target.substr(colon + 1) + "\"/>";
    }
    return text + "</StubData></OutStubs>";
}

inline std::string in(int count)
{
    std::string text = "<InStubs>";
    for (int i = 0; i < count; ++i)
        text += "<StubData Index=\"" + std::to_string(i) + "\" Name=\"In" + std::to_string(i) + "\"/>";
    return text + "</InStubs>";
}

inline std::string variable(const char* id, const std::string& name, const char* type, const char* data)
{
    return std::string("<Node Type=\"") + type + "\" ID=\"" + id + "\"><Properties><Property Name=\"Name\" Value=\"" +
           name + "\"/><Property Name=\"Data\" Value=\"" + data + "\"/></Properties></Node>";
}

inline std::string varStubs(const std::vector<std::string>& ids)
{
    std::string text = "<VariableStubs>";
    for (size_t i = 0; i < ids.size(); ++i) {
        text += "<StubData Index=\"" + std::to_string(i) + "\" Name=\"V" + std::to_string(i) + "\">";
        if (!ids[i].empty())
            text += "<Link Node=\"" + ids[i] + "\"/>";
        text += "</StubData>";
    }
    return text + "</VariableStubs>";
}

inline std::string linkedVariables(const std::vector<VarSpec>& vars, int firstId, std::string& nodes)
{
    std::vector<std::string> ids;
    for (size_t i = 0; i < vars.size(); ++i) {
        if (vars[i].type) {
            ids.push_back(std::to_string(firstId + static_cast<int>(i)));
            nodes += variable(ids.back().c_str(), "V" + std::to_string(i), vars[i].type, vars[i].data);
        } else {
            ids.push_back("");
        }
    }
    return varStubs(ids);
}

} // namespace seqtest
