// The animation action nodes against targets in a running stage's book
// layer: a target of an unsupported class, a scene whose timeline refuses
// the frame, and an id shared by the scene and one of its children.
#include "Sequence/Action/SeqAct_PlayAnimation.h"

#include "IStage/ISSceneInitData.h"
#include "IStage/RunningStageTestSupport.h"

#include "SequenceTestNodes.h"

#include "GEBase/LiveObjects.h"
#include "IStage/ISAnim.h"
#include "IStage/ISCore.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Class/XuiVisualClass.h"
#include "xui/Core/XuiAlloc.h"
#include "xui/Core/XuiObject.h"
#include "xui/Core/XuiTimeline.h"

#include <algorithm>
#include <iterator>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

const char kPageScene[] = R"(<?xml version="1.0"?>
<XuiCanvas>
  <XuiScene>
    <Properties><Id>Page</Id><ClassOverride>ISScene</ClassOverride><Width>480</Width><Height>272</Height></Properties>
    <XuiButton><Properties><Id>Plain</Id><Width>40</Width><Height>20</Height></Properties></XuiButton>
    <XuiGroup>
      <Properties><Id>Page</Id><Width>40</Width><Height>20</Height></Properties>
    </XuiGroup>
  </XuiScene>
</XuiCanvas>
)";

class AnimationNodeStage : public stagetest::ISCoreStage, private seqtest::ReflectionReady {
protected:
    const char* Group() const override { return "SequenceAnimationStage"; }
    void PrepareFolder() override { std::ofstream("Data/UI/Page.xui") << kPageScene; }

    void SetUp() override
    {
        stagetest::ISCoreStage::SetUp();
        _XUIOBJ* scene = Show(IStage::NavID_Book, "Page.xui");
        ASSERT_NE(nullptr, scene);
        ASSERT_STREQ("Page", Xui::XuiObjectId(scene));
    }

    void TearDown() override
    {
        graph.EndPlay();
        graph.UnpackgeEvents();
        stagetest::ISCoreStage::TearDown();
    }

    // E and F fire P's inputs 0 and 1; P's output 0 reaches the counter A.
    void load(const char* type, const std::string& props)
    {
        TiXmlDocument document;
        document.Parse(("<Event>" + seqtest::node("SequenceEvent", "0", "E", seqtest::out({"1:0"})) +
                        seqtest::node("SequenceEvent", "3", "F", seqtest::out({"1:1"})) + "<Node Type=\"" + type +
                        "\" ID=\"1\"><Properties><Property Name=\"Name\" Value=\"P\"/>" + props + "</Properties>" +
                        seqtest::in(2) + seqtest::out({"2:0"}) + "</Node>" +
                        seqtest::node("SeqTest_Counter", "2", "A") + "</Event>")
                           .c_str());
        graph.PackageEvents(document.RootElement());
        graph.Reset();
        e = dynamic_cast<SequenceEvent*>(find("E"));
        f = dynamic_cast<SequenceEvent*>(find("F"));
        a = dynamic_cast<seqtest::Counter*>(find("A"));
        p = dynamic_cast<SeqAct_PlayAnimation*>(find("P"));
        ASSERT_TRUE(e && f && a && p);
    }

    SequenceObject* find(const char* name)
    {
        for (SequenceObject* object : graph.mSeqObjectList)
            if (object && object->Name == name)
                return object;
        return nullptr;
    }

    void tick(int count = 1)
    {
        for (int t = 0; t < count; ++t)
            graph.TickSequence(1000.0f / 60.0f);
    }

    // Loads the graph, fires E and runs three ticks; the number of A's
    // updates, what was traced in out.
    int run(const char* type, const std::string& props, std::string& out)
    {
        testing::internal::CaptureStdout();
        load(type, props);
        if (e)
            e->OnReceive();
        tick(3);
        out = testing::internal::GetCapturedStdout();
        return a ? a->updates : -1;
    }

    // A touch animation "Bird" in the page scene whose visual has the
    // ranges Normal..EndNormal and Fly..EndFly.
    _XUIOBJ* makeBird()
    {
        _XUIOBJ* bird = nullptr;
        EXPECT_EQ(XUI_S_OK, XuiCreateObject("ISTouchAnimation", &bird));
        XuiElementSetBounds(bird, 20, 20);
        Xui::XuiElementFromHandle(bird)->m_Id = "Bird";
        EXPECT_EQ(XUI_S_OK, XuiElementAddChild(ISCore_CurrentScene(IStage::NavID_Book), bird));
        _XUIOBJ* visual = nullptr;
        EXPECT_EQ(XUI_S_OK, XuiCreateObject("XuiVisual", &visual));
        Xui::XuiControlFromHandle(bird)->m_hVisual = visual;
        Xui::XuiVisualFromHandle(visual)->m_hOwner = bird;
        XuiElementSetBounds(visual, 20, 20);
        const XUINamedFrame named[] = {{"Normal", 0, 0, -1}, {"EndNormal", 5, 0, -1}, {"Fly", 10, 0, -1},
                                       {"EndFly", 20, 0, -1}};
        XUITimeline* tl = static_cast<XUITimeline*>(XuiAllocFunc(sizeof(XUITimeline)));
        XUITimeline_Construct(tl);
        tl->hOwner = Xui::XuiElementFromHandle(visual)->m_hObj;
        tl->pNamedFrames = static_cast<XUINamedFrame*>(XuiAllocFunc(sizeof(named)));
        std::copy(std::begin(named), std::end(named), tl->pNamedFrames);
        tl->nNamedFrames = 4;
        EXPECT_EQ(XUI_S_OK, XuiElementSetTimeline(visual, tl));
        tl->nAnimLength = 30;
        return bird;
    }

