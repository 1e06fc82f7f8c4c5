// The animation controls on a running stage: the animation control's named
// range, once or looping, and the modulator that lays its carrier's motion
// over a sibling by its own opacity, never over one that is gone.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "IStage/ISAnimation.h"
#include "IStage/ISAnimationModulator.h"
#include "IStage/ISObjectCast.h"
#include "RunningStageTestSupport.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XuiPropVal.h"
#include "xui/Core/XuiProperty.h"
#include "xui/Core/XuiTimeline.h"

namespace {

using IStage::ISAnimation;
using IStage::ISAnimationModulator;

// "Sky" loops "Drift" (a plain end label) and plays "Once" once; "Hop"
// moves, scales and turns its carrier; "Fade" only fades it.
const char kSkin[] = R"(<?xml version="1.0"?>
<XuiCanvas>
  <XuiVisual><Properties><Id>XuiButton</Id><Width>40</Width><Height>20</Height></Properties></XuiVisual>
  <XuiVisual>
    <Properties><Id>Sky</Id><Width>40</Width><Height>40</Height></Properties>
    <XuiElement><Properties><Id>Cloud</Id><Width>10</Width><Height>10</Height></Properties></XuiElement>
    <Timelines>
      <NamedFrames>
        <NamedFrame><Name>Drift</Name><Time>0</Time></NamedFrame>
        <NamedFrame><Name>EndDrift</Name><Time>30</Time></NamedFrame>
        <NamedFrame><Name>Once</Name><Time>40</Time></NamedFrame>
        <NamedFrame><Name>EndOnce</Name><Time>43</Time><Command>stop</Command></NamedFrame>
      </NamedFrames>
      <Timeline>
        <Id>Cloud</Id>
        <TimelineProp>Position</TimelineProp>
        <KeyFrame><Time>0</Time><Prop>0,0,0</Prop></KeyFrame>
        <KeyFrame><Time>43</Time><Prop>43,0,0</Prop></KeyFrame>
      </Timeline>
    </Timelines>
  </XuiVisual>
  <XuiVisual>
    <Properties><Id>Hop</Id><Width>10</Width><Height>10</Height></Properties>
    <XuiElement><Properties><Id>Carrier</Id><Width>10</Width><Height>10</Height></Properties></XuiElement>
    <Timelines>
      <NamedFrames>
        <NamedFrame><Name>Normal</Name><Time>0</Time></NamedFrame>
        <NamedFrame><Name>EndNormal</Name><Time>600</Time></NamedFrame>
      </NamedFrames>
      <Timeline>
        <Id>Carrier</Id>
        <TimelineProp>Position</TimelineProp>
        <TimelineProp>Scale</TimelineProp>
        <TimelineProp>Rotation</TimelineProp>
        <KeyFrame><Time>0</Time><Prop>0,-10,0</Prop><Prop>2,2,1</Prop><Prop>0,0,0.5,0.8660254</Prop></KeyFrame>
        <KeyFrame><Time>600</Time><Prop>0,-10,0</Prop><Prop>2,2,1</Prop><Prop>0,0,0.5,0.8660254</Prop></KeyFrame>
      </Timeline>
    </Timelines>
  </XuiVisual>
  <XuiVisual>
    <Properties><Id>Fade</Id><Width>10</Width><Height>10</Height></Properties>
    <XuiElement><Properties><Id>Carrier</Id><Width>10</Width><Height>10</Height></Properties></XuiElement>
    <Timelines>
      <NamedFrames>
        <NamedFrame><Name>Normal</Name><Time>0</Time></NamedFrame>
        <NamedFrame><Name>EndNormal</Name><Time>600</Time></NamedFrame>
      </NamedFrames>
      <Timeline>
        <Id>Carrier</Id>
        <TimelineProp>Opacity</TimelineProp>
        <KeyFrame><Time>0</Time><Prop>0.5</Prop></KeyFrame>
        <KeyFrame><Time>600</Time><Prop>0.5</Prop></KeyFrame>
      </Timeline>
    </Timelines>
  </XuiVisual>
</XuiCanvas>
)";

