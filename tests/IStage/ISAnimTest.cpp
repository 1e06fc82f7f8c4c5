// The stage's animation, spread timeline and element functions on stage
// objects built by class name.
#include "CameraSceneTestSupport.h"
#include "IStage/ISAnim.h"
#include "IStage/ISCore.h"
#include "IStage/ISEvent.h"
#include "IStage/ISCharacter.h"
#include "IStage/ISScene.h"
#include "IStage/ISSlidingTouchAnim.h"
#include "IStage/ISTouchAnimation.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiVisualClass.h"
#include "xui/Core/XuiAlloc.h"
#include "xui/Core/XuiTimeline.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using IStage::ISCastTo;
using stagetest::CameraSceneTest;

// Gives bare controls the timelines and visuals that the animation functions search for named
// frames.
class ISAnimTest : public CameraSceneTest {
protected:
    static int Enabled(_XUIOBJ* obj) { return Xui::XuiControlFromHandle(obj)->m_Enabled; }
    static int Shown(_XUIOBJ* obj) { return Xui::XuiElementFromHandle(obj)->m_bShowState ? 1 : 0; }

    // A timeline of the scene with the named frames, 120 frames long.
    static XUITimeline* AddTimeline(_XUIOBJ* scene, std::vector<XUINamedFrame> named)
    {
        // The allocator returns raw memory, so the timeline has to be constructed before a field
        // is set.
        XUITimeline* tl = static_cast<XUITimeline*>(XuiAllocFunc(sizeof(XUITimeline)));
        XUITimeline_Construct(tl);
        tl->hOwner = Xui::XuiElementFromHandle(scene)->m_hObj;
        tl->pNamedFrames = static_cast<XUINamedFrame*>(XuiAllocFunc(named.size() * sizeof(XUINamedFrame)));
        std::copy(named.begin(), named.end(), tl->pNamedFrames);
        tl->nNamedFrames = uint32_t(named.size());
        EXPECT_EQ(XUI_S_OK, XuiElementSetTimeline(scene, tl));
        // All named frames of these tests lie within this length; the furthest is at 60.
        tl->nAnimLength = 120;
        return tl;
    }

    // Gives the control a visual of its own size (owned by the control) whose
    // timeline has the named frames.
    static void GiveVisual(_XUIOBJ* control, std::vector<XUINamedFrame> named)
    {
        _XUIOBJ* visual = nullptr;
        // A failed assertion leaves only this helper, not the calling test; the control then stays
        // without a visual.
        ASSERT_EQ(XUI_S_OK, XuiCreateObject("XuiVisual", &visual));
        // The link is needed in both directions: the control finds its visual's timeline, and the
        // visual knows the control it belongs to.
        Xui::XuiControlFromHandle(control)->m_hVisual = visual;
        Xui::XuiVisualFromHandle(visual)->m_hOwner = control;
        const Xui::XuiElement* element = Xui::XuiElementFromHandle(control);
        // The size matters for hit tests: a visual without width and height answers "no"
        // everywhere.
        XuiElementSetBounds(visual, element->m_Width, element->m_Height);
        AddTimeline(visual, std::move(named));
    }
};