    SequenceEvent* e = nullptr;
    SequenceEvent* f = nullptr;
    seqtest::Counter* a = nullptr;
    SeqAct_PlayAnimation* p = nullptr;
    Sequence graph;
};

} // namespace

// Neither a touch animation nor a scene: nothing plays, one trace, and the
// node finishes instead of holding its graph for ever.
TEST_F(AnimationNodeStage, AnUnsupportedTargetEnds)
{
    for (const char* type : {"SeqAct_PlayAnimation", "SeqAct_PlayAnimationEx"}) {
        std::string traced;
        EXPECT_EQ(1, run(type,
                         "<Property Name=\"ResourcePath\" Value=\"Plain\"/>"
                         "<Property Name=\"AnimationName\" Value=\"Jump\"/><Property Name=\"LoopCount\" Value=\"3\"/>",
                         traced))
            << type;
        EXPECT_EQ(traced, "SeqAct_PlayAnimation: {Plain} is neither a touch animation nor a scene; nothing plays\n")
            << type;
        graph.EndPlay();
        graph.UnpackgeEvents();
    }
}

// The scene has no timeline: the play fails with its trace and the node
// fires at its first update.
TEST_F(AnimationNodeStage, AFailedFirstPassEnds)
{
    std::string traced;
    EXPECT_EQ(1, run("SeqAct_PlayAnimation", "<Property Name=\"AnimationName\" Value=\"Wave\"/>", traced));
    EXPECT_EQ(traced, "SeqAct_PlayAnimation::Activated: ISSpread_TimelineGoTo failed with animation {[Wave]}\n");
}

// A child with the scene's own id is the target, with the conflict traced.
TEST_F(AnimationNodeStage, ANameSharedWithTheSceneTracesTheConflict)
{
    std::string traced;
    EXPECT_EQ(1, run("SeqAct_PlayAnimation", "<Property Name=\"ResourcePath\" Value=\"Page\"/>", traced));
    EXPECT_NE(traced.find("SeqAct_PlayAnimation::CacheResourceObjects: Resource name conflict with Scene's name: "
                          "[Page]\n"),
              std::string::npos)
        << traced;
    // The child, a group, is not a scene: it plays nothing.
    EXPECT_NE(traced.find("{Page} is neither a touch animation nor a scene"), std::string::npos) << traced;
}

// Three passes one after the other, each a new play of the control; the
// output fires in the tick after the third pass is seen to have ended. Here
// a pass ends when the test stops the control.
TEST_F(AnimationNodeStage, LoopCountPlaysPassesBackToBack)
{
    _XUIOBJ* bird = makeBird();
    load("SeqAct_PlayAnimation", "<Property Name=\"ResourcePath\" Value=\"Bird\"/>"
                                 "<Property Name=\"AnimationName\" Value=\"Fly\"/>"
                                 "<Property Name=\"LoopCount\" Value=\"3\"/>");
    e->OnReceive();
    tick();   // the first pass starts with the impulse
    std::vector<int> ids;
    for (int pass = 0; pass < 3; ++pass) {
        ASSERT_EQ(1, ISAnim_IsPlaying(bird, -1)) << pass;
        ids.push_back(ISAnim_GetInstId(bird));
        tick(2);
        EXPECT_EQ(ids.back(), ISAnim_GetInstId(bird)) << "a running pass is waited for";
        ISAnim_Stop(bird, -1);
        tick();   // the end is seen; the next pass starts
    }
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_NE(ids[1], ids[2]);
    EXPECT_EQ(0, ISAnim_IsPlaying(bird, -1));
    EXPECT_EQ(0, a->updates);
    tick(2);
    EXPECT_EQ(1, a->updates);
    EXPECT_EQ(-1, p->mAnimInstance);
}

