// The transition layer's queue on a running stage: actions run one after
// the other behind a visual of the second skin, each started in the frame
// after the one before it went; a work that cannot wait for a visual runs at
// once; a queue dropped with its scene runs no work; an action that never
// started leaves the input hold of others alone.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "BaseFramework/AppGameManager.h"
#include "GEBase/Rflx.h"
#include "GEBase/RflxBind.h"
#include "IStage/ISObjectCast.h"
#include "IStage/ISScene.h"
#include "IStage/ISVisualTransAction.h"
#include "IStage/ISVisualTransActionScene.h"
#include "RunningStageTestSupport.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiVisualClass.h"
#include "xui/Core/XuiMessage.h"

namespace {

// What the probes did, with the frame it happened in.
std::vector<std::string>& Log()
{
    static std::vector<std::string> lines;
    return lines;
}
int g_Frame = 0;
int g_LiveProbes = 0;
bool g_ProbesDone = true;

void Note(const std::string& what) { Log().push_back(std::to_string(g_Frame) + " " + what); }

class ProbeAction : public rflx::RttiBind<ProbeAction, IStage::VisualTransAction> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(ProbeAction)
    ProbeAction() : mId(++sNext) { ++g_LiveProbes; }
    ~ProbeAction() override
    {
        --g_LiveProbes;
        Note("destroy " + std::to_string(mId));
    }
    void Start() override { Note("start " + std::to_string(mId)); }
    void DoAction() override { Note("do " + std::to_string(mId)); }
    int IsDone() override
    {
        Note("done? " + std::to_string(mId));
        return g_ProbesDone ? 1 : 0;
    }
    int mId;
    static int sNext;
};
int ProbeAction::sNext = 0;

// A reflected class that is no transition action.
class NotAnAction : public rflx::RttiBind<NotAnAction, rflx::RflxObject> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(NotAnAction)
    virtual ~NotAnAction() { ++sDestroyed; }
    static int sDestroyed;
};
int NotAnAction::sDestroyed = 0;

// "GameTime": "Intro" and "Outro" of three frames each.
const char kSkin2[] = R"(<?xml version="1.0"?>
<XuiCanvas>
  <XuiVisual>
    <Properties><Id>GameTime</Id><Width>480</Width><Height>272</Height></Properties>
    <XuiElement><Properties><Id>Cover</Id><Width>480</Width><Height>272</Height></Properties></XuiElement>
    <Timelines>
      <NamedFrames>
        <NamedFrame><Name>Intro</Name><Time>0</Time></NamedFrame>
        <NamedFrame><Name>EndIntro</Name><Time>3</Time><Command>stop</Command></NamedFrame>
        <NamedFrame><Name>Outro</Name><Time>5</Time></NamedFrame>
        <NamedFrame><Name>EndOutro</Name><Time>8</Time><Command>stop</Command></NamedFrame>
      </NamedFrames>
      <Timeline>
        <Id>Cover</Id>
        <TimelineProp>Opacity</TimelineProp>
        <KeyFrame><Time>0</Time><Prop>0</Prop></KeyFrame>
        <KeyFrame><Time>3</Time><Prop>1</Prop></KeyFrame>
        <KeyFrame><Time>5</Time><Prop>1</Prop></KeyFrame>
        <KeyFrame><Time>8</Time><Prop>0</Prop></KeyFrame>
      </Timeline>
    </Timelines>
  </XuiVisual>
</XuiCanvas>
)";

class TransitionQueue : public stagetest::ISCoreStage {
protected:
    const char* Group() const override { return "TransitionQueue"; }
    void PrepareFolder() override { std::ofstream("Data/UI/Skin2.xui") << kSkin2; }
    std::string BookSection() const override
    {
        return "<g nodeType=\"nodeProperty\">" + stagetest::Prop("HUDSkin_2", "Data/UI/Skin2.xui") + "</g>";
    }

    void SetUp() override
    {
        ASSERT_EQ(rflx::ec_ok, rflx::initialize());
        ISCoreStage::SetUp();
        Log().clear();
        g_Frame = 0;
        ProbeAction::sNext = 0;
        g_ProbesDone = true;
        mScene = IStage::ISObjectCast<IStage::ISVisualTransActionScene>(ISCore_CurrentScene(IStage::NavID_TransAction));
        ASSERT_NE(mScene, nullptr);
    }

    static void Frame()
    {
        ++g_Frame;
        ISCore_RunFrame(50);
    }

    // Runs frames until the queue is empty; false after 100.
    bool RunUntilIdle()
    {
        for (int f = 0; f < 100 && !mScene->IsIdle(); ++f)
            Frame();
        return mScene->IsIdle();
    }

    // The frame of the first line that starts with what, -1 when none.
    static int FrameOf(const std::string& what)
    {
        for (const std::string& line : Log()) {
            const size_t space = line.find(' ');
            if (line.compare(space + 1, std::string::npos, what) == 0)
                return std::stoi(line.substr(0, space));
        }
        return -1;
    }

    static std::string Joined()
    {
        std::string all;
        for (const std::string& line : Log())
            all += line + "\n";
        return all;
    }

    IStage::ISVisualTransActionScene* mScene = nullptr;
};

