// The animation action nodes against targets in a running stage's book
// layer: a target of an unsupported class, a scene whose timeline refuses
// the frame, and an id shared by the scene and one of its children.
#include "Sequence/Action/SeqAct_PlayAnimation.h"

#include "IStage/ISSceneInitData.h"
#include "IStage/RunningStageTestSupport.h"

#include "SequenceTestNodes.h"

#include "xui/Core/XuiObject.h"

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
        ISSceneInitData data;
        ISSceneInitDataInit(&data, "Data/UI/", "Page.xui", nullptr, nullptr, 0, -1, -1);
        ASSERT_EQ(0, ISCore_NavigateNewPage(IStage::NavID_Book, &data));
        _XUIOBJ* scene = ISCore_CurrentScene(IStage::NavID_Book);
        ASSERT_NE(nullptr, scene);
        ASSERT_STREQ("Page", Xui::XuiObjectId(scene));
    }

    void TearDown() override
    {
        graph.EndPlay();
        graph.UnpackgeEvents();
        stagetest::ISCoreStage::TearDown();
    }

    // E fires P's input 0; P's output 0 reaches the counter A. Fires E and
    // runs three ticks; the number of A's updates, what was traced in out.
    int run(const char* type, const std::string& props, std::string& out)
    {
        testing::internal::CaptureStdout();
        TiXmlDocument document;
        document.Parse(("<Event>" + seqtest::node("SequenceEvent", "0", "E", seqtest::out({"1:0"})) + "<Node Type=\"" +
                        type + "\" ID=\"1\"><Properties><Property Name=\"Name\" Value=\"P\"/>" + props +
                        "</Properties>" + seqtest::in(2) + seqtest::out({"2:0"}) + "</Node>" +
                        seqtest::node("SeqTest_Counter", "2", "A") + "</Event>")
                           .c_str());
        graph.PackageEvents(document.RootElement());
        graph.Reset();
        SequenceEvent* e = nullptr;
        seqtest::Counter* a = nullptr;
        for (SequenceObject* object : graph.mSeqObjectList) {
            if (object && object->Name == "E")
                e = dynamic_cast<SequenceEvent*>(object);
            if (object && object->Name == "A")
                a = dynamic_cast<seqtest::Counter*>(object);
        }
        EXPECT_TRUE(e && a);
        if (!e || !a) {
            out = testing::internal::GetCapturedStdout();
            return -1;
        }
        e->OnReceive();
        for (int t = 0; t < 3; ++t)
            graph.TickSequence(1000.0f / 60.0f);
        out = testing::internal::GetCapturedStdout();
        return a->updates;
    }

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