// A script closes the spread during the first of three passes: the node
// finds its control destroyed, says so once, fires its output and ends;
// nothing reads the freed control.
TEST_F(AnimationNodeStage, ClosingTheSpreadUnderAPassEndsTheNode)
{
    _XUIOBJ* bird = makeBird();
    load("SeqAct_PlayAnimation", "<Property Name=\"ResourcePath\" Value=\"Bird\"/>"
                                 "<Property Name=\"AnimationName\" Value=\"Fly\"/>"
                                 "<Property Name=\"LoopCount\" Value=\"3\"/>");
    e->OnReceive();
    tick();
    ASSERT_EQ(1, ISAnim_IsPlaying(bird, -1));
    const uint32_t generation = LiveObjects::Generation(bird);
    ASSERT_EQ(0, ISCore_CloseSpread());
    ASSERT_FALSE(LiveObjects::IsAlive(bird, generation)) << "the control is destroyed";
    testing::internal::CaptureStdout();
    tick(3);
    EXPECT_EQ("SeqAct_PlayAnimation: {Bird} was destroyed; its animation ends\n",
              testing::internal::GetCapturedStdout());
    EXPECT_EQ(1, a->updates);
    EXPECT_EQ(-1, p->mAnimInstance);
    EXPECT_FALSE(graph.IsRunning());
}

// Input 1 stops the running pass; input 0 again restarts it only when
// interruptible, keeping the passes left.
TEST_F(AnimationNodeStage, StopAndRestart)
{
    _XUIOBJ* bird = makeBird();
    for (bool interruptable : {false, true}) {
        SCOPED_TRACE(interruptable);
        load("SeqAct_PlayAnimation", std::string("<Property Name=\"ResourcePath\" Value=\"Bird\"/>"
                                                 "<Property Name=\"AnimationName\" Value=\"Fly\"/>"
                                                 "<Property Name=\"LoopCount\" Value=\"2\"/>"
                                                 "<Property Name=\"Interruptable\" Value=\"") +
                                         (interruptable ? "true" : "false") + "\"/>");
        e->OnReceive();
        tick(2);
        int first = ISAnim_GetInstId(bird);
        e->OnReceive();
        tick(2);
        EXPECT_EQ(interruptable, ISAnim_GetInstId(bird) != first);
        EXPECT_EQ(2, p->mRemainingPlays);
        f->OnReceive();
        tick();
        EXPECT_EQ(0, ISAnim_IsPlaying(bird, -1));
        EXPECT_EQ(0, p->mRemainingPlays);
        tick(2);
        EXPECT_EQ(1, a->updates);
        graph.EndPlay();
        graph.UnpackgeEvents();
    }
}

// The Ex node on a control busy with another animation plays nothing and
// counts that animation as its pass.
TEST_F(AnimationNodeStage, ExWaitsForABusyControl)
{
    _XUIOBJ* bird = makeBird();
    int busy = -1;
    ASSERT_EQ(1, ISAnim_Play(bird, "Fly", nullptr, 1, 0, &busy));
    load("SeqAct_PlayAnimationEx", "<Property Name=\"ResourcePath\" Value=\"Bird\"/>"
                                   "<Property Name=\"AnimationName\" Value=\"Fly\"/>");
    e->OnReceive();
    tick(3);
    EXPECT_EQ(busy, ISAnim_GetInstId(bird));
    EXPECT_EQ(0, a->updates);
    ISAnim_Stop(bird, -1);
    tick(3);
    EXPECT_EQ(1, a->updates);
    EXPECT_EQ(0, ISAnim_IsPlaying(bird, -1));
}

// "SuspendAtEnd": the play holds its last frame at the timeline's end
// instead of ending, so the node waits for it; the Ex node's stop input then
// stops the play and ends the node. Without it the Ex node's stop input ends
// the node but leaves the play running, which ends by itself at the
// timeline's end.
TEST_F(AnimationNodeStage, SuspendAtEndHoldsThePlayUntilTheNodeIsStopped)
{
    _XUIOBJ* bird = makeBird();
    _XUIOBJ* visual = Xui::XuiControlFromHandle(bird)->m_hVisual;
    auto timelineEnds = [&] { XuiSendMessageData(bird, XM_TIMELINE_END, &visual, sizeof(visual)); };
    for (bool suspend : {true, false}) {
        SCOPED_TRACE(suspend);
        load("SeqAct_PlayAnimationEx", std::string("<Property Name=\"ResourcePath\" Value=\"Bird\"/>"
                                                   "<Property Name=\"AnimationName\" Value=\"Fly\"/>"
                                                   "<Property Name=\"SuspendAtEnd\" Value=\"") +
                                           (suspend ? "true" : "false") + "\"/>");
        e->OnReceive();
        tick(2);
        ASSERT_EQ(1, ISAnim_IsPlaying(bird, -1));
        if (suspend) {
            timelineEnds();
            tick(3);
            EXPECT_EQ(1, ISAnim_IsPlaying(bird, -1)) << "held at its last frame";
            EXPECT_EQ(0, a->updates);
            f->OnReceive();
            tick(3);
            EXPECT_EQ(0, ISAnim_IsPlaying(bird, -1));
            EXPECT_EQ(1, a->updates);
        } else {
            f->OnReceive();
            tick(3);
            EXPECT_EQ(1, ISAnim_IsPlaying(bird, -1)) << "the stop input leaves the play running";
            EXPECT_EQ(1, a->updates);
            timelineEnds();
            EXPECT_EQ(0, ISAnim_IsPlaying(bird, -1));
        }
        graph.EndPlay();
        graph.UnpackgeEvents();
    }
}