// The modulators stand before the siblings they name. Full and Off share the visual Hop and differ
// in their opacity and target. Lost names an id that no element of the scene has until a test adds
// one.
const char kScene[] = R"(<?xml version="1.0"?>
<XuiCanvas>
  <XuiScene>
    <Properties><Id>Page</Id><Width>480</Width><Height>272</Height></Properties>
    <ISAnimation>
      <Properties><Id>Sky</Id><Width>40</Width><Height>40</Height><Visual>Sky</Visual>
        <AnimationName>Drift</AnimationName></Properties>
    </ISAnimation>
    <ISAnimationModulator>
      <Properties><Id>Full</Id><Width>10</Width><Height>10</Height><Visual>Hop</Visual>
        <TargetName>Ball</TargetName></Properties>
    </ISAnimationModulator>
    <ISAnimationModulator>
      <Properties><Id>Off</Id><Width>10</Width><Height>10</Height><Opacity>0</Opacity><Visual>Hop</Visual>
        <TargetName>Box</TargetName></Properties>
    </ISAnimationModulator>
    <ISAnimationModulator>
      <Properties><Id>Faded</Id><Width>10</Width><Height>10</Height><Visual>Fade</Visual>
        <TargetName>Stone</TargetName></Properties>
    </ISAnimationModulator>
    <ISAnimationModulator>
      <Properties><Id>Lost</Id><Width>10</Width><Height>10</Height><Visual>Hop</Visual>
        <TargetName>Nobody</TargetName></Properties>
    </ISAnimationModulator>
    <XuiElement><Properties><Id>Ball</Id><Width>20</Width><Height>20</Height></Properties></XuiElement>
    <XuiElement><Properties><Id>Box</Id><Width>20</Width><Height>20</Height></Properties></XuiElement>
    <XuiElement><Properties><Id>Stone</Id><Width>20</Width><Height>20</Height></Properties></XuiElement>
  </XuiScene>
</XuiCanvas>
)";

// SetUp shows the scene and runs one frame before the test body, so a test may read targets and
// modifiers at once. Later changes need a further Frame() before their effect on a target can be
// read.
class AnimationControls : public stagetest::ISCoreStage {
protected:
    const char* Group() const override { return "AnimationControls"; }
    void PrepareFolder() override
    {
        // The path is relative, so the current folder must already be the stage's own. A failed
        // open is not reported here.
        std::ofstream("Data/UI/Skin.xui") << kSkin;
        std::ofstream("Data/UI/Anim.xui") << kScene;
    }

    void SetUp() override
    {
        // The base brings the stage up and must come first, since Show() needs it running.
        ISCoreStage::SetUp();
        mScene = Show(IStage::NavID_Book, "Anim.xui");
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs with a null
        // scene.
        ASSERT_NE(mScene, nullptr);
        // The carriers are first laid over their targets here; the opacity test reads Ball's
        // modifier without running a frame of its own first.
        Frame();
    }

    static void Frame()
    {
        // Each call passes the same step, so the tests count time in calls of Frame(). Running
        // comes before rendering, as both belong to one frame.
        ISCore_RunFrame(50);
        ISCore_Render();
    }

    _XUIOBJ* Child(const char* id) const
    {
        _XUIOBJ* child = Xui::XuiFindChild(mScene, id, nullptr);
        // A missing id gives null. Calls that hand the result straight to Modifier() or SetText()
        // therefore rely on the id being in the scene.
        return child ? XuiGetOuter(child) : nullptr;
    }