TEST_F(TransitionQueue, ActionsRunOneAfterTheOtherBehindTheirVisual)
{
    ASSERT_NE(mScene->PostAction("ProbeAction", "GameTime", "Intro", nullptr), nullptr);
    ASSERT_NE(mScene->PostAction("ProbeAction", "GameTime", "Outro", ""), nullptr);
    ASSERT_EQ(mScene->Actions().size(), 2u);
    EXPECT_EQ(mScene->Actions()[0].prefix, "");
    Frame();
    // The head started and plays; its work waits for the animation's end.
    EXPECT_EQ(FrameOf("start 1"), 1) << Joined();
    EXPECT_EQ(FrameOf("do 1"), -1) << Joined();
    _XUIOBJ* player = mScene->GetAnimationPlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(XuiElementIsShown(player));
    XUIMessageGetSetVisualPrefix prefix = {nullptr};
    XuiSendMessageData(XuiGetOuter(mScene->m_hObj), XM_GET_VISUAL_PREFIX, &prefix, sizeof(prefix));
    ASSERT_NE(prefix.szPrefix, nullptr);
    EXPECT_STREQ(prefix.szPrefix, "skin2");

    ASSERT_TRUE(RunUntilIdle()) << Joined();
    const int done1 = FrameOf("do 1");
    EXPECT_GT(done1, 1) << Joined();
    EXPECT_LE(FrameOf("done? 1"), FrameOf("destroy 1")) << Joined();
    // The second starts only in the frame after the first was destroyed.
    EXPECT_EQ(FrameOf("start 2"), FrameOf("destroy 1") + 1) << Joined();
    EXPECT_GT(FrameOf("do 2"), FrameOf("start 2")) << Joined();
    EXPECT_EQ(g_LiveProbes, 0);

    // An action that is not done yet holds the queue.
    g_ProbesDone = false;
    Log().clear();
    mScene->PostAction("ProbeAction", "GameTime", "Intro", nullptr);
    for (int f = 0; f < 10; ++f)
        Frame();
    EXPECT_FALSE(mScene->IsIdle());
    EXPECT_NE(FrameOf("do 3"), -1) << Joined();
    g_ProbesDone = true;
    ASSERT_TRUE(RunUntilIdle());
}

TEST_F(TransitionQueue, BadClassesQueueNothingAndAMissingVisualRunsTheWorkAtOnce)
{
    const int before = NotAnAction::sDestroyed;
    for (const char* name : {"NoSuchAction", "NotAnAction", "IStage_VisualTransAction"})
        EXPECT_EQ(mScene->PostAction(name, "GameTime", "Intro", nullptr), nullptr) << name;
    EXPECT_TRUE(mScene->IsIdle());
    // The object of the wrong class does not stay behind.
    EXPECT_EQ(NotAnAction::sDestroyed, before + 1);

    ASSERT_NE(mScene->PostAction("ProbeAction", "NoSuchVisual", "Intro", nullptr), nullptr);
    Frame();
    EXPECT_EQ(FrameOf("start 1"), 1) << Joined();
    EXPECT_EQ(FrameOf("do 1"), 1) << Joined();
    EXPECT_EQ(FrameOf("destroy 1"), 1) << Joined();
    EXPECT_TRUE(mScene->IsIdle());
}

TEST_F(TransitionQueue, AnEndBeforeTheStartRunsTheWorkAndTheStartFinishesIt)
{
    ASSERT_NE(mScene->PostAction("ProbeAction", "GameTime", "Intro", nullptr), nullptr);
    ISTimelineStateChanged ended = {mScene->GetAnimationPlayer(), 1};
    XuiBubbleNotify(mScene->GetAnimationPlayer(), XN_TIMELINE_STATE_CHANGED, mScene->GetAnimationPlayer(),
                    sizeof(ended), &ended);
    EXPECT_EQ(FrameOf("do 1"), 0) << Joined();
    // A second end does not run the work again.
    XuiBubbleNotify(mScene->GetAnimationPlayer(), XN_TIMELINE_STATE_CHANGED, mScene->GetAnimationPlayer(),
                    sizeof(ended), &ended);
    Frame();
    EXPECT_EQ(FrameOf("start 1"), 1) << Joined();
    EXPECT_EQ(FrameOf("done? 1"), 1) << Joined();
    EXPECT_EQ(FrameOf("destroy 1"), 1) << Joined();
    ASSERT_EQ(Log().size(), 4u) << Joined();
}

TEST_F(TransitionQueue, AQueueDroppedWithItsSceneRunsNoWorkAndHoldsNoInput)
{
    AppGameManager& manager = Singleton<AppGameManager, Tag_Singleton_Manual>::instance();
    // Someone else holds the input meanwhile.
    manager.RaiseAnyInput();
    const int32_t held = manager.GetAnyInputCounter();

    _XUIOBJ* other = nullptr;
    ASSERT_EQ(XUI_S_OK, XuiCreateObject("ISVisualTransActionScene", &other));
    other = XuiGetOuter(other);
    XuiSendMessageData(other, XM_INIT, nullptr, 0);
    auto* scene = IStage::ISObjectCast<IStage::ISVisualTransActionScene>(other);
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene->PostAction("ISMiniGameOutroAction", "GameTime", "Outro", nullptr), nullptr);
    ASSERT_NE(scene->PostAction("ProbeAction", "GameTime", "Intro", nullptr), nullptr);
    XuiDestroyObject(other);
    EXPECT_EQ(FrameOf("do 1"), -1) << Joined();
    EXPECT_EQ(g_LiveProbes, 0);
    EXPECT_EQ(manager.GetAnyInputCounter(), held);

    // The outro holds the input while it runs and lets go at its end.
    ASSERT_NE(mScene->PostAction("ISMiniGameOutroAction", "GameTime", "Outro", nullptr), nullptr);
    Frame();
    EXPECT_EQ(manager.GetAnyInputCounter(), held + 1);
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(manager.GetAnyInputCounter(), held);
    manager.LowerAnyInput();
}

}  // namespace

RFLX_AUTO_REGISTER(TransitionProbeAction, ProbeAction, IStage::VisualTransAction, "ProbeAction",
                   "IStage_VisualTransAction")
RFLX_AUTO_REGISTER(TransitionNotAnAction, NotAnAction, rflx::RflxObject, "NotAnAction", "RflxObject")
