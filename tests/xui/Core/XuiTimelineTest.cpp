/*
 * Plays timelines on live elements and checks the property values and messages that result. The
 * tests build key frames by hand, then either play a whole timeline through the element calls or
 * drive one subtimeline directly with goto, play and run. Messages delivered to the owner land in
 * g_log as "Node@owner:" plus the message number. That log keeps growing, so a test clears it just
 * before the step whose messages it counts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "XuiTimelineTestSupport.h"
#include "xui/Class/XuiSceneClass.h"

using namespace xuitest;

namespace {

class XuiTimelineTest : public XuiTimelineFixture {
protected:
    void SetUp() override
    {
        XuiTimelineFixture::SetUp();
        // The owner is of a probe class so that its messages are logged; the target is a plain
        // element and adds no lines.
        Probe("Node");
        mOwner = Create("Node", "owner");
        mTarget = Create("XuiElement", "target");
        // Linking also takes the target off the fixture's list of roots, so at the end it goes
        // with its owner and is not destroyed separately.
        Link(mOwner, mTarget);
    }

    // The owner's timeline: one subtimeline moving the target's x from 0 at
    // frame 0 to 60 at frame 60.
    XUITimeline* Ramp(std::vector<XUINamedFrame> named = {})
    {
        // x moves one unit per frame, so throughout the tests an x of 30 can be read as frame 30.
        XUITimeline* tl = NewTimeline(mOwner, 1, named);
        XUISubtimeline* sub = &tl->pSubtimelines[0];
        SetUpSubtimeline(sub, mTarget, {"Position"}, {0, 60});
        // Value takes the key frame index first and the track index second.
        XUIElementPropVal_SetVector(Value(sub, 0, 0), XUIVector{0, 0, 0});
        XUIElementPropVal_SetVector(Value(sub, 1, 0), XUIVector{60, 0, 0});
        // Has to follow the key frames, because the length is worked out from them; here it
        // becomes 60, where a play without an end frame stops.
        XUITimeline_UpdateAnimLength(tl);
        return tl;
    }

    float X() { return E(mTarget)->m_Position.x; }

    _XUIOBJ* mOwner = nullptr;
    _XUIOBJ* mTarget = nullptr;
};

TEST_F(XuiTimelineTest, NamedFrameCommands)
{
    struct Case {
        const char* name;
        std::vector<XUINamedFrame> named;
        int32_t end;
        int32_t loop;
        float stopX;
    };
    // The third argument of Named is the command: 1 stops, 3 jumps to the target frame and plays
    // on, 4 jumps and stops. In the gotoandstop row play runs from 0 to 20, jumps to 40 and ends
    // there, although the frame at 40 holds no stop. In the gotoandplay row the jump lands on the
    // stop at 40 and play still carries on to 60.
    const Case cases[] = {
        {"stop at EndNormal", {Named("Normal", 0, 0), Named("EndNormal", 30, 1)}, -1, 0, 30},
        {"the loop flag does not matter", {Named("Normal", 0, 0), Named("EndNormal", 30, 1)}, -1, 1, 30},
        {"an end frame holding a stop", {Named("A", 0, 0), Named("S", 20, 1)}, 20, 0, 20},
        {"gotoandstop stops at its target",
         {Named("A", 0, 0), Named("G", 20, 4, 40), Named("L", 40, 0)}, -1, 0, 40},
        {"gotoandplay plays through a stop", {Named("A", 0, 0), Named("G", 20, 3, 40), Named("S", 40, 1)}, -1, 0, 60},
        {"an end frame out of range plays without one", {}, 500, 0, 60},
    };
    for (const Case& c : cases) {
        XUITimeline* tl = Ramp(c.named);
        g_log.clear();
        ASSERT_EQ(XUI_S_OK, XuiElementPlayTimeline(mOwner, 0, 0, c.end, c.loop, 0)) << c.name;
        RunUntilStopped(tl);
        EXPECT_TRUE(XUITimeline_IsStopped(tl)) << c.name;
        // Frame times are whole milliseconds: frame 20 is 333 ms of 1000.
        EXPECT_NEAR(c.stopX, X(), 0.05) << c.name;
        // Each play delivers messages 20 and 15 once; a jump inside the timeline adds no more of
        // either.
        EXPECT_EQ(1u, Count("Node@owner:20")) << c.name;
        EXPECT_EQ(1u, Count("Node@owner:15")) << c.name;
        // A timeline that has ended must also have left the set of running ones.
        EXPECT_EQ(0u, Xui::XuiGetTimelineCount()) << c.name;
    }
}

TEST_F(XuiTimelineTest, EasedCurveUsesOnlyTheYValues)
{
    // Only the X values change between the two passes, so equal results in both show that X plays
    // no part.
    for (float x : {0.1f, 0.7f}) {
        XUITimeline* tl = NewTimeline(mOwner, 1);
        XUISubtimeline* sub = &tl->pSubtimelines[0];
        SetUpSubtimeline(sub, mTarget, {"Opacity"}, {0, 60});
        XUIKeyFrame& first = sub->pKeyFrames[0];
        first.nInterpolation = XUI_INTERPOLATE_EASE;
        first.fEase1X = x;
        first.fEase1Y = 0.5f;
        first.fEase2X = 1 - x;
        first.fEase2Y = 0.5f;
        XUIElementPropVal_SetFloat(Value(sub, 0, 0), 0.0f);
        XUIElementPropVal_SetFloat(Value(sub, 1, 0), 1.0f);
        // The control points are symmetric, so half the way in time gives half the value, just as
        // a straight line would. Frame 15 below is what tells the two apart.
        XUISubtimeline_GotoFrame(sub, 30);
        EXPECT_FLOAT_EQ(0.5f, E(mTarget)->m_Opacity);
        // At a quarter of the way the curve is not the straight line.
        XUISubtimeline_GotoFrame(sub, 15);
        // A cubic Bezier from 0 to 1 with both control values at 0.5 gives, at t = 0.25, 0.2109375
        // + 0.0703125 + 0.015625 = 0.296875. The straight line would give 0.25.
        EXPECT_NEAR(0.296875f, E(mTarget)->m_Opacity, 1e-5);

        // Hold keeps the first key frame's value up to the next key frame, so frame 45 still gives
        // 0. With interpolation 0 the same frame is linear: 45 / 60 = 0.75.
        first.nInterpolation = XUI_INTERPOLATE_HOLD;
        XUISubtimeline_GotoFrame(sub, 45);
        EXPECT_FLOAT_EQ(0.0f, E(mTarget)->m_Opacity);
        first.nInterpolation = 0;
        XUISubtimeline_GotoFrame(sub, 45);
        EXPECT_FLOAT_EQ(0.75f, E(mTarget)->m_Opacity);
    }
}

TEST_F(XuiTimelineTest, QuaternionTracks)
{
    XUITimeline* tl = NewTimeline(mOwner, 1);
    XUISubtimeline* sub = &tl->pSubtimelines[0];
    SetUpSubtimeline(sub, mTarget, {"Rotation"}, {0, 60});
    // Not a unit quaternion: interpolating would change it.
    const XUIQuaternion same = {0.1f, 0.2f, 0.3f, 0.4f};
    XUIElementPropVal_SetQuaternion(Value(sub, 0, 0), same);
    XUIElementPropVal_SetQuaternion(Value(sub, 1, 0), same);
    XUISubtimeline_GotoFrame(sub, 20);
    // Compared byte by byte, since equal key values must come through untouched, without even a
    // rounding difference. The length here is about 0.55, so normalizing would show.
    EXPECT_EQ(0, memcmp(&same, &E(mTarget)->m_Rotation, sizeof(same)));
    // The change bit has to be set even though nothing was interpolated.
    EXPECT_NE(0u, E(mTarget)->GetTransfromInfoChangeBits() & Xui::XUI_XFORM_ROTATION);

    // From no rotation to a half turn about z. The middle is a quarter turn, whose z and w are
    // both the sine of 45 degrees, the square root of 0.5; plain averaging of the components would
    // give 0.5.
    XUIElementPropVal_SetQuaternion(Value(sub, 0, 0), XUIQuaternion{0, 0, 0, 1});
    XUIElementPropVal_SetQuaternion(Value(sub, 1, 0), XUIQuaternion{0, 0, 1, 0});
    XUISubtimeline_GotoFrame(sub, 30);
    const XUIQuaternion& q = E(mTarget)->m_Rotation;
    EXPECT_NEAR(std::sqrt(0.5f), q.z, 1e-5);
    EXPECT_NEAR(std::sqrt(0.5f), q.w, 1e-5);
}

// A global because the commit hook is a plain function pointer that receives only the object.
int g_commits = 0;

void CountCommit(_XUIOBJ*)
{
    ++g_commits;
}

TEST_F(XuiTimelineTest, HiddenShowStopsTheOtherTracks)
{
    XUITimeline* tl = NewTimeline(mOwner, 1);
    XUISubtimeline* sub = &tl->pSubtimelines[0];
    // Show comes before Position on purpose: tracks apply in order, and a Show of false ends the
    // pass for those after it.
    SetUpSubtimeline(sub, mTarget, {"Show", "Position"}, {0, 10});
    XUIElementPropVal_SetBool(Value(sub, 0, 0), 1);
    XUIElementPropVal_SetVector(Value(sub, 0, 1), XUIVector{1, 1, 0});
    XUIElementPropVal_SetBool(Value(sub, 1, 0), 0);
    XUIElementPropVal_SetVector(Value(sub, 1, 1), XUIVector{5, 5, 0});
    E(mTarget)->m_pfnCommitPerFrame = &CountCommit;
    g_commits = 0;

    Xui::XUIApplyKeyFrame(mTarget, sub, 0, 1);
    EXPECT_EQ(1, E(mTarget)->m_Show);
    EXPECT_FLOAT_EQ(1.0f, X());
    EXPECT_EQ(1, g_commits);

    // The first key frame moved the target and left change bits behind; they are cleared so that
    // the zero check below speaks for the second one alone.
    E(mTarget)->ClearTransfromInfoChangeBits();
    Xui::XUIApplyKeyFrame(mTarget, sub, 1, 1);
    EXPECT_EQ(0, E(mTarget)->m_Show);
    // Position stays at 1 and does not take the second key frame's 5, and the commit hook is not
    // called again.
    EXPECT_FLOAT_EQ(1.0f, X());
    EXPECT_EQ(0u, E(mTarget)->GetTransfromInfoChangeBits());
    EXPECT_EQ(1, g_commits);
}

TEST_F(XuiTimelineTest, RepeatedFrameAppliesTheKeyFrameOnce)
{
    XUITimeline* tl = NewTimeline(mOwner, 1);
    XUISubtimeline* sub = &tl->pSubtimelines[0];
    SetUpSubtimeline(sub, mTarget, {"Opacity", "Position"}, {0, 1, 60});
    // A copy of the opacity definition that is skipped on repeated frames.
    XUIElementPropDef noRepeat = *sub->pTracks[0].pDef;
    // The flag goes on a local copy because the track only points to its definition, and the
    // original must stay as it is.
    noRepeat.dwFlags |= XUI_ELEMENT_PROPF_NOREPEAT;
    sub->pTracks[0].pDef = &noRepeat;
    for (uint32_t k = 0; k < 3; ++k) {
        XUIElementPropVal_SetFloat(Value(sub, k, 0), 0.5f);
        XUIElementPropVal_SetVector(Value(sub, k, 1), XUIVector{7, 0, 0});
    }
    XUISubtimeline_Play(sub, 0, 0, -1, 0, 0);
    // At 60 frames a second, 10 ms is 0.6 of a frame and the 5 ms added below make 0.9; both count
    // as frame 1, which has a key frame of its own.
    XUISubtimeline_Run(sub, 10);  // frame 1: every track
    EXPECT_FLOAT_EQ(0.5f, E(mTarget)->m_Opacity);
    // Both properties are overwritten by hand to show which track writes again: opacity keeps 0.9
    // because its track is skipped, while x returns to 7.
    E(mTarget)->m_Opacity = 0.9f;
    E(mTarget)->m_Position.x = 0;
    XUISubtimeline_Run(sub, 5);  // frame 1 again
    EXPECT_FLOAT_EQ(0.9f, E(mTarget)->m_Opacity);
    EXPECT_FLOAT_EQ(7.0f, X());
    // The copy dies with this function but the subtimeline lives until teardown, so the pointer
    // must not stay behind.
    sub->pTracks[0].pDef = nullptr;
}

TEST_F(XuiTimelineTest, SparseAndDegenerateKeyFrames)
{
    XUITimeline* tl = NewTimeline(mOwner, 3);
    // The only key frame lies after frame 0: its values hold before it.
    XUISubtimeline* single = &tl->pSubtimelines[0];
    SetUpSubtimeline(single, mTarget, {"Position"}, {30});
    XUIElementPropVal_SetVector(Value(single, 0, 0), XUIVector{7, 0, 0});
    XUISubtimeline_GotoFrame(single, 10);
    EXPECT_FLOAT_EQ(7.0f, X());

    // Two key frames at one frame.
    XUISubtimeline* twin = &tl->pSubtimelines[1];
    // The span between these key frames is zero, so dividing by it would give a value that is not
    // finite. Frame 5 lies before both and takes the first one's 5.
    SetUpSubtimeline(twin, mTarget, {"Position"}, {10, 10});
    XUIElementPropVal_SetVector(Value(twin, 0, 0), XUIVector{5, 0, 0});
    XUIElementPropVal_SetVector(Value(twin, 1, 0), XUIVector{9, 0, 0});
    XUISubtimeline_GotoFrame(twin, 5);
    EXPECT_TRUE(std::isfinite(X()));
    EXPECT_FLOAT_EQ(5.0f, X());

    // No key frames and no tracks: nothing happens.
    XUISubtimeline* empty = &tl->pSubtimelines[2];
    SetUpSubtimeline(empty, mTarget, {}, {});
    XUITimeline_UpdateAnimLength(tl);
    // The length is the largest last frame of the three subtimelines: 30, 10 and none.
    EXPECT_EQ(30, XUITimeline_GetAnimLength(tl));
    XUISubtimeline_GotoFrame(empty, 10);
    XUISubtimeline_Play(empty, 0, 0, -1, 0, 0);
    XUISubtimeline_Run(empty, 16);
    XUISubtimeline_Run(empty, 16);
    EXPECT_TRUE(XUISubtimeline_IsStopped(empty));
}

TEST_F(XuiTimelineTest, TimelinesWithoutKeyFramesEnd)
{
    // Covers a timeline with no subtimeline at all and one whose single subtimeline is empty.
    // Neither has anything to animate, yet both must stop by themselves and announce their end
    // once.
    for (uint32_t subs : {0u, 1u}) {
        XUITimeline* tl = NewTimeline(mOwner, subs, {Named("Only", 0, 0)});
        if (subs)
            SetUpSubtimeline(&tl->pSubtimelines[0], mTarget, {}, {});
        XUITimeline_UpdateAnimLength(tl);
        g_log.clear();
        EXPECT_EQ(XUI_S_OK, XuiElementPlayTimeline(mOwner, 0, 0, -1, 0, 0));
        EXPECT_LT(RunUntilStopped(tl), 10);
        EXPECT_EQ(1u, Count("Node@owner:15"));
    }
}

TEST_F(XuiTimelineTest, InsertKeyFrameKeepsFrameOrder)
{
    XUITimeline* tl = NewTimeline(mOwner, 1);
    XUISubtimeline* sub = &tl->pSubtimelines[0];
    SetUpSubtimeline(sub, mTarget, {"Opacity"}, {0, 60});
    XUIElementPropVal_SetFloat(Value(sub, 0, 0), 0.0f);
    XUIElementPropVal_SetFloat(Value(sub, 1, 0), 1.0f);

    XUIElementPropVal value;
    // The value is declared without an initializer, so it is constructed before the first set.
    XUIElementPropVal_Construct(&value);
    XUIElementPropVal_SetFloat(&value, 0.25f);
    XUIKeyFrame key = {};
    key.nFrame = 30;
    key.pValues = &value;
    XUIKeyFrame* stored = XUISubtimeline_InsertKeyFrame(sub, &key);
    ASSERT_NE(nullptr, stored);
    ASSERT_EQ(3u, sub->nKeyFrames);
    EXPECT_EQ(30, sub->pKeyFrames[1].nFrame);
    // The former second key frame has moved to index 2 and kept its value.
    EXPECT_FLOAT_EQ(1.0f, Value(sub, 2, 0)->floatVal);
    // The same frame again replaces it.
    XUIElementPropVal_SetFloat(&value, 0.75f);
    XUISubtimeline_InsertKeyFrame(sub, &key);
    EXPECT_EQ(3u, sub->nKeyFrames);
    XUISubtimeline_GotoFrame(sub, 30);
    // Frame 30 is now a key frame, so its own value shows; 0.25 here would mean that the first
    // insert was still in place.
    EXPECT_FLOAT_EQ(0.75f, E(mTarget)->m_Opacity);

    // A shared subtimeline refuses the insert and returns null. The flag is put back so that
    // teardown sees the subtimeline as it was built.
    sub->bShared = 1;
    EXPECT_EQ(nullptr, XUISubtimeline_InsertKeyFrame(sub, &key));
    sub->bShared = 0;
}

TEST_F(XuiTimelineTest, PauseAndResumeTheSubtree)
{
    XUITimeline* tl = Ramp();
    // This timeline has nothing to play; it is there to show that a pause sent to the owner
    // reaches the timelines of its descendants.
    XUITimeline* childTl = NewTimeline(mTarget, 0);
    ASSERT_EQ(XUI_S_OK, XuiElementPlayTimeline(mOwner, 0, 0, -1, 0, 1));
    XuiAnimRun(16);
    XuiAnimRun(16);
    // Read after two steps, so that play is under way and the comparisons below can tell a halt
    // from a timeline that never started.
    const int32_t time = tl->nTime;
    XUIMessage message;
    XuiMessage(&message, XM_TIMELINE_PAUSE);
    XuiSendMessage(mOwner, &message);
    EXPECT_TRUE(XUITimeline_IsPaused(tl));
    EXPECT_TRUE(XUITimeline_IsPaused(childTl));
    XuiAnimRun(16);
    EXPECT_EQ(time, tl->nTime);
    XuiMessage(&message, XM_TIMELINE_RESUME);
    XuiSendMessage(mOwner, &message);
    EXPECT_FALSE(XUITimeline_IsPaused(tl));
    EXPECT_TRUE(XUITimeline_IsPlaying(tl));
    XuiAnimRun(16);
    EXPECT_GT(tl->nTime, time);
}

TEST_F(XuiTimelineTest, ElementLevelPlayStopAndNamedFrames)
{
    XUITimeline* tl = Ramp({Named("Start", 10, 0), Named("Middle", 40, 0)});
    int32_t frame = 0;
    EXPECT_EQ(XUI_S_OK, XuiElementFindNamedFrame(mOwner, "Middle", &frame));
    EXPECT_EQ(40, frame);
    // The target has no timeline. The call still succeeds and reports frame -1, so a caller has to
    // check the frame as well as the result.
    EXPECT_EQ(XUI_S_OK, XuiElementFindNamedFrame(mTarget, "Middle", &frame));
    EXPECT_EQ(-1, frame);
    // The play calls are stricter than the lookup: an unknown start name, or an element without
    // the named frame, is a failure.
    EXPECT_EQ(XUI_E_FAIL, Xui::XuiElementPlayTimelineB(mOwner, "Nowhere", "Middle", 0, 0));
    EXPECT_EQ(XUI_E_FAIL, Xui::XuiElementPlayToNamedFrame(mTarget, "Middle", 0, 0));
    EXPECT_EQ(XUI_E_INVALID_OBJECT, XuiElementPlayTimeline(nullptr, 0, 0, -1, 0, 1));

    g_log.clear();
    ASSERT_EQ(XUI_S_OK, Xui::XuiElementPlayTimelineB(mOwner, "Start", "Middle", 0, 1));
    // The start frame is already applied when the play call returns, before any animation step has
    // run.
    EXPECT_NEAR(10.0f, X(), 0.05);
    RunUntilStopped(tl);
    EXPECT_NEAR(40.0f, X(), 0.05);
    EXPECT_EQ(1u, Count("Node@owner:15"));

    // A stop announces the end at once; a silent stop does not.
    ASSERT_EQ(XUI_S_OK, XuiElementPlayTimeline(mOwner, 0, 0, -1, 0, 1));
    // Cleared after the play call, so that the count covers just the stop.
    g_log.clear();
    EXPECT_EQ(XUI_S_OK, XuiElementStopTimeline(mOwner, 1));
    EXPECT_EQ(1u, Count("Node@owner:15"));
    ASSERT_EQ(XUI_S_OK, XuiElementPlayTimeline(mOwner, 0, 0, -1, 0, 1));
    g_log.clear();
    EXPECT_EQ(XUI_S_OK, XuiElementStopTimeline_(mOwner, 1));
    // One more step gives a delayed end message the chance to turn up before the log is checked.
    XuiAnimRun(16);
    EXPECT_EQ(0u, Count("Node@owner:15"));
    EXPECT_EQ(XUI_S_OK, XuiElementGotoTimeline(mOwner, 15, 1));
    EXPECT_NEAR(15.0f, X(), 0.05);
}

TEST_F(XuiTimelineTest, SceneInTransitionBubblesTransitionEnd)
{
    // Derived from XuiScene, so the object has a scene instance and still logs its messages.
    Probe("ProbeScene", "XuiScene");
    _XUIOBJ* scene = Create("ProbeScene", "scene");
    _XUIOBJ* child = Create("XuiElement", "child");
    Link(mOwner, scene);
    Link(scene, child);
    XUITimeline* tl = NewTimeline(scene, 1);
    SetUpSubtimeline(&tl->pSubtimelines[0], child, {"Opacity"}, {0, 6});
    XUIElementPropVal_SetFloat(Value(&tl->pSubtimelines[0], 0, 0), 0.0f);
    XUIElementPropVal_SetFloat(Value(&tl->pSubtimelines[0], 1, 0), 1.0f);
    XUITimeline_UpdateAnimLength(tl);
    Xui::XuiScene* instance = Xui::XuiSceneFromHandle(scene);
    ASSERT_NE(nullptr, instance);
    // The flag is set directly instead of starting a transition, which leaves the end of this play
    // as the one thing under test.
    instance->m_bInTransition = 1;
    g_log.clear();
    ASSERT_EQ(XUI_S_OK, XuiElementPlayTimeline(scene, 0, 0, -1, 0, 0));
    RunUntilStopped(tl);
    EXPECT_EQ(1u, Count("ProbeScene@scene:15"));
    // The scene gets message 15 like the owner in the tests above; message 30 is the transition
    // end that m_bInTransition adds, and it must come once.
    EXPECT_EQ(1u, Count("ProbeScene@scene:30"));
}

}  // namespace
