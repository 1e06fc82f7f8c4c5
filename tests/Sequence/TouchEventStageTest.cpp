// The touch-animation and sliding touch nodes against controls of a running
// stage's page scene, while the book engine is in a page state that has a
// scene (the activity state, which binds nothing itself).
#include "Sequence/Event/SeqEvent_TouchEvents.h"

#include "IStage/ISSceneInitData.h"
#include "IStage/ISSlidingTouchAnim.h"
#include "IStage/ISTouchAnimation.h"
#include "IStage/RunningStageTestSupport.h"
#include "IStage/ISCastTo.h"
#include "Tomora/QzEngine.h"

#include "SequenceTestNodes.h"

#include "xui/Core/XuiObject.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

// Event nodes of a sequence graph are driven here by signals of controls on a live page scene. The
// fixture writes the page markup, shows it as the book scene and steps the engine into a state
// with a current scene; only after that can a test load nodes, because they look up their controls
// by id. play() loads and starts the graph, the test emits a control's signal by hand and ticks,
// and fired() reads the counters wired to a node's two outputs. Teardown runs the other way round,
// graph first and stage last.
const char kTouchPageScene[] = R"(<?xml version="1.0"?>
<XuiCanvas>
  <XuiScene>
    <Properties><Id>Page</Id><ClassOverride>ISScene</ClassOverride><Width>480</Width><Height>272</Height></Properties>
    <XuiButton><Properties><Id>Plain</Id><Width>40</Width><Height>20</Height></Properties></XuiButton>
    <ISTouchAnimation><Properties><Id>Bird</Id><Width>40</Width><Height>40</Height></Properties></ISTouchAnimation>
    <ISSlidingTouchAnim><Properties><Id>Slider</Id><Width>40</Width><Height>40</Height></Properties></ISSlidingTouchAnim>
  </XuiScene>
</XuiCanvas>
)";

// ReflectionReady is a base class, so it is constructed before the graph member and destroyed
// after it; the reflected nodes in the graph depend on that order.
class TouchEventStage : public stagetest::ISCoreStage, private seqtest::ReflectionReady {
protected:
    const char* Group() const override { return "SequenceTouchStage"; }
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the hook returns.
    void PrepareFolder() override { std::ofstream("Data/UI/Page.xui") << kTouchPageScene; }

    void SetUp() override
    {
        stagetest::ISCoreStage::SetUp();
        ASSERT_NE(nullptr, Show(IStage::NavID_Book, "Page.xui"));
        Tomora::QzEngine& engine = Tomora::QzEngine::instance();
        // The scene check comes after both the switch and a step. If it fails, the test body is
        // skipped, but TearDown() still runs.
        engine.switchTo(Tomora::ESS_Activity);
        engine.step(0);
        ASSERT_NE(engine.curISScene(), nullptr);
    }

    void TearDown() override
    {
        // The nodes are bound to signals of controls that belong to the stage, so the graph has to
        // let go of them before the stage is taken down.
        graph.EndPlay();
        graph.UnpackgeEvents();
        // Leaving with a value for the next state navigates nowhere.
        Tomora::QzEngine& engine = Tomora::QzEngine::instance();
        engine.switchToWithData(Tomora::ESS_Dummy, 0);
        engine.step(0);
        stagetest::ISCoreStage::TearDown();
    }

    // Loads the nodes (each event X at id n with output 0 to counter "A<n>"
    // and output 1 to "B<n>") and starts the graph; what was traced.
    std::string play(const std::string& nodes)
    {
        // The capture spans loading and starting, so a message from either step is in the result;
        // a quiet start gives an empty string.
        testing::internal::CaptureStdout();
        TiXmlDocument document;
        document.Parse(("<Event>" + nodes + "</Event>").c_str());
        graph.PackageEvents(document.RootElement());
        graph.BeginPlay();
        return testing::internal::GetCapturedStdout();
    }

    int fired(const std::string& name)
    {
        // Null entries in the list are skipped. An unknown name, or one that is not a counter,
        // records a failure and gives -1, which no expected count equals.
        for (SequenceObject* object : graph.mSeqObjectList)
            if (object && object->Name == name)
                if (auto* counter = dynamic_cast<seqtest::Counter*>(object))
                    return counter->activations;
        ADD_FAILURE() << name;
        return -1;
    }

    // Two frames by default, so that the node's reaction and the counter's activation need not
    // fall within one tick.
    void tick(int count = 2)
    {
        for (int t = 0; t < count; ++t)
            graph.TickSequence(1000.0f / 60.0f);
    }

