/*
 * Runs small XML graphs through the loader and compares three results: the exact text traced, the
 * names of the nodes still in the graph, and for some cases the connectors and links built. Nodes
 * that no event reaches through links are dropped, so most graphs start from an event E, and a
 * missing name shows either a refused node or an unreached one. The table runs all its cases on
 * one graph, which has to be emptied after each case. Two further tests cover tracing with the
 * trace category at zero and header nodes gathered over two loads.
 */
#include "SequenceTestNodes.h"

#include "GEBase/trace.h"

#include <functional>

using namespace seqtest;

namespace {

class GraphLoader : public GraphTest {};

std::string event(const std::string& nodes) { return "<Event>" + nodes + "</Event>"; }

const char* const kLinkTrace = "You can't connet OpNode to Non-OpNode, metadata error here?\n"
                               "\t\t\t\t\t\t\t\t\t\t\t\tSequenceOp to SequenceObject\n";

// E and the counters 1 to 199 make exactly 200 nodes, which fills the quota. Of the three nodes
// that follow, 200 and 202 each give one quota trace and 201 gives none, hence two lines in the
// table. The counters are not linked from E, so only E survives.
std::string quotaGraph()
{
    std::string nodes = node("SequenceEvent", "0", "E");
    for (int id = 1; id < 200; ++id)
        nodes += node("SeqTest_Counter", std::to_string(id).c_str(), "");
    // Every node with a type after the 200th is refused, before its class is
    // looked up; one without a type is skipped silently.
    return event(nodes + node("NoSuchClass", "200", "") + "<Node ID=\"201\"/>" + node("SequenceEvent", "202", "F"));
}

struct Case {
    const char* what;
    std::string xml;
    // Compared in full, including the order of the lines; empty means that the load must trace
    // nothing.
    std::string trace;
    // Names in list order with one space between them. An unnamed node adds an empty name, which
    // is why "E  F A" has two spaces: the Anything element stands between E and F.
    std::string survivors;
    // Optional look at the loaded graph. It runs before the graph is emptied, so it may use
    // pointers to the nodes.
    std::function<void(GraphLoader&, Sequence&)> check = nullptr;
};

TEST_F(GraphLoader, Table)
{
    // Ids show their atoi reading in the traces and links: "12abc" is 12, so E's link 12:0 reaches
    // A, while "x" is 0 and collides with E. When an id is repeated, the node read first keeps it.
    const Case cases[] = {
        {"ids 5 and 7 with a link to 6",
         event(node("SequenceEvent", "5", "E", out({"6:0", "7:0"})) + node("SeqTest_Counter", "7", "A")), "", "E A",
         [](GraphLoader& t, Sequence&) {
             // A link to an id that no node has keeps its place with a null target and traces
             // nothing, so the link to 7 is still the second one.
             const std::vector<SeqOutputLink>& links = t.get<SequenceEvent>("E")->mOutputStubs[0].Links;
             ASSERT_EQ(2u, links.size());
             EXPECT_EQ(nullptr, links[0].mLinkedOp);
             EXPECT_EQ(INVALID_STUB_INDEX, links[0].Index);
             EXPECT_EQ(t.find("A"), links[1].mLinkedOp);
         }},
        {"connectors sorted by their Index",
         event(node("SequenceEvent", "0", "E",
                    "<OutStubs><StubData Index=\"3\" Name=\"c\"/><StubData Index=\"1\" Name=\"a\"/>"
                    "<StubData Index=\"2\" Name=\"b\"/></OutStubs>"
                    "<InStubs><StubData Index=\"9\" Name=\"y\"/><StubData Index=\"-4\" Name=\"x\"/></InStubs>")),
         "", "E",
         [](GraphLoader& t, Sequence&) {
             // The Index values only give the order: 3, 1, 2 become c last, a first, b second, and
             // -4 sorts before 9. The owner must still be the node after the sorting.
             SequenceEvent* e = t.get<SequenceEvent>("E");
             ASSERT_EQ(3u, e->mOutputStubs.size());
             EXPECT_EQ("a", e->mOutputStubs[0].Name);
             EXPECT_EQ("b", e->mOutputStubs[1].Name);
             EXPECT_EQ("c", e->mOutputStubs[2].Name);
             EXPECT_EQ(e, e->mOutputStubs[2].mOwnerOp);
             ASSERT_EQ(2u, e->mInputStubs.size());
             EXPECT_EQ("x", e->mInputStubs[0].Name);
             EXPECT_EQ(e, e->mInputStubs[1].mOwnerOp);
         }},
        {"the 201st node", quotaGraph(),
         "The number of object in sequence is beyond of quota[200].\n"
         "The number of object in sequence is beyond of quota[200].\n",
         "E"},
        {"a duplicate id",
         event(node("SequenceEvent", "0", "E", out({"1:0"})) + node("SeqTest_Counter", "1", "A") +
               node("SequenceAction", "1", "B")),
         "[Sequence] Duplicate ID checked, SequenceObject name is SequenceAction (ID 1) and SeqTest_Counter.\n",
         "E A"},
        {"a negative id", event(node("SequenceEvent", "0", "E") + node("SeqTest_Counter", "-3", "A")),
         "[Sequence] Invalid ID checked, SequenceObject name is SeqTest_Counter (ID -3).\n", "E"},
        {"no type, no id, ids read like atoi",
         event(node("SequenceEvent", "0", "E", out({"12:0", "0:0"})) + "<Node ID=\"3\"/><Node Type=\"SequenceAction\"/>" +
               node("SeqTest_Counter", "12abc", "A") + node("SeqTest_Counter", "x", "B")),
         "[Sequence] Duplicate ID checked, SequenceObject name is SeqTest_Counter (ID 0) and SequenceEvent.\n",
         "E A"},
        {"a link from an output to a variable",
         event(node("SequenceEvent", "0", "E", out({"1:0"})) + node("SeqVar_Int", "1", "V")), kLinkTrace, "E"},
        {"variable connectors",
         event(node("SequenceEvent", "0", "E", out({"1:0"})) +
               node("SeqTest_Counter", "1", "A",
                    "<VariableStubs><StubData Index=\"2\" Name=\"v\"><Link Node=\"3\"/><Link Node=\"0\"/></StubData>"
                    "<StubData Index=\"1\" Name=\"op\"><Link Node=\"0\"/></StubData>"
                    "<StubData Index=\"3\" Name=\"lost\"><Link Node=\"8\"/></StubData>"
                    "<StubData Index=\"4\" Name=\"none\"/></VariableStubs>") +
               node("SeqVar_Int", "3", "V") + node("SeqVar_Int", "4", "Unused")),
         "The object[E] isn't instance of SequenceVariable.\n"
         "Can't find specified variable node. Parent[A] -> Varialbe[lost].\n",
         "E A V",
         [](GraphLoader& t, Sequence&) {
             // Sorted by Index the connectors are op, v, lost, none, which is also the order of
             // the two traces. The second link of v goes to E as well but adds no trace: only the
             // first link counts.
             const std::vector<SeqVarStub>& vars = t.get<Counter>("A")->mVarStubs;
             ASSERT_EQ(4u, vars.size());
             EXPECT_EQ("op", vars[0].Name);
             EXPECT_EQ(nullptr, vars[0].mLinkedVariable);
             EXPECT_EQ("v", vars[1].Name);
             EXPECT_EQ(t.find("V"), vars[1].mLinkedVariable);
             EXPECT_EQ(nullptr, vars[3].mLinkedVariable);
         }},
        {"an event without links keeps only itself",
         event(node("SequenceEvent", "0", "E") + node("SeqTest_Counter", "1", "A", out({"2:0"})) +
               node("SeqTest_Counter", "2", "B")),
         "", "E"},
        {"elements after the first Event and Node, whatever their tag",
         "<Graph><Note/><Other>" + node("SequenceEvent", "9", "Skipped") + "</Other>" +
             event("<Junk Type=\"SequenceEvent\" ID=\"1\"/>" + node("SequenceEvent", "0", "E") +
                   "<Anything Type=\"SequenceEvent\" ID=\"2\"/>") +
             "<Later>" + node("SequenceEvent", "0", "F", out({"1:0"})) + node("SeqTest_Counter", "1", "A") +
             "</Later></Graph>",
         "", "E  F A"},
        {"a property given twice",
         event("<Node Type=\"SeqTest_Counter\" ID=\"1\"><Properties><P Name=\"Name\" Value=\"A\"/>"
               "<P Name=\"RunTicks\" Value=\"3\"/><P Name=\"RunTicks\" Value=\"5\"/><P Name=\"Unknown\" Value=\"1\"/>"
               "<P Value=\"2\"/><P Name=\"RunTicks\"/></Properties></Node>" +
               node("SequenceEvent", "0", "E", out({"1:0"}))),
         "", "E A", [](GraphLoader& t, Sequence&) { EXPECT_EQ(5, t.get<Counter>("A")->RunTicks); }},
        {"a registered class outside the node tree",
         event(node("SequenceEvent", "0", "E") + node("SeqTest_NotANode", "1", "N")),
         "[Sequence] The class SeqTest_NotANode isn't derived from SequenceObject.\n", "E",
         [](GraphLoader&, Sequence&) {
             // The class is refused before an object of it is made, so the constructor must not
             // have run at all.
             EXPECT_EQ(0, NotANode::constructed);
             EXPECT_EQ(0u, rflx::getClassInstanceCount(*NotANode::_class()));
         }},
        {"classes that cannot be created",
         event(node("SequenceEvent", "0", "E") + node("Nope", "1", "") + node("SequenceCondition", "2", "")),
         "[Sequence] Can't create object Nope.\n[Sequence] Can't create object SequenceCondition.\n", "E"},
        {"two event elements with the same ids",
         "<Graph>" + event(node("SequenceEvent", "0", "E", out({"1:0"})) + node("SeqTest_Counter", "1", "A")) +
             event(node("SequenceEvent", "0", "F", out({"2:0"})) + node("SeqTest_Counter", "1", "B")) + "</Graph>",
         "", "E A F",
         [](GraphLoader& t, Sequence&) {
             // Ids count per event element: F may reuse 0 without a duplicate trace. Its link to 2
             // finds nothing, which leaves B unreached and dropped.
             EXPECT_EQ(nullptr, t.get<SequenceEvent>("F")->mOutputStubs[0].Links[0].mLinkedOp);
         }},
        {"an Event element handed in", event(node("SequenceEvent", "0", "E")), "", "E"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.trace, load(c.xml));
        EXPECT_EQ(c.survivors, names());
        // A failed ASSERT inside the check returns from the lambda only, so the graph is still
        // emptied below.
        if (c.check)
            c.check(*this, graph);
        // The next case loads into the same graph, and entries left in the list would show up
        // among its survivors.
        graph.UnpackgeEvents();
        graph.mSeqObjectList.clear();
        // One counted instance is the level of an emptied graph. A node left behind by a case,
        // refused or dropped ones included, would raise it.
        EXPECT_EQ(1u, rflx::getClassInstanceCount(*SequenceObject::_class()));
    }
}

TEST_F(GraphLoader, TracesIgnoreTheTraceCategory)
{
    setTraceCategory(0);
    std::string traced = load(event(node("Nope", "1", "")));
    // Switched back on before the comparison, so the setting does not stay at zero for the tests
    // that run later.
    setTraceCategory(kTraceCategoryAll);
    EXPECT_EQ("[Sequence] Can't create object Nope.\n", traced);
}

TEST_F(GraphLoader, HeadersOfLaterCallsAreAdded)
{
    load(event(node("SeqEvent_SequenceHeader", "0", "One")));
    load(event(node("SeqEvent_SequenceHeader", "0", "Two") + node("SeqEvent_SequenceHeader", "1", "One")));
    ASSERT_EQ(2u, graph.mHeaderMap.size());
    // The second load appends to the list, so One from the first load stays at 0 and Two follows
    // at 1. The later header also called One does not replace the first in the map, which
    // therefore holds two entries for three header nodes.
    EXPECT_EQ(graph.mSeqObjectList[0], graph.mHeaderMap["One"]);
    EXPECT_EQ(graph.mSeqObjectList[1], graph.mHeaderMap["Two"]);
}

} // namespace