    static XUITimeline* VisualTimeline(_XUIOBJ* control)
    {
        XUITimeline* timeline = nullptr;
        // The named frames are declared inside the skin's visual, so the timeline is asked of the
        // control's visual and not of the control itself. The result code is dropped; the pointer
        // starts as null, and the caller checks it.
        XuiElementGetTimeline(Xui::XuiControlFromHandle(control)->m_hVisual, &timeline);
        return timeline;
    }

    static void SetText(_XUIOBJ* obj, const char* name, const char* text)
    {
        uint32_t id = 0;
        // A failed ASSERT leaves only this helper, and the test goes on after the call. It stands
        // before the value is constructed, so the early return has nothing to destruct.
        ASSERT_EQ(XUI_S_OK, XuiObjectGetPropertyId(obj, name, &id));
        XUIElementPropVal value;
        XUIElementPropVal_Construct(&value);
        XUIElementPropVal_SetString(&value, text);
        XuiObjectSetProperty(obj, id, 0, &value);
        XUIElementPropVal_Destruct(&value);
    }

    // A new element of that id at the end of the scene.
    _XUIOBJ* AddElement(const char* id)
    {
        _XUIOBJ* element = nullptr;
        if (XUI_FAILED(XuiCreateObject("XuiElement", &element)) || !element)
            return nullptr;
        // The id is set before the element joins the scene, so it never stands there without its
        // name.
        Xui::XuiElementFromHandle(element)->m_Id = id;
        XuiElementAddChild(mScene, element);
        return element;
    }

    // Null means that the element has no local modifier, which the tests read as nothing having
    // been laid over it. The object itself must not be null.
    static Xui::XuiElementLocalModifier* Modifier(_XUIOBJ* obj) { return Xui::XuiElementFromHandle(obj)->m_pLocalModifier; }

    _XUIOBJ* mScene = nullptr;
};

TEST_F(AnimationControls, TheSameNameWhileLoopingGoesOnAndAfterTheEndStartsAgain)
{
    _XUIOBJ* sky = Child("Sky");
    ASSERT_NE(sky, nullptr);
    ISAnimation* animation = IStage::ISObjectCast<ISAnimation>(sky);
    ASSERT_NE(animation, nullptr);
    // The end label of Drift carries no stop command, and the control takes that as a loop.
    EXPECT_EQ(animation->m_bLoop, 1);
    XUITimeline* timeline = VisualTimeline(sky);
    ASSERT_NE(timeline, nullptr);
    // Round the 30-frame loop and on.
    for (int f = 0; f < 12; ++f)
        Frame();
    EXPECT_EQ(animation->m_bPlaying, 1);
    EXPECT_FALSE(XUITimeline_IsStopped(timeline));
    // No frame runs between saving the time and comparing it, so the two must be equal. A restart
    // would have put the timeline back at Drift's first frame, 0.
    const int32_t time = timeline->nTime;
    SetText(sky, "AnimationName", "Drift");
    EXPECT_EQ(timeline->nTime, time);

    // Once, to its stop; the same name then plays it again.
    SetText(sky, "AnimationName", "Once");
    // Six frames are enough to go from Once at 40 to the stop at 43.
    for (int f = 0; f < 6; ++f)
        Frame();
    EXPECT_EQ(animation->m_bPlaying, 0);
    EXPECT_TRUE(XUITimeline_IsStopped(timeline));
    SetText(sky, "AnimationName", "Once");
    EXPECT_FALSE(XUITimeline_IsStopped(timeline));
    // 40 is the time of the label Once, so the replay starts from the label and not from the stop
    // at 43.
    EXPECT_EQ(timeline->ctl.nStartFrame, 40);
    // Neither control takes the focus.
    int32_t wants = 1;
    // The value starts as 1, so a 0 afterwards shows that the control answered the message.
    XuiSendMessageData(sky, XM_WANT_FOCUS, &wants, sizeof(wants));
    EXPECT_EQ(wants, 0);
}