    template <class T>
    T* control(const char* id)
    {
        return IStage::ISCastTo<T>(ISCore_FindObject(id, ISCore_CurrentScene(IStage::NavID_Book), nullptr));
    }

    Sequence graph;
};

std::string eventNode(const char* type, int id, const std::string& properties)
{
    // An event takes three ids in a row, so callers number their events in steps of three: id 3
    // puts its counters at 4 and 5, named A3 and B3.
    const std::string a = std::to_string(id + 1);
    const std::string b = std::to_string(id + 2);
    return "<Node Type=\"" + std::string(type) + "\" ID=\"" + std::to_string(id) +
           "\"><Properties><Property Name=\"Name\" Value=\"N" + std::to_string(id) + "\"/>" + properties +
           "</Properties><OutStubs><StubData Index=\"0\" Name=\"Out0\"><Link Node=\"" + a +
           "\" Index=\"0\"/></StubData><StubData Index=\"1\" Name=\"Out1\"><Link Node=\"" + b +
           "\" Index=\"0\"/></StubData></OutStubs></Node>" +
           seqtest::node("SeqTest_Counter", a.c_str(), "A" + std::to_string(id), seqtest::in(1)) +
           seqtest::node("SeqTest_Counter", b.c_str(), "B" + std::to_string(id), seqtest::in(1));
}

std::string prop(const char* name, const char* value)
{
    return "<Property Name=\"" + std::string(name) + "\" Value=\"" + value + "\"/>";
}

// Plain is in the scene but is a button, and Nowhere is not there at all; both give the same
// message, in node order.
TEST_F(TouchEventStage, TnRBindsOnlyToATouchAnimation)
{
    // An empty instigator is silent; a control of another class is traced.
    EXPECT_EQ(play(eventNode("SeqEvent_TnR", 0, "") + eventNode("SeqEvent_TnR", 3, prop("Instigator", "Plain")) +
                   eventNode("SeqEvent_TnR", 6, prop("Instigator", "Nowhere"))),
              "SeqEvent_TnR::RegisterEvent failed with instigator path: Plain\n"
              "SeqEvent_TnR::RegisterEvent failed with instigator path: Nowhere\n");
    EXPECT_TRUE(control<IStage::ISTouchAnimation>("Bird")->m_SigPress.empty());
}

TEST_F(TouchEventStage, TwoTnRNodesOnOneControlBothFire)
{
    // The single expected line belongs to the second node. It is a notice, not a refusal: the emit
    // below reaches both nodes.
    EXPECT_EQ(play(eventNode("SeqEvent_TnR", 0, prop("Instigator", "Bird")) +
                   eventNode("SeqEvent_TnR", 3, prop("Instigator", "Bird"))),
              "SeqEvent_TnR::RegisterEvent multiple-registered! Bird\n");
    control<IStage::ISTouchAnimation>("Bird")->m_SigPress.emit();
    tick();
    EXPECT_EQ(fired("A0"), 1);
    EXPECT_EQ(fired("A3"), 1);
    EXPECT_EQ(fired("B0"), 0);
    // Stopped, the graph leaves the control unbound.
    graph.EndPlay();
    EXPECT_TRUE(control<IStage::ISTouchAnimation>("Bird")->m_SigPress.empty());
}

TEST_F(TouchEventStage, SlidingNodesFireTheOutputTheControlReports)
{
    // "press" in lower case is not a sub-type: that node stays a sliding one.
    play(eventNode("SeqEvent_AnimSliding", 0, prop("AnimationName", "Slider") + prop("SubType", "press")) +
         eventNode("SeqEvent_AnimSliding", 3, prop("AnimationName", "Slider") + prop("SubType", "Press")));
    IStage::ISSlidingTouchAnim* slider = control<IStage::ISSlidingTouchAnim>("Slider");
    ASSERT_NE(slider, nullptr);
    // The touch signal drives only the Press node, and its argument picks the output: 0 raises A3,
    // 1 raises B3.
    slider->m_SigTouch.emit(0);
    tick();
    slider->m_SigTouch.emit(1);
    tick();
    EXPECT_EQ(fired("A3"), 1);
    EXPECT_EQ(fired("B3"), 1);
    EXPECT_EQ(fired("A0"), 0);
    // The slide signal belongs to the other node, so B0 goes up while B3 keeps its count of 1.
    slider->m_SigSlide.emit(1);
    tick();
    EXPECT_EQ(fired("B0"), 1);
    EXPECT_EQ(fired("A0"), 0);
    EXPECT_EQ(fired("B3"), 1);
}

} // namespace
