// The nodes an event reaches through its links: their order, which decides
// the order of a loaded graph's node list, and a chain of links far longer
// than any stack would hold a call per link for.
#include "SequenceTestNodes.h"

#include "GEBase/XmlFile.h"

#include <memory>

using namespace seqtest;

namespace {

class LinkedObjects : public GraphTest {};

std::string namesOf(const std::vector<SequenceObject*>& list)
{
    std::string text;
    for (const SequenceObject* object : list)
        text += (text.empty() ? "" : " ") + object->Name;
    return text;
}

// A branching graph with a cycle (C links back to A), a node reached twice
// (D, through C and B), a variable linked from two nodes (V1) and a second
// event that reaches a node the first already listed. Nodes are depth first
// in link order, each node's variables after everything its links reach;
// what no event reaches is dropped.
TEST_F(LinkedObjects, DepthFirstInLinkOrderVariablesAfterTheirNodesLinks)
{
    std::string nodes = node("SequenceEvent", "0", "E", out({"1:0", "2:0"}) + varStubs({"11"})) +
                        node("SeqTest_Counter", "1", "A", out({"3:0", "2:0"}) + varStubs({"12"})) +
                        node("SeqTest_Counter", "2", "B", out({"4:0"})) +
                        node("SeqTest_Counter", "3", "C", out({"1:0", "4:0"}) + varStubs({"11", "13"})) +
                        node("SeqTest_Counter", "4", "D", varStubs({"14"})) +
                        node("SequenceEvent", "5", "F", out({"2:0", "6:0"})) + node("SeqTest_Counter", "6", "G") +
                        node("SeqTest_Counter", "7", "Orphan", out({"1:0"})) + variable("11", "V1", "SeqVar_Int", "1") +
                        variable("12", "V2", "SeqVar_Int", "2") + variable("13", "V3", "SeqVar_Int", "3") +
                        variable("14", "V4", "SeqVar_Int", "4") + variable("15", "V5", "SeqVar_Int", "5");
    EXPECT_EQ("", load("<Event>" + nodes + "</Event>"));
    EXPECT_EQ("E A C D V4 V1 V3 B V2 F G", names());

    // Called on a node that is not in the list, a cycle back to it lists it
    // where the cycle reaches it, with its variables then.
    SequenceOp* a = get<SequenceOp>("A");
    std::vector<SequenceObject*> list;
    a->GetLinkedObjects(list);
    EXPECT_EQ("C A B D V4 V2 V1 V3", namesOf(list));

    // What the list holds already is neither listed again nor followed.
    list.assign({find("C")});
    a->GetLinkedObjects(list);
    EXPECT_EQ("C B D V4 V2", namesOf(list));
}

// A chain of 300000 ops linked one to the next, in memory as the loader
// wires it: every op is listed once, in chain order, with no call per link.
TEST_F(LinkedObjects, AChainOf300000LinksIsWalkedWithoutRecursion)
{
    constexpr size_t kChain = 300000;
    std::vector<std::unique_ptr<SequenceOp>> ops;
    ops.reserve(kChain);
    for (size_t i = 0; i < kChain; ++i)
        ops.push_back(std::make_unique<SequenceOp>());
    for (size_t i = 0; i + 1 < kChain; ++i) {
        ops[i]->mOutputStubs.resize(1);
        ops[i]->mOutputStubs[0].Links.push_back({});
        ops[i]->mOutputStubs[0].Links[0].mLinkedOp = ops[i + 1].get();
        ops[i]->mOutputStubs[0].Links[0].Index = 0;
    }
    // The last links back to the first: the walk ends there too.
    ops.back()->mOutputStubs.resize(1);
    ops.back()->mOutputStubs[0].Links.push_back({});
    ops.back()->mOutputStubs[0].Links[0].mLinkedOp = ops.front().get();

    std::vector<SequenceObject*> list{ops.front().get()};
    ops.front()->GetLinkedObjects(list);
    ASSERT_EQ(kChain, list.size());
    for (size_t i = 0; i < kChain; ++i)
        ASSERT_EQ(ops[i].get(), list[i]) << i;
}

// The same chain as a graph file, read the way a page's graph is: the loader
// takes the event and the first 199 links, refuses every further node with a
// trace, and the graph runs the accepted chain to its end, a node a tick.
TEST_F(LinkedObjects, AGraphFileWithAChainOf300000LinksLoadsTheQuotaAndRuns)
{
    constexpr int kChain = 300000;
    std::string xml = "<Event>";
    xml.reserve(size_t(kChain) * 100);
    for (int id = 0; id <= kChain; ++id) {
        xml += id == 0 ? "<Node Type=\"SequenceEvent\"" : "<Node Type=\"SeqTest_Counter\"";
        xml += " ID=\"" + std::to_string(id) + "\">";
        if (id < kChain)
            xml += "<OutStubs><StubData><Link Node=\"" + std::to_string(id + 1) + "\" Index=\"0\"/></StubData></OutStubs>";
        xml += "</Node>";
    }
    xml += "</Event>";

    std::string traces;
    {
        TiXmlDocument document;
        ASSERT_TRUE(ParseXmlText(document, xml.data(), xml.size())) << document.ErrorDesc();
        xml.clear();
        xml.shrink_to_fit();
        testing::internal::CaptureStdout();
        graph.PackageEvents(document.RootElement());
        traces = testing::internal::GetCapturedStdout();
    }
    const std::string quota = "The number of object in sequence is beyond of quota[200].\n";
    ASSERT_EQ(0u, traces.size() % quota.size());
    EXPECT_EQ(size_t(kChain + 1 - 200), traces.size() / quota.size());
    EXPECT_EQ(quota, traces.substr(0, quota.size()));

    // The event, then the chain in link order.
    const std::vector<SequenceObject*>& list = graph.mSeqObjectList;
    ASSERT_EQ(200u, list.size());
    ASSERT_NE(nullptr, dynamic_cast<SequenceEvent*>(list[0]));
    for (size_t i = 0; i + 1 < list.size(); ++i)
        ASSERT_EQ(list[i + 1], static_cast<SequenceOp*>(list[i])->mOutputStubs.at(0).Links.at(0).mLinkedOp) << i;

    graph.BeginPlay();
    static_cast<SequenceEvent*>(list[0])->OnReceive();
    int ticks = 0;
    while (graph.IsRunning() && ticks < 1000) {
        graph.TickSequence(16.0f);
        ++ticks;
    }
    EXPECT_EQ(200, ticks);
    for (size_t i = 1; i < list.size(); ++i)
        ASSERT_EQ(1, dynamic_cast<Counter&>(*list[i]).updates) << i;
}

} // namespace
