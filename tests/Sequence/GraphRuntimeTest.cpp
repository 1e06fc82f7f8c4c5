/*
 * Runs small event graphs tick by tick and checks when nodes run, how impulses merge, how events
 * register and how links are followed. Most tests load a graph from XML text, fire an event, which
 * queues it on the graph, and then tick: the first tick processes the event, the next runs the
 * nodes it links to. Results are read back from counters in the test nodes, the shared call log,
 * and the graph's queue and flags. The registrations at the end tie the type names in the XML to
 * the test classes.
 */
#include "SequenceTestNodes.h"

#include "Sequence/Event/SeqEvent_SequenceHeader.h"

#include <algorithm>

using namespace seqtest;

namespace {

class GraphRuntime : public GraphTest {
protected:
    void tick(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            graph.TickSequence(16.0f);
    }
};

// Event -> A -> B: the event is processed in the first tick, each link costs one more.
TEST_F(GraphRuntime, EveryLinkCostsOneTick)
{
    ASSERT_EQ("", load("<Event>" + node("SequenceEvent", "0", "E", out({"1:0"})) +
                       node("SeqTest_Counter", "1", "A", in(1) + out({"2:0"})) +
                       node("SeqTest_Counter", "2", "B", in(1)) + "</Event>"));
    ASSERT_EQ("E A B", names());
    EXPECT_FALSE(graph.IsRunning());
    get<SequenceEvent>("E")->OnReceive();
    // Firing alone makes the graph count as running, because the event now waits in the queue; no
    // tick is needed.
    EXPECT_TRUE(graph.IsRunning());

    tick();
    // The first tick only handles E and queues A, so A has logged nothing yet.
    EXPECT_TRUE(callLog().empty());
    tick();
    EXPECT_EQ((std::vector<std::string>{"A.activated", "A.update", "A.deactivated"}), callLog());
    Counter* b = get<Counter>("B");
    // B is told of the impulse in the tick in which A finishes, one tick before B itself runs. The
    // recorded pair is the sending node and the input index.
    ASSERT_EQ(1u, b->impulses.size());
    EXPECT_EQ(get<Counter>("A"), b->impulses[0].first);
    EXPECT_EQ(0, b->impulses[0].second);
    EXPECT_TRUE(graph.IsRunning());
    tick();
    EXPECT_EQ(1, b->updates);
    EXPECT_EQ(1, b->populates);
    EXPECT_FALSE(graph.IsRunning());
    EXPECT_EQ(0u, b->mOpFlags);
}

TEST_F(GraphRuntime, ImpulsesAreMergedPerTargetAndInput)
{
    // E fires S1 and S2 (and T twice through one input); S1 and S2 both fire
    // input 0 of T; S3 fires inputs 0 and 1 of U.
    load("<Event>" + node("SequenceEvent", "0", "E", out({"1:0", "2:0", "5:0", "5:0"})) +
         node("SeqTest_Counter", "1", "S1", in(1) + out({"3:0"})) +
         node("SeqTest_Counter", "2", "S2", in(1) + out({"3:0", "6:0", "6:1"})) +
         node("SeqTest_Counter", "3", "T", in(1)) + node("SeqTest_Counter", "5", "D", in(1)) +
         node("SeqTest_Counter", "6", "U", in(2)) + "</Event>");
    get<SequenceEvent>("E")->OnReceive();
    // Tick 1 handles E, tick 2 runs S1, S2 and D, tick 3 runs T and U.
    tick(3);

    Counter* d = get<Counter>("D");
    // E links twice to input 0 of D, and both links end up as one impulse and one run.
    EXPECT_EQ(1u, d->impulses.size());
    EXPECT_EQ(1, d->updates);
    Counter* t = get<Counter>("T");
    ASSERT_EQ(1u, t->impulses.size());
    // S1 and S2 hit input 0 of T in the same tick; S1 comes first, so it is the sender T records.
    EXPECT_EQ(get<Counter>("S1"), t->impulses[0].first);
    EXPECT_EQ(1, t->updates);
    // Two inputs, two announcements and two entries; the second entry is dropped
    // because U already finished in that tick.
    Counter* u = get<Counter>("U");
    ASSERT_EQ(2u, u->impulses.size());
    EXPECT_EQ(0, u->impulses[0].second);
    EXPECT_EQ(1, u->impulses[1].second);
    EXPECT_EQ(1, u->activations);
    EXPECT_EQ(1, u->updates);
    EXPECT_EQ(2, u->publishes);
    EXPECT_EQ(1, u->populates);
    EXPECT_FALSE(graph.IsRunning());
}

TEST_F(GraphRuntime, AnActiveNodeImpulsedAgainRunsTwicePerTick)
{
    load("<Event>" + node("SequenceEvent", "0", "E", out({"1:0"})) +
         "<Node Type=\"SeqTest_Counter\" ID=\"1\"><Properties><P Name=\"Name\" Value=\"W\"/>"
         "<P Name=\"RunTicks\" Value=\"100\"/></Properties></Node>" +
         "</Event>");
    SequenceEvent* e = get<SequenceEvent>("E");
    Counter* w = get<Counter>("W");
    e->OnReceive();
    tick(2);
    EXPECT_EQ(1, w->updates);
    e->OnReceive();
    tick();
    // W's running entry gives update 2 in this tick, while E's impulse queues a second entry for
    // W. From the next tick both entries update it, giving 4 and then 6, yet W is activated only
    // once because it never finished.
    EXPECT_EQ(2, w->updates);
    tick();
    EXPECT_EQ(4, w->updates);
    tick();
    EXPECT_EQ(6, w->updates);
    EXPECT_EQ(1, w->activations);
    EXPECT_TRUE(graph.IsRunning());
}

TEST_F(GraphRuntime, EndPlayDeactivatesQueuedNodesAndUnregistersLastToFirst)
{
    load("<Event>" + node("SeqTest_LoggingEvent", "0", "E1", out({"2:0"})) +
         node("SeqTest_LoggingEvent", "1", "E2") + node("SeqTest_Counter", "2", "A", in(1)) + "</Event>");
    graph.BeginPlay();
    EXPECT_EQ(uint32_t(SequenceOp::OpRegistered), get<SequenceEvent>("E1")->mOpFlags);
    get<SequenceEvent>("E1")->OnReceive();
    tick();   // A is queued, never activated
    graph.EndPlay();
    // The log covers the whole play: registration in list order, then the still queued A
    // deactivated, then the events unregistered in reverse. A gets its deactivation although it
    // was never activated.
    EXPECT_EQ((std::vector<std::string>{"E1.register", "E2.register", "A.deactivated", "E2.unregister",
                                        "E1.unregister"}),
              callLog());
    EXPECT_FALSE(graph.IsRunning());
    // The cast result is used unchecked, so this loop needs a graph made of ops only.
    for (SequenceObject* object : graph.mSeqObjectList)
        EXPECT_EQ(0u, dynamic_cast<SequenceOp*>(object)->mOpFlags) << object->Name;
}

TEST_F(GraphRuntime, EmptyGraph)
{
    graph.BeginPlay();
    tick();
    graph.EndPlay();
    EXPECT_FALSE(graph.IsRunning());
    EXPECT_FALSE(graph.PlaySequence("Any"));
    EXPECT_FALSE(graph.PlaySequence(nullptr));
}

TEST_F(GraphRuntime, EventOutputs)
{
    load("<Event><Node Type=\"SequenceEvent\" ID=\"0\"><Properties><P Name=\"Name\" Value=\"E\"/></Properties>"
         "<OutStubs><StubData Index=\"0\"><Link Node=\"1\" Index=\"0\"/></StubData>"
         "<StubData Index=\"1\"><Link Node=\"2\" Index=\"0\"/></StubData>"
         "<StubData Index=\"2\"><Link Node=\"3\" Index=\"0\"/></StubData></OutStubs></Node>" +
         node("SeqTest_Counter", "1", "O0") + node("SeqTest_Counter", "2", "O1") + node("SeqTest_Counter", "3", "O2") +
         "</Event>");
    SequenceEvent* e = get<SequenceEvent>("E");
    // Pending 2, 0 and an index the event does not have; then a second firing
    // carrying only its own (default) output.
    e->mPendingOutputs = {2, 0, 7};
    e->OnReceive();
    EXPECT_TRUE(e->mPendingOutputs.empty());
    e->OnReceive();
    // Each firing adds its own queue entry and takes the pending outputs with it, so the second
    // firing falls back to output 0. Index 7 stays in the entry and has no effect when it is
    // processed.
    ASSERT_EQ(2u, graph.mOpQueue.size());
    EXPECT_EQ((std::vector<int>{2, 0, 7}), graph.mOpQueue[0].OutputIndices);
    EXPECT_EQ((std::vector<int>{0}), graph.mOpQueue[1].OutputIndices);
    tick(2);
    // Both entries fire output 0 within the same tick, so O0 still runs just once.
    EXPECT_EQ(1, get<Counter>("O0")->updates);
    EXPECT_EQ(0, get<Counter>("O1")->updates);
    EXPECT_EQ(1, get<Counter>("O2")->updates);
}

TEST_F(GraphRuntime, HeadersArePlayedByName)
{
    load("<Event>" + node("SeqEvent_SequenceHeader", "0", "Word", out({"2:0"})) +
         node("SeqEvent_SequenceHeader", "1", "Word", out({"3:0"})) + node("SeqTest_Counter", "2", "First") +
         node("SeqTest_Counter", "3", "Second") + "</Event>");
    // The name match is case sensitive, and of two headers with the same name only the first in
    // the graph fires.
    EXPECT_FALSE(graph.PlaySequence("word"));
    EXPECT_TRUE(graph.PlaySequence("Word"));
    tick(2);
    EXPECT_EQ(1, get<Counter>("First")->updates);
    EXPECT_EQ(0, get<Counter>("Second")->updates);
}

TEST_F(GraphRuntime, LinkedObjectsEndOnCycles)
{
    // A -> B -> A, both reading the variable V.
    load("<Event>" + node("SequenceEvent", "0", "E", out({"1:0"})) +
         node("SeqTest_Counter", "1", "A", out({"2:0"}) + "<VariableStubs><StubData Index=\"0\"><Link Node=\"3\"/>"
                                                          "</StubData></VariableStubs>") +
         node("SeqTest_Counter", "2", "B", out({"1:0"}) + "<VariableStubs><StubData Index=\"0\"><Link Node=\"3\"/>"
                                                          "</StubData></VariableStubs>") +
         node("SeqVar_Int", "3", "V") + "</Event>");
    std::vector<SequenceObject*> list;
    get<Counter>("A")->GetLinkedObjects(list);
    // A is not in the list at the start, so the cycle back from B adds it. V follows the linked
    // ops and appears once although both nodes read it.
    EXPECT_EQ((std::vector<SequenceObject*>{find("B"), find("A"), find("V")}), list);
}

TEST_F(GraphRuntime, ACopiedNodeSharesItsLinkTargets)
{
    load("<Event>" + node("SequenceEvent", "0", "E", out({"1:0"})) + node("SeqTest_Counter", "1", "A", in(1)) +
         "</Event>");
    // The copy keeps the owner graph and the pointers to the linked nodes, so firing it runs the A
    // of the loaded graph.
    SequenceEvent copy(*get<SequenceEvent>("E"));
    EXPECT_EQ(&graph, copy.mOwnerSequence);
    ASSERT_EQ(1u, copy.mOutputStubs.size());
    EXPECT_EQ(find("A"), copy.mOutputStubs[0].Links[0].mLinkedOp);
    copy.OnReceive();
    tick(2);
    EXPECT_EQ(1, get<Counter>("A")->updates);
}

TEST_F(GraphRuntime, ImpulseOutputStubChecksTheIndex)
{
    SequenceOp op;
    op.mOutputStubs.resize(2);
    EXPECT_TRUE(op.ImpulseOutputStub(1, true));
    // With two stubs, index 1 is the last valid one; index 2 is refused with false.
    EXPECT_FALSE(op.ImpulseOutputStub(2, true));
    EXPECT_TRUE(op.mOutputStubs[1].bImpulsed);
    op.mInputStubs.resize(1);
    op.mInputStubs[0].bImpulsed = true;
    op.ResetAllStubs();
    EXPECT_FALSE(op.mOutputStubs[1].bImpulsed);
    EXPECT_FALSE(op.mInputStubs[0].bImpulsed);
}

} // namespace

// The macro stands outside the anonymous namespace and names the classes in full. The quoted name
// is what a node's Type attribute must match, and the last argument names the base class.
RFLX_AUTO_REGISTER(SeqTest_Counter, seqtest::Counter, SequenceAction, "SeqTest_Counter", "SequenceAction")
RFLX_AUTO_REGISTER(SeqTest_LoggingEvent, seqtest::LoggingEvent, SequenceEvent, "SeqTest_LoggingEvent",
                   "SequenceEvent")
RFLX_AUTO_REGISTER(SeqTest_NotANode, seqtest::NotANode, rflx::RflxObject, "SeqTest_NotANode", "RflxObject")