TEST_F(ISAnimTest, CommandsEnableDisableShowAndHideTheControl)
{
    _XUIOBJ* animation = Make("ISTouchAnimation", 0, 0, 20, 20);
    struct Case {
        const char* name;
        int enabled, shown;
    };
    // The rows build on one another: "[ENABLE]" leaves the control hidden by the row before. Case
    // does not matter, nor does a missing "]". The unknown "[jump]" is still taken as a command
    // and returns 1, but changes nothing.
    const Case cases[] = {
        {"[Disable]", 0, 1}, {"[hide", 0, 0}, {"[ENABLE]", 1, 0}, {"[show]", 1, 1}, {"[jump]", 1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(1, ISAnim_Play(animation, c.name, nullptr, 0, 0, nullptr)) << c.name;
        EXPECT_EQ(c.enabled, Enabled(animation)) << c.name;
        EXPECT_EQ(c.shown, Shown(animation)) << c.name;
    }
    // Commands start no animation.
    EXPECT_EQ(0, ISAnim_IsPlaying(animation, -1));

    // A plain button is no touch animation: even a command is refused, and the button stays
    // visible.
    _XUIOBJ* button = Make("XuiButton", 0, 0, 20, 20);
    EXPECT_EQ(0, ISAnim_Play(button, "[hide]", nullptr, 0, 0, nullptr));
    EXPECT_EQ(1, Shown(button));
    EXPECT_EQ(0, ISAnim_Play(animation, "", nullptr, 0, 0, nullptr));
    EXPECT_EQ(0, ISAnim_Play(animation, nullptr, nullptr, 0, 0, nullptr));
    EXPECT_EQ(0, ISAnim_Play(nullptr, "Jump", nullptr, 0, 0, nullptr));
    // Without a touch animation there is neither a name nor an id; 0 cannot be mistaken for a
    // play, as ids start at 1.
    EXPECT_EQ(nullptr, ISAnim_GetCurrentPlayingAnimationName(button));
    EXPECT_EQ(0, ISAnim_GetInstId(button));
}

TEST_F(ISAnimTest, AVisualNameBeforeTheAnimationSwitchesTheVisual)
{
    _XUIOBJ* animation = Make("ISTouchAnimation", 0, 0, 20, 20);
    // A control at rest reports "Normal" as its animation, even before it has a visual.
    EXPECT_STREQ("Normal", ISAnim_GetCurrentPlayingAnimationName(animation));
    // Starts at -1 to show that a refused play does not write an id.
    int id = -1;
    // No visual of that name is loaded: the visual is switched, nothing plays.
    EXPECT_EQ(0, ISAnim_Play(animation, "<Happy>Jump", nullptr, 0, 0, &id));
    // The name before the animation is applied even though the play itself fails.
    EXPECT_EQ("Happy", Xui::XuiControlFromHandle(animation)->m_Visual);
    EXPECT_STREQ("Normal", ISAnim_GetCurrentPlayingAnimationName(animation));
    EXPECT_EQ(-1, id);

    // Without ">" the whole name is the animation.
    GiveVisual(animation, {{"Normal", 0, 0, -1}, {"EndNormal", 5, 0, -1}, {"Jump", 10, 0, -1}, {"EndJump", 20, 0, -1}});
    EXPECT_EQ(0, ISAnim_Play(animation, "<Happy", nullptr, 0, 0, nullptr));
    EXPECT_EQ(1, ISAnim_Play(animation, "Jump", nullptr, 0, 0, &id));
    EXPECT_STREQ("Jump", ISAnim_GetCurrentPlayingAnimationName(animation));
    // The id handed to the caller is the one the control reports. Ids are at least 1, which leaves
    // -1 free to mean "whatever plays".
    EXPECT_EQ(id, ISAnim_GetInstId(animation));
    EXPECT_GE(id, 1);
    // "Normal" goes back to idle.
    EXPECT_EQ(0, ISAnim_Play(animation, "Normal", nullptr, 0, 0, nullptr));
    // The 0 returned above means that no play was started, yet the call did end "Jump".
    EXPECT_EQ(0, ISAnim_IsPlaying(animation, -1));
}

TEST_F(ISAnimTest, StopAndQueriesHonourTheInstanceId)
{
    _XUIOBJ* animation = Make("ISTouchAnimation", 0, 0, 20, 20);
    GiveVisual(animation, {{"Normal", 0, 0, -1}, {"EndNormal", 5, 0, -1}, {"Jump", 10, 0, -1}, {"EndJump", 20, 0, -1}});
    int id = -1;
    ASSERT_EQ(1, ISAnim_Play(animation, "Jump", "EndJump", 1, 1, &id));
    EXPECT_EQ(1, ISAnim_IsPlaying(animation, id));
    // An id that belongs to no play matches nothing: the query says no, the stop is refused and
    // "Jump" goes on.
    EXPECT_EQ(0, ISAnim_IsPlaying(animation, id + 7));
    EXPECT_EQ(0, ISAnim_Stop(animation, id + 7));
    EXPECT_EQ(1, ISAnim_IsPlaying(animation, -1));
    EXPECT_EQ(1, ISAnim_Stop(animation, id));
    EXPECT_EQ(0, ISAnim_IsPlaying(animation, -1));
    EXPECT_STREQ("Normal", ISAnim_GetCurrentPlayingAnimationName(animation));
    // Stopping with -1 succeeds even at rest; 0 is the answer for an object that cannot be
    // animated, such as the button below.
    EXPECT_EQ(1, ISAnim_Stop(animation, -1));
    EXPECT_EQ(0, ISAnim_Stop(Make("XuiButton", 0, 0, 5, 5), -1));
}

TEST_F(ISAnimTest, SpreadTimelinePlaysGoesToNamedFramesAndChecksIds)
{
    _XUIOBJ* scene = Make("ISScene", 0, 0, 480, 272);
    IStage::ISSceneBase* base = ISCastTo<IStage::ISSceneBase>(scene);
    ASSERT_NE(nullptr, base);
    // Without a timeline: stopped and paused, not playing, no position.
    EXPECT_EQ(-1, ISSpread_TimelineGetPosition(scene, -1));
    EXPECT_EQ(1, ISSpread_TimelineIsStopped(scene, -1));
    EXPECT_EQ(1, ISSpread_TimelineIsPaused(scene, -1));
    EXPECT_EQ(0, ISSpread_TimelineIsPlaying(scene, -1));
    EXPECT_EQ(0, ISSpread_TimelinePlay(scene, nullptr));

    // One play frame and two stop frames in ascending order: the jump to the next stop frame must
    // pick 30 and then 60.
    XUITimeline* tl = AddTimeline(scene, {XUINamedFrame{"Intro", 10, XUI_NAMEDFRAME_PLAY, -1},
                                          XUINamedFrame{"Pause1", 30, XUI_NAMEDFRAME_STOP, -1},
                                          XUINamedFrame{"Pause2", 60, XUI_NAMEDFRAME_STOP, -1}});
    int id = -1;
    // An id of -1 is accepted as "no particular play"; 0 then says that the frame is missing.
    EXPECT_EQ(0, ISSpread_TimelineGoTo("Missing", 1, scene, &id));
    EXPECT_EQ(1, ISSpread_TimelineGoTo("Intro", 1, scene, &id));
    EXPECT_GE(id, 1);
    // The scene keeps the id of its latest play, and later calls are checked against it.
    EXPECT_EQ(id, base->m_nAnimInst);
    // Started: it runs from the next UI frame on.
    EXPECT_EQ(0, ISSpread_TimelineIsStopped(scene, id));
    EXPECT_EQ(XUI_TIMELINE_START_PENDING, tl->ctl.nRunState);
    EXPECT_EQ(XuiFrameToTime(10), ISSpread_TimelineGetPosition(scene, id));

    // Another play's id is refused everywhere.
    int foreign = id + 100;
    // The id is read as well as written. One of another play gives -1, which differs from the 0
    // for a missing frame.
    EXPECT_EQ(-1, ISSpread_TimelineGoTo("Intro", 1, scene, &foreign));
    EXPECT_EQ(-1, ISSpread_TimelineGetPosition(scene, foreign));
    EXPECT_EQ(0, ISSpread_TimelineIsPlaying(scene, foreign));
    EXPECT_EQ(0, ISSpread_TimelineIsPaused(scene, foreign));
    // A play that is not the current one counts as stopped, though it is neither playing nor
    // paused. Callers waiting for their own play to stop therefore do not hang on a later one.
    EXPECT_EQ(1, ISSpread_TimelineIsStopped(scene, foreign));
    EXPECT_EQ(0, ISSpread_TimelineStop(scene, foreign));
    // The refused stop has left the real play alone.
    EXPECT_EQ(0, ISSpread_TimelineIsStopped(scene, -1));
    // No UI frame runs in this test, so the pending start is turned into a running timeline by
    // hand.
    tl->ctl.nRunState = XUI_TIMELINE_RUNNING;
    EXPECT_EQ(1, ISSpread_TimelineIsPlaying(scene, id));
    EXPECT_EQ(0, ISSpread_TimelineIsPlaying(scene, foreign));

    // The next stop frames after the current one, then none.
    EXPECT_EQ(1, ISSpread_TimelineGotoNextStopNamedFrame(scene, id));
    // From frame 10 the next stop frame is 30; the position is a time, hence the conversion.
    EXPECT_EQ(XuiFrameToTime(30), ISSpread_TimelineGetPosition(scene, -1));
    EXPECT_EQ(1, ISSpread_TimelineGotoNextStopNamedFrame(scene, id));
    EXPECT_EQ(XuiFrameToTime(60), ISSpread_TimelineGetPosition(scene, -1));
    // Nothing stops after frame 60: the call returns 0 and the timeline stays where it is.
    EXPECT_EQ(0, ISSpread_TimelineGotoNextStopNamedFrame(scene, id));
    EXPECT_EQ(XuiFrameToTime(60), tl->nTime);

    EXPECT_EQ(1, ISSpread_TimelineStop(scene, id));
    EXPECT_EQ(1, ISSpread_TimelineIsStopped(scene, id));
    // A jump without play keeps it stopped; a play takes a new id.
    EXPECT_EQ(1, ISSpread_TimelineGoTo("Intro", 0, scene, nullptr));
    EXPECT_EQ(XuiFrameToTime(10), ISSpread_TimelineGetPosition(scene, -1));
    EXPECT_EQ(1, ISSpread_TimelineIsStopped(scene, -1));
    int next = -1;
    EXPECT_EQ(1, ISSpread_TimelinePlay(scene, &next));
    // Each play gets an id of its own, so the holder of the old one can no longer steer the
    // timeline.
    EXPECT_NE(id, next);
    EXPECT_EQ(next, base->m_nAnimInst);
}

TEST_F(ISAnimTest, ElementsFindersAndCamera)
{
    // The tree is scene, group, then "Cat" and the camera. The two levels are needed to tell a
    // search among direct children from a deep one.
    _XUIOBJ* scene = Make("ISScene", 0, 0, 480, 272);
    _XUIOBJ* group = Make("XuiGroup", 0, 0, 100, 100, scene);
    _XUIOBJ* inner = Make("ISTouchAnimation", 0, 0, 10, 10, group);
    Xui::XuiElementFromHandle(inner)->m_Id = "Cat";
    _XUIOBJ* camera = MakeCamera(0, 0, 480, 272, group);

    EXPECT_EQ(nullptr, ISCore_FindObject("Cat", scene, nullptr));
    EXPECT_EQ(inner, ISCore_FindFirstOfObject("Cat", scene, nullptr));
    // With a class given, the result is the object's part of that class and not the control's own
    // handle.
    _XUIOBJ* part = ISCore_FindFirstOfObject("Cat", scene, IStage::ISTouchAnimation::s_hClass);
    EXPECT_EQ(XuiDynamicCast(inner, IStage::ISTouchAnimation::s_hClass), part);
    // Without a name the class alone decides.
    EXPECT_EQ(group, ISCore_FindObject(nullptr, scene, XuiFindClass("XuiGroup")));

    ISElement_SetPosition(inner, 3.0f, 4.0f, 5.0f);
    const XUIVector position = ISElement_GetPosition(inner);
    EXPECT_EQ(3.0f, position.x);
    EXPECT_EQ(5.0f, position.z);
    EXPECT_EQ(10.0f, ISElement_GetWidth(inner));
    EXPECT_EQ(100.0f, ISElement_GetHeight(group));

    testing::internal::CaptureStdout();
    // Without an element the readers give zeros and the setter has nothing to move; the captured
    // output must hold the trace.
    const XUIVector none = ISElement_GetPosition(nullptr);
    const float width = ISElement_GetWidth(nullptr);
    ISElement_SetPosition(nullptr, 1, 2, 3);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(0.0f, none.x);
    EXPECT_EQ(0.0f, width);
    EXPECT_NE(std::string::npos, out.find("Could not found XuiElement!")) << out;

    // The camera goes to the page scene above it.
    EXPECT_EQ(1, ISUI_SetCamera(camera));
    // The camera sits in the group, yet the scene above the group receives it.
    EXPECT_EQ(camera, ISCastTo<IStage::ISSceneBase>(scene)->m_hCamera);
    // This camera has no scene above it, so there is nowhere to set it.
    EXPECT_EQ(0, ISUI_SetCamera(Make("ISCamera", 0, 0, 5, 5)));
    EXPECT_EQ(0, ISUI_SetCamera(nullptr));

    EXPECT_EQ(0, ISElement_ExecuteCommand(inner, "GoNext"));
    // A list group answers 0 to a command it does not know, and to none at all.
    _XUIOBJ* list = Make("ISListGroup", 0, 0, 10, 10);
    EXPECT_EQ(0, ISElement_ExecuteCommand(list, "Jump"));
    EXPECT_EQ(0, ISElement_ExecuteCommand(list, nullptr));
}

TEST(ISCoreResourceId, TheIdFitsTheBufferOrIsRefused)
{
    char buffer[64];
    // The length returned leaves out the closing zero, as the comparison with the string's size
    // shows.
    const int length = ISCore_GetCurrentResourceId(buffer, sizeof buffer);
    ASSERT_GT(length, 0);
    EXPECT_EQ(size_t(length), std::string(buffer).size());
    const std::string id = buffer;
    EXPECT_NE(std::string::npos, id.find("_"));

    // Filled with 'x' so that the zero written on refusal can be seen: a short buffer ends up as
    // an empty string, not a cut-off id.
    char small[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(-1, ISCore_GetCurrentResourceId(small, sizeof small));
    EXPECT_EQ('\0', small[0]);
    EXPECT_EQ(-1, ISCore_GetCurrentResourceId(nullptr, 10));
    // Exactly enough room.
    std::vector<char> exact(id.size() + 1, 'x');
    // The id's length plus one for the closing zero is the smallest size accepted.
    EXPECT_EQ(length, ISCore_GetCurrentResourceId(exact.data(), exact.size()));
    EXPECT_EQ(id, exact.data());
}

}  // namespace

namespace {

// The ball covers 10 to 50 in both directions, and Mouse sends its messages at (20, 20), inside
// it.
class TouchAnimationTest : public ISAnimTest {
protected:
    void SetUp() override
    {
        ISAnimTest::SetUp();
        // The event queue is shared by all tests; it is cleared here and in TearDown so that no
        // event passes from one to another.
        ISEQueue_Clear();
        mScene = Make("ISScene", 0, 0, 480, 272);
        mBall = Make("ISTouchAnimation", 10, 10, 40, 40, mScene);
        GiveVisual(mBall, {{"Normal", 0, 0, -1}, {"EndNormal", 5, 0, -1}, {"Jump", 10, 0, -1}, {"EndJump", 20, 0, -1}});
        mAnimation = ISCastTo<IStage::ISTouchAnimation>(mBall);
        // A fatal failure in SetUp keeps googletest from running the test body, so the tests use
        // mAnimation without a check.
        ASSERT_NE(nullptr, mAnimation);
    }
    void TearDown() override
    {
        ISEQueue_Clear();
        ISAnimTest::TearDown();
    }

    // Event types queued since the last call, with the ball as sender.
    std::vector<int> BallEvents()
    {
        // Empties the whole queue: events from other senders are dropped as well and cannot be
        // looked at afterwards.
        std::vector<int> types;
        while (ISEvent* top = ISEQueue_GetTop()) {
            if (top->getSender() == mBall)
                types.push_back(top->getType());
            // Popped only after sender and type were read, as the event belongs to the queue.
            ISEQueue_Pop();
        }
        return types;
    }

    void Mouse(uint32_t id)
    {
        XUIMessageMouse mouse = {};
        mouse.x = 20.0f;
        mouse.y = 20.0f;
        XuiSendMessageData(mBall, id, &mouse, sizeof(mouse));
    }

    _XUIOBJ* mScene = nullptr;
    _XUIOBJ* mBall = nullptr;
    // The touch animation part of mBall, which the tests call directly.
    IStage::ISTouchAnimation* mAnimation = nullptr;
};

TEST_F(TouchAnimationTest, PressReachesThePageUnlessAnAnimationPlays)
{
    // At rest, the down queues the touch and the up queues the release.
    Mouse(XM_MOUSE_DOWN);
    Mouse(XM_MOUSE_UP);
    EXPECT_EQ((std::vector<int>{Event_AnimTouch, Event_NotifyPressRelease}), BallEvents());

    // During a play the touch is missing for both values of the flag, while the release still
    // arrives. The second round also starts "Jump" over the one still playing.
    for (int overClick : {0, 1}) {
        mAnimation->m_bEnableOverClick = overClick;
        ASSERT_EQ(1, mAnimation->PlayAnimation("Jump", "EndJump", 0, 0, nullptr));
        Mouse(XM_MOUSE_DOWN);
        Mouse(XM_MOUSE_UP);
        EXPECT_EQ(std::vector<int>{Event_NotifyPressRelease}, BallEvents()) << overClick;
    }
}

TEST_F(TouchAnimationTest, ConnectedPressSignalTakesThePress)
{
    int presses = 0;
    // With a handler connected, the signal takes the place of the touch event instead of adding to
    // it.
    mAnimation->m_SigPress.connect([&presses] { ++presses; });
    Mouse(XM_MOUSE_DOWN);
    EXPECT_EQ(1, presses);
    EXPECT_TRUE(BallEvents().empty());
    // Init resources disconnects it.
    XuiSendMessageData(mBall, XM_INIT_RESOURCES, nullptr, 0);
    Mouse(XM_MOUSE_DOWN);
    // The handler is gone, so its count stays at 1 and the press goes to the queue again.
    EXPECT_EQ(1, presses);
    EXPECT_EQ(std::vector<int>{Event_AnimTouch}, BallEvents());
}

TEST_F(TouchAnimationTest, TimelineEndLeavesThePlayOnlyWithEndNotify)
{
    _XUIOBJ* ball = mBall;
    // With both flags at 0 the end of the timeline does not finish the play; the control stays in
    // the playing state.
    ASSERT_EQ(1, mAnimation->PlayAnimation("Jump", nullptr, 0, 0, nullptr));
    XuiSendMessageData(mBall, XM_TIMELINE_END, &ball, sizeof(ball));
    EXPECT_EQ(IStage::ISTouchAnimation::State_Playing, mAnimation->m_nAnimState);

    // A new play may start over the unfinished one. With the flags set, the end brings the control
    // to rest and clears the id to -1.
    ASSERT_EQ(1, mAnimation->PlayAnimation("Jump", nullptr, 1, 1, nullptr));
    XuiSendMessageData(mBall, XM_TIMELINE_END, &ball, sizeof(ball));
    EXPECT_EQ(IStage::ISTouchAnimation::State_Idle, mAnimation->m_nAnimState);
    EXPECT_EQ(-1, mAnimation->m_nAnimInst);
}

TEST_F(TouchAnimationTest, MissingNamesPlayNothing)
{
    // "Normal" is the rest state and no play; "Fly" has no named frame. Neither moves the control
    // out of idle.
    EXPECT_EQ(0, mAnimation->PlayAnimation("Normal", nullptr, 0, 0, nullptr));
    EXPECT_EQ(0, mAnimation->PlayAnimation("Fly", nullptr, 0, 0, nullptr));
    EXPECT_EQ(IStage::ISTouchAnimation::State_Idle, mAnimation->m_nAnimState);
    // An end frame that is missing plays to the timeline's end.
    EXPECT_EQ(1, mAnimation->PlayAnimation("Jump", "EndFly", 0, 0, nullptr));
    // A control without a visual has no timeline in which to look for the name.
    _XUIOBJ* bare = Make("ISTouchAnimation", 0, 0, 10, 10, mScene);
    EXPECT_EQ(0, ISCastTo<IStage::ISTouchAnimation>(bare)->PlayAnimation("Jump", nullptr, 0, 0, nullptr));
}

TEST_F(TouchAnimationTest, IdleIntervalGivenTheWrongWayRoundIsOrdered)
{
    mAnimation->m_nRandomIntervalBegin = 3000;
    mAnimation->m_nRandomIntervalEnd = 1000;
    // The countdown is drawn at random, so many draws are checked against both ends.
    for (int i = 0; i < 50; ++i) {
        mAnimation->ResetIdleTime();
        EXPECT_GE(mAnimation->m_nIdleCountdown, 1000);
        EXPECT_LE(mAnimation->m_nIdleCountdown, 3000);
    }
}

// The idle tick: the rest range always finishes first, then a random variant
// plays, and its end brings the control back to rest.
TEST_F(TouchAnimationTest, IdleWaitsForEndNormalThenPlaysAVariant)
{
    // The shared ball has no variants, so this test builds a control with a rest range and one
    // variant.
    _XUIOBJ* control = Make("ISTouchAnimation", 10, 10, 40, 40, mScene);
    IStage::ISTouchAnimation* animation = ISCastTo<IStage::ISTouchAnimation>(control);
    GiveVisual(control, {{"Normal", 0, XUI_NAMEDFRAME_PLAY, -1},
                       {"EndNormal", 30, XUI_NAMEDFRAME_STOP, -1},
                       {"Random3", 40, XUI_NAMEDFRAME_PLAY, -1},
                       {"EndRandom3", 50, XUI_NAMEDFRAME_STOP, -1}});
    XUITimeline* timeline = nullptr;
    ASSERT_EQ(XUI_S_OK, XuiElementGetTimeline(Xui::XuiControlFromHandle(control)->m_hVisual, &timeline));
    timeline->nTime = 100;
    XUIMessageTimer tick = {0};
    // A countdown at zero makes the next timer message decide what follows.
    animation->m_nIdleCountdown = 0;
    XuiSendMessageData(control, XM_TIMER, &tick, sizeof(tick));
    // "EndNormal" lies at 30 frames, 500 ms: 400 ms more of rest.
    EXPECT_EQ(IStage::ISTouchAnimation::State_Idle, animation->m_nAnimState);
    EXPECT_EQ(400, animation->m_nIdleCountdown);

    // Exactly at the end of the rest range nothing is left to wait for. The variant is found
    // although its number is 3 and there is no 1 or 2.
    timeline->nTime = 500;
    animation->m_nIdleCountdown = 0;
    XuiSendMessageData(control, XM_TIMER, &tick, sizeof(tick));
    EXPECT_EQ(IStage::ISTouchAnimation::State_RandomIdle, animation->m_nAnimState);
    EXPECT_GE(animation->m_nIdleCountdown, 2000);
    // A variant is no commanded play: the stage sees nothing playing.
    EXPECT_EQ(0, animation->m_bPlaying);

    // The end message carries the address of the object's handle, so a variable has to hold it.
    _XUIOBJ* ball = control;
    XuiSendMessageData(control, XM_TIMELINE_END, &ball, sizeof(ball));
    EXPECT_EQ(IStage::ISTouchAnimation::State_Idle, animation->m_nAnimState);
}

TEST_F(TouchAnimationTest, WithoutVariantsTheControlStaysAtRest)
{
    XUIMessageTimer tick = {0};
    // The ball has no "Random" frames: each expired countdown only draws a new one of at least
    // 2000 and the state stays idle.
    for (int i = 0; i < 3; ++i) {
        mAnimation->m_nIdleCountdown = 0;
        XuiSendMessageData(mBall, XM_TIMER, &tick, sizeof(tick));
        EXPECT_EQ(IStage::ISTouchAnimation::State_Idle, mAnimation->m_nAnimState);
        EXPECT_GE(mAnimation->m_nIdleCountdown, 2000);
    }
}

TEST_F(TouchAnimationTest, RandomPressPlaysAPressVariantOrThePlainPress)
{
    struct Case {
        std::vector<XUINamedFrame> frames;
        int played;
    };
    // The first control has only a numbered variant, the second only the plain name, the third no
    // press at all, which gives 0 and leaves it idle.
    const Case cases[] = {
        {{{"Press2", 10, XUI_NAMEDFRAME_PLAY, -1}, {"EndPress2", 20, XUI_NAMEDFRAME_STOP, -1}}, 1},
        {{{"Press", 10, XUI_NAMEDFRAME_PLAY, -1}, {"EndPress", 20, XUI_NAMEDFRAME_STOP, -1}}, 1},
        {{{"Jump", 0, XUI_NAMEDFRAME_PLAY, -1}}, 0},
    };
    for (const Case& c : cases) {
        _XUIOBJ* control = Make("ISTouchAnimation", 0, 0, 10, 10, mScene);
        GiveVisual(control, c.frames);
        IStage::ISTouchAnimation* animation = ISCastTo<IStage::ISTouchAnimation>(control);
        EXPECT_EQ(c.played, animation->PlayRandomPressAnimation()) << c.frames[0].szName;
        if (!c.played) {
            EXPECT_EQ(IStage::ISTouchAnimation::State_Idle, animation->m_nAnimState);
            continue;
        }
        EXPECT_EQ(IStage::ISTouchAnimation::State_Playing, animation->m_nAnimState);
        EXPECT_NE(-1, animation->m_nAnimInst);
        // The reported name has no variant number, so "Press2" appears as "Press" too.
        EXPECT_STREQ("Press", ISAnim_GetCurrentPlayingAnimationName(control));
    }
    _XUIOBJ* bare = Make("ISTouchAnimation", 0, 0, 10, 10, mScene);
    EXPECT_EQ(0, ISCastTo<IStage::ISTouchAnimation>(bare)->PlayRandomPressAnimation());
}

TEST_F(TouchAnimationTest, HitTestTakesTheRectangleThenTheVisualsShape)
{
    auto hits = [](_XUIOBJ* control, float x, float y) {
        // The answer starts as 7, so a control that never fills it in would fail the comparisons
        // with 0 and 1.
        XUIMessageHittest hit = {x, y, 7};
        XuiSendMessageData(control, XM_HITTEST, &hit, sizeof(hit));
        return hit.bHit;
    };
    // A visual without size: inside the ball it decides "no".
    _XUIOBJ* visual = Xui::XuiControlFromHandle(mBall)->m_hVisual;
    XuiElementSetBounds(visual, 0.0f, 0.0f);
    EXPECT_EQ(0, hits(mBall, 20.0f, 20.0f));
    XuiElementSetBounds(visual, 40.0f, 40.0f);
    EXPECT_EQ(1, hits(mBall, 20.0f, 20.0f));
    // 5 lies left of the ball's edge at 10, so the visual's size no longer matters.
    EXPECT_EQ(0, hits(mBall, 5.0f, 20.0f));

    // Without a visual the rectangle alone decides: it spans 100 to 120, so 110 hits and 121
    // misses.
    _XUIOBJ* bare = Make("ISTouchAnimation", 100, 100, 20, 20, mScene);
    EXPECT_EQ(1, hits(bare, 110.0f, 110.0f));
    EXPECT_EQ(0, hits(bare, 121.0f, 110.0f));
    // No width, no hit, even on its own corner.
    _XUIOBJ* flat = Make("ISTouchAnimation", 200, 100, 0, 20, mScene);
    EXPECT_EQ(0, hits(flat, 200.0f, 110.0f));
}

TEST_F(TouchAnimationTest, ReleaseReachesThePageOnlyAfterADownOverTheControl)
{
    struct Case {
        const char* name;
        bool down;
        float upX;
        std::vector<int> ballEvents;
        int sceneReleases;
    };
    // The scene gets a release only when the down came first and the up is still over the ball;
    // 300 lies far outside 10 to 50. The ball's own release event comes in all three rows.
    const Case cases[] = {
        {"down and up over it", true, 20.0f, {Event_AnimTouch, Event_NotifyPressRelease}, 1},
        {"up elsewhere", true, 300.0f, {Event_AnimTouch, Event_NotifyPressRelease}, 0},
        {"up without down", false, 20.0f, {Event_NotifyPressRelease}, 0},
    };
    for (const Case& c : cases) {
        if (c.down)
            Mouse(XM_MOUSE_DOWN);
        // Mouse has a fixed position, so the up is built here with the row's own.
        XUIMessageMouse up = {};
        up.x = c.upX;
        up.y = 20.0f;
        XuiSendMessageData(mBall, XM_MOUSE_UP, &up, sizeof(up));
        std::vector<int> ball;
        int sceneReleases = 0;
        // Sorts events by sender and leaves the queue empty for the next row.
        while (ISEvent* top = ISEQueue_GetTop()) {
            if (top->getSender() == mBall)
                ball.push_back(top->getType());
            else if (top->getSender() == mScene && top->getType() == Event_NotifyPressRelease)
                ++sceneReleases;
            ISEQueue_Pop();
        }
        EXPECT_EQ(c.ballEvents, ball) << c.name;
        EXPECT_EQ(c.sceneReleases, sceneReleases) << c.name;
    }
}

// A message filter is a plain function pointer and cannot capture anything, so the states go into
// a global.
std::vector<int32_t> g_timelineStates;

XUIRESULT RecordTimelineStates(_XUIOBJ*, XUIMessage* message)
{
    if (message->dwMessage != XM_NOTIFY || !message->pvData)
        return XUI_S_OK;
    // The payload is nested: the message points to a notification, which points to the state. Both
    // pointers are checked before use.
    const XUINotify* notify = static_cast<const XUINotify*>(message->pvData);
    if (notify->dwNotify == XN_TIMELINE_STATE_CHANGED && notify->pvData)
        g_timelineStates.push_back(static_cast<const ISTimelineStateChanged*>(notify->pvData)->state);
    return XUI_S_OK;
}

TEST_F(TouchAnimationTest, CommandedPlaysAnnounceTheirStartAndNotifiedEnd)
{
    g_timelineStates.clear();
    // The filter acts on every message, so the earlier one is kept and put back before the results
    // are compared.
    PFN_XUIMESSAGEFILTER previous = XuiSetMessageFilter(&RecordTimelineStates);
    _XUIOBJ* ball = mBall;
    // A start at rest is not announced.
    XuiSendMessageData(mBall, XM_TIMELINE_START, &ball, sizeof(ball));
    ASSERT_EQ(1, mAnimation->PlayAnimation("Jump", "EndJump", 1, 0, nullptr));
    XuiSendMessageData(mBall, XM_TIMELINE_START, &ball, sizeof(ball));
    XuiSendMessageData(mBall, XM_TIMELINE_END, &ball, sizeof(ball));
    XuiSetMessageFilter(previous);
    // Each is seen once by the ball's own part and once by the scene.
    std::vector<int32_t> distinct;
    // Folds repeats that follow one another: 2, 2, 1, 1 becomes 2, 1. The check thus does not
    // depend on how many objects see each notification.
    for (int32_t state : g_timelineStates) {
        if (distinct.empty() || distinct.back() != state)
            distinct.push_back(state);
    }
    // 2 announces the start and 1 the end.
    EXPECT_EQ((std::vector<int32_t>{2, 1}), distinct);
}

// A character takes the pointer's presses itself: every press reaches the
// page, also while an animation plays, and the touch animation part never
// sees the pointer go down, so no release follows.
TEST_F(TouchAnimationTest, CharacterReportsEveryPressAndNoRelease)
{
    _XUIOBJ* character = Make("ISCharacter", 10, 10, 40, 40, mScene);
    ASSERT_NE(nullptr, character);
    IStage::ISTouchAnimation* animation = ISCastTo<IStage::ISTouchAnimation>(character);
    ASSERT_NE(nullptr, animation);
    GiveVisual(character, {{"Jump", 10, XUI_NAMEDFRAME_PLAY, -1}, {"EndJump", 20, XUI_NAMEDFRAME_STOP, -1}});
    // The second round presses during a play, where a plain touch animation would not queue the
    // touch.
    for (int playing : {0, 1}) {
        if (playing) {
            ASSERT_EQ(1, animation->PlayAnimation("Jump", "EndJump", 0, 0, nullptr));
        }
        XUIMessageMouse mouse = {};
        mouse.x = mouse.y = 20.0f;
        XuiSendMessageData(character, XM_MOUSE_DOWN, &mouse, sizeof(mouse));
        XuiSendMessageData(character, XM_MOUSE_UP, &mouse, sizeof(mouse));
        std::vector<int> events;
        // All senders are counted here, so a release handed on to the scene would show up as a
        // third event.
        while (ISEvent* top = ISEQueue_GetTop()) {
            events.push_back(top->getType());
            ISEQueue_Pop();
        }
        EXPECT_EQ((std::vector<int>{Event_AnimTouch, Event_NotifyPressRelease}), events) << playing;
    }
    EXPECT_EQ(1, IStage::ISCharacter::s_hClass != nullptr);
    EXPECT_EQ(1, ISCastTo<IStage::ISCharacter>(character)->m_bDragable);
}

TEST_F(TouchAnimationTest, CharacterKeepsItsBoxOnScreen)
{
    _XUIOBJ* character = Make("ISCharacter", 30, 20, 40, 10, mScene);
    IStage::ISCharacter* instance = ISCastTo<IStage::ISCharacter>(character);
    ASSERT_NE(nullptr, instance);
    XUIMessageRender data;
    XUIMessage message;
    // Rendering is what fills the box, so a render message is sent by hand.
    XuiMessageRender(&message, &data, nullptr, 0xFFFFFFFFu, 0);
    XuiInvokeRender(character, &message);
    EXPECT_EQ(1, message.bHandled);
    EXPECT_FLOAT_EQ(30.0f, instance->m_BoundingBox[0]);
    EXPECT_FLOAT_EQ(20.0f, instance->m_BoundingBox[1]);
    // The box holds left, top, right and bottom: 30 + 40 gives 70, and 20 + 10 gives 30.
    EXPECT_FLOAT_EQ(70.0f, instance->m_BoundingBox[2]);
    EXPECT_FLOAT_EQ(30.0f, instance->m_BoundingBox[3]);
}

TEST_F(TouchAnimationTest, SlideIsReportedBeyondTenPixelsOncePerTouch)
{
    _XUIOBJ* slider = Make("ISSlidingTouchAnim", 100, 100, 40, 40, mScene);
    IStage::ISSlidingTouchAnim* sliding = ISCastTo<IStage::ISSlidingTouchAnim>(slider);
    ASSERT_NE(nullptr, sliding);
    std::vector<int> slides, touches;
    // The slide signal passes 1 for right and 0 for left; the touch signal passes 0 for down and 1
    // for up.
    sliding->m_SigSlide.connect([&slides](int right) { slides.push_back(right); });
    sliding->m_SigTouch.connect([&touches](int up) { touches.push_back(up); });
    auto send = [slider](uint32_t id, float x, float y) {
        XUIMessageMouse mouse = {};
        mouse.x = x;
        mouse.y = y;
        XuiSendMessageData(slider, id, &mouse, sizeof(mouse));
    };
    struct Case {
        float dx, dy;
        std::vector<int> slides;
    };
    // Only the horizontal distance counts, and it must exceed 10 whole pixels: 10.9 is not enough,
    // 11 is. A vertical move of 30 or 50 adds nothing.
    const Case cases[] = {
        {10.0f, 0.0f, {}},
        {10.9f, 0.0f, {}},
        {11.0f, 0.0f, {1}},
        {-10.0f, 30.0f, {}},
        {-11.0f, 0.0f, {0}},
        {0.0f, 50.0f, {}},
    };
    for (const Case& c : cases) {
        slides.clear();
        touches.clear();
        send(XM_MOUSE_DOWN, 110.0f, 110.0f);
        send(XM_MOUSE_MOVE, 110.0f + c.dx, 110.0f + c.dy);
        send(XM_MOUSE_UP, 110.0f + c.dx, 110.0f + c.dy);
        EXPECT_EQ(c.slides, slides) << c.dx << ", " << c.dy;
        // Down and up are signalled for every touch, with or without a slide.
        EXPECT_EQ((std::vector<int>{0, 1}), touches);
    }
    // One slide per touch, whatever the finger does afterwards.
    slides.clear();
    send(XM_MOUSE_DOWN, 110.0f, 110.0f);
    // 20 pixels to the right report the slide. The later move to 60 is 50 pixels left of the
    // start, but this touch has already reported.
    send(XM_MOUSE_MOVE, 130.0f, 110.0f);
    send(XM_MOUSE_MOVE, 150.0f, 110.0f);
    send(XM_MOUSE_MOVE, 60.0f, 110.0f);
    send(XM_MOUSE_UP, 60.0f, 110.0f);
    EXPECT_EQ(std::vector<int>{1}, slides);

    // No slide without the finger down, nor while an animation plays.
    slides.clear();
    send(XM_MOUSE_MOVE, 150.0f, 110.0f);
    GiveVisual(slider, {{"Jump", 10, XUI_NAMEDFRAME_PLAY, -1}});
    // The move below covers 40 pixels with the finger down, so only the running play can hold the
    // slide back.
    ASSERT_EQ(1, ISCastTo<IStage::ISTouchAnimation>(slider)->PlayAnimation("Jump", nullptr, 0, 0, nullptr));
    send(XM_MOUSE_DOWN, 110.0f, 110.0f);
    send(XM_MOUSE_MOVE, 150.0f, 110.0f);
    EXPECT_TRUE(slides.empty());
}

TEST(ISShuffleIndices, KeepsEveryIndexOnce)
{
    int indices[5] = {0, 1, 2, 3, 4};
    // Each round shuffles the result of the one before. The order is random, so a sorted copy is
    // compared: a lost or doubled index would show there.
    for (int round = 0; round < 20; ++round) {
        IStage::ISShuffleIndices(indices, 5);
        std::vector<int> sorted(indices, indices + 5);
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4}), sorted);
    }
}

}  // namespace