TEST_F(AnimationControls, TheCarrierIsLaidOverTheTargetByTheModulatorsOpacity)
{
    // Opacity 1: the carrier's values as they are.
    Xui::XuiElementLocalModifier* ball = Modifier(Child("Ball"));
    ASSERT_NE(ball, nullptr);
    // Hop's two key frames hold equal values, so these numbers do not depend on how far its
    // timeline has run.
    EXPECT_FLOAT_EQ(ball->ty, -10.0f);
    EXPECT_FLOAT_EQ(ball->sx, 2.0f);
    // A z of 0.5 with a w of 0.8660254 is a turn of 60 degrees: the sine and cosine of half the
    // angle, 30.
    EXPECT_NEAR(ball->qz, 0.5f, 1e-4f);
    EXPECT_NEAR(ball->qw, 0.8660254f, 1e-4f);
    // Opacity 0: no move, no turn, and no size at all.
    Xui::XuiElementLocalModifier* box = Modifier(Child("Box"));
    ASSERT_NE(box, nullptr);
    EXPECT_FLOAT_EQ(box->ty, 0.0f);
    // The scale goes to 0 with the opacity, not to the neutral 1, so the target vanishes.
    EXPECT_FLOAT_EQ(box->sx, 0.0f);
    EXPECT_FLOAT_EQ(box->sy, 0.0f);
    EXPECT_NEAR(box->qw, 1.0f, 1e-6f);
    // A carrier that only fades changes nothing.
    EXPECT_EQ(Modifier(Child("Stone")), nullptr);
    // Half way: half the angle.
    XuiElementSetOpacity(Child("Full"), 0.5f);
    Frame();
    // Half of 60 degrees is 30, and the sine of 15 is 0.258819. The pointer was taken before this
    // frame, so the check also relies on the modifier being updated in place.
    EXPECT_NEAR(ball->qz, 0.258819f, 1e-4f);
    // The move is scaled directly: -10 times 0.5.
    EXPECT_FLOAT_EQ(ball->ty, -5.0f);
}

TEST_F(AnimationControls, ATargetIsLookedUpByNameOnlyWhenTheNameChangesAndNeverFollowedOnceGone)
{
    ISAnimationModulator* lost = IStage::ISObjectCast<ISAnimationModulator>(Child("Lost"));
    ASSERT_NE(lost, nullptr);
    EXPECT_EQ(lost->m_hTarget, nullptr);
    // A sibling of that name made later is not found by the same name...
    _XUIOBJ* nobody = AddElement("Nobody");
    ASSERT_NE(nobody, nullptr);
    SetText(Child("Lost"), "TargetName", "Nobody");
    Frame();
    EXPECT_EQ(Modifier(nobody), nullptr);
    // ...but by a new name.
    SetText(Child("Lost"), "TargetName", "");
    // Emptying the name first makes this a change, and only a change starts a new lookup.
    SetText(Child("Lost"), "TargetName", "Nobody");
    Frame();
    EXPECT_NE(Modifier(nobody), nullptr);

    // The ball goes before the modulator: it is dropped, not followed.
    ISAnimationModulator* full = IStage::ISObjectCast<ISAnimationModulator>(Child("Full"));
    ASSERT_NE(full, nullptr);
    // The modulator must hold a target first, or the null check after the destruction would prove
    // nothing.
    ASSERT_NE(full->m_hTarget, nullptr);
    XuiDestroyObject(Child("Ball"));
    Frame();
    EXPECT_EQ(full->m_hTarget, nullptr);
    // A new ball is found again when the resources are made again.
    _XUIOBJ* ball = AddElement("Ball");
    ASSERT_NE(ball, nullptr);
    // The target name is still Ball, so setting it again would find nothing; this message repeats
    // the lookup without a change of name.
    XuiSendMessageData(Child("Full"), XM_INIT_RESOURCES, nullptr, 0);
    Frame();
    EXPECT_NE(Modifier(ball), nullptr);
}

}  // namespace
