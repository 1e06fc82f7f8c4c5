/*
 * Tests the animation clock and the list of running timelines by calling XuiAnimRun with fixed
 * millisecond steps and reading back times, target values and logged messages. A played timeline
 * first waits, joins the running list in the next pass together with its start message, and is
 * advanced by the passes after that. Removing or stopping it leaves an entry that the next pass
 * drops. The fixture builds timelines by hand, so the key frames are known, and since 60 frames
 * make 1000 ms the expected values follow from the number of calls.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "XuiTimelineTestSupport.h"

using namespace xuitest;

namespace {

// Messages to the Node probe class reach g_log as class@id:number, where 20 marks the start of a
// timeline and 15 its end.
class XuiAnimTest : public XuiTimelineFixture {
protected:
    void SetUp() override
    {
        XuiTimelineFixture::SetUp();
        Probe("Node");
    }

    // A timeline on the element whose one subtimeline holds the target's
    // opacity through the frames.
    XUITimeline* Long(_XUIOBJ* owner, _XUIOBJ* target, int32_t frames)
    {
        // Both keys hold opacity 1, so playing changes nothing visible and a test can watch nTime
        // alone. A length of 6000 frames lasts 100 seconds, far beyond the tests that use it,
        // while 10 frames end after about 167 ms.
        XUITimeline* tl = NewTimeline(owner, 1);
        SetUpSubtimeline(&tl->pSubtimelines[0], target, {"Opacity"}, {0, frames});
        XUIElementPropVal_SetFloat(Value(&tl->pSubtimelines[0], 0, 0), 1.0f);
        XUIElementPropVal_SetFloat(Value(&tl->pSubtimelines[0], 1, 0), 1.0f);
        XUITimeline_UpdateAnimLength(tl);
        return tl;
    }

    // Plays it and lets the first three calls start it and bring the 60
    // frames per second correction back to 0.
    XUITimeline* Running(_XUIOBJ* owner)
    {
        XUITimeline* tl = Long(owner, owner, 6000);
        EXPECT_EQ(XUI_S_OK, XUITimeline_Play(tl, 0, 0, -1, 0, 0));
        // The first call starts the timeline without moving it, the second adds 16 ms and the
        // third 18, which gives 34. What follows begins at the front of a 16, 16, 18 cycle.
        for (int i = 0; i < 3; ++i)
            XuiAnimRun(16);
        EXPECT_EQ(34, tl->nTime);
        return tl;
    }
};

TEST_F(XuiAnimTest, SixteenMillisecondPassesWithTheCorrection)
{
    XUITimeline* tl = Running(Create("XuiElement", "e"));
    struct Call {
        int32_t ms;
        int32_t advance;
    };
    // Three calls of 16 ms make 50 ms; 100 ms is six passes of 16 ms (4 ms
    // dropped) and, with the counter then at 3, one of 2 ms; 10 ms is one
    // pass that still counts as a step.
    const Call calls[] = {{16, 16}, {16, 16}, {16, 18}, {100, 98}, {10, 10}, {16, 16}, {16, 18}};
    // The rows run on one timeline and depend on each other, because the correction counter
    // carries over between calls. That is why 10 ms is followed by 16 and then 18: the short pass
    // has taken the first place in the cycle.
    for (const Call& c : calls) {
        const int32_t before = tl->nTime;
        EXPECT_EQ(XUI_S_OK, XuiAnimRun(c.ms));
        EXPECT_EQ(c.advance, tl->nTime - before) << c.ms;
    }
    EXPECT_EQ(16u, XuiGetSleepInterval());
}

TEST_F(XuiAnimTest, RegistrationAndTheRunningList)
{
    _XUIOBJ* owner = Create("Node", "owner");
    XUITimeline* tl = Long(owner, owner, 10);
    EXPECT_EQ(XUI_S_OK, XuiElementPlayTimeline(owner, 0, 0, -1, 0, 0));
    // Played twice in one frame: registered and announced once.
    EXPECT_EQ(XUI_E_FAIL, XUITimeline_Play(tl, 0, 0, -1, 0, 1));
    // Play registers the timeline, but the running list counted here takes it in at the next pass.
    EXPECT_EQ(0u, Xui::XuiGetTimelineCount());
    XuiAnimRun(16);
    EXPECT_EQ(1u, Xui::XuiGetTimelineCount());
    EXPECT_EQ(tl, Xui::XuiGetTimeline(0));
    EXPECT_EQ(nullptr, Xui::XuiGetTimeline(1));
    EXPECT_EQ(1u, Count("Node@owner:20"));
    EXPECT_EQ(XUI_E_FAIL, XuiAnimAddTimeline(tl));

    // Removed during a frame: the entry stays, marked, until the next pass.
    XuiAnimRemoveTimeline(tl);
    EXPECT_EQ(1u, Xui::XuiGetTimelineCount());
    EXPECT_EQ(nullptr, Xui::XuiGetTimeline(0));
    // A marked entry no longer counts as registered, so this add succeeds in the same frame,
    // unlike the one above on the live entry.
    EXPECT_EQ(XUI_S_OK, XuiAnimAddTimeline(tl));
    EXPECT_EQ(tl, Xui::XuiGetTimeline(0));

    // Stopping while stepped: settled, announced and dropped by the next pass.
    RunUntilStopped(tl);
    EXPECT_EQ(0u, Xui::XuiGetTimelineCount());
    EXPECT_EQ(1u, Count("Node@owner:15"));

    // Stopped by hand: announced at once, dropped by the next pass.
    XUITimeline_Play(tl, 0, 0, -1, 0, 1);
    XuiAnimRun(16);
    g_log.clear();
    EXPECT_EQ(XUI_S_OK, XUITimeline_Stop(tl));
    EXPECT_EQ(1u, Count("Node@owner:15"));
    XuiAnimRun(16);
    EXPECT_EQ(1u, Count("Node@owner:15"));
    EXPECT_EQ(0u, Xui::XuiGetTimelineCount());

    // Detached from its element: unregistered, not freed.
    XUITimeline_Play(tl, 0, 0, -1, 0, 1);
    // No pass has run since Play, so the timeline is still waiting when it is detached, and the
    // next pass must not let it join.
    EXPECT_EQ(XUI_S_OK, Xui::XuiAnimRemoveObjectTimeline(owner));
    EXPECT_EQ(nullptr, E(owner)->m_pTimeline);
    XuiAnimRun(16);
    EXPECT_EQ(0u, Xui::XuiGetTimelineCount());
    // The element has lost its pointer, so the test releases the timeline. Destruct comes first
    // because it works on the memory that XuiFree gives back.
    XUITimeline_Destruct(tl);
    XuiFree(tl);
}

TEST_F(XuiAnimTest, APassDropsRemovedAndStoppedEntriesAndKeepsTheOthersInOrder)
{
    // Played in the order a, b, c, d: the newest joins first, d c b a.
    const char* names[] = {"a", "b", "c", "d"};
    std::vector<XUITimeline*> tls;
    for (const char* name : names) {
        _XUIOBJ* owner = Create("Node", name);
        tls.push_back(Long(owner, owner, 6000));
        ASSERT_EQ(XUI_S_OK, XUITimeline_Play(tls.back(), 0, 0, -1, 0, 0));
    }
    // Spells the running list as letters in list order. A marked entry answers null and adds no
    // letter.
    auto running = [&]() {
        std::string order;
        for (uint32_t i = 0; i < Xui::XuiGetTimelineCount(); ++i)
            for (size_t k = 0; k < tls.size(); ++k)
                if (Xui::XuiGetTimeline(i) == tls[k])
                    order += names[k];
        return order;
    };
    XuiAnimRun(16);
    EXPECT_EQ("dcba", running());
    XuiAnimRun(16);
    EXPECT_EQ("dcba", running()) << "no entry to drop";

    // The steps build on each other, and the vector keeps the order a, b, c, d, so t[2] is c
    // throughout.
    struct Step {
        const char* what;
        void (*change)(std::vector<XUITimeline*>&);
        const char* left;
    };
    const Step steps[] = {
        {"c removed", [](std::vector<XUITimeline*>& t) { XuiAnimRemoveTimeline(t[2]); }, "dba"},
        {"d stopped", [](std::vector<XUITimeline*>& t) { XUITimeline_Stop(t[3]); }, "ba"},
        {"c played again, a removed",
         [](std::vector<XUITimeline*>& t) {
             // Starting from b a, one pass drops a and puts c behind the entry already there,
             // giving b c. Newest first orders just the timelines that join in the same pass.
             XUITimeline_Play(t[2], 0, 0, -1, 0, 0);
             XuiAnimRemoveTimeline(t[0]);
         },
         "bc"},
    };
    for (const Step& step : steps) {
        step.change(tls);
        XuiAnimRun(16);
        EXPECT_EQ(step.left, running()) << step.what;
    }
}

TEST_F(XuiAnimTest, AHiddenVisualsTimelineKeepsItsTimeAndLeavesItsTargetsStill)
{
    _XUIOBJ* visual = Create("XuiVisual", "v");
    _XUIOBJ* target = Create("XuiElement", "t");
    Link(visual, target);
    XUITimeline* tl = NewTimeline(visual, 1);
    XUISubtimeline* sub = &tl->pSubtimelines[0];
    // 120 frames last 2000 ms, so the opacity is nTime / 2000: 0.25 at 500 and 0.75 at 1500.
    SetUpSubtimeline(sub, target, {"Opacity"}, {0, 120});
    XUIElementPropVal_SetFloat(Value(sub, 0, 0), 0.0f);
    XUIElementPropVal_SetFloat(Value(sub, 1, 0), 1.0f);
    XUITimeline_UpdateAnimLength(tl);
    auto opacity = [&]() {
        float value = -1;
        XuiElementGetOpacity(target, &value);
        return value;
    };
    ASSERT_EQ(XUI_S_OK, XuiElementPlayTimeline(visual, 0, 0, -1, 0, 0));
    // The first call starts the timeline. Of the other 30, ten carry the 2 ms correction, and 30 *
    // 16 + 10 * 2 is 500.
    for (int i = 0; i < 31; ++i)
        XuiAnimRun(16);
    EXPECT_EQ(500, tl->nTime);
    EXPECT_FLOAT_EQ(0.25f, opacity());

    XuiElementSetShow(visual, 0);
    for (int i = 0; i < 30; ++i)
        XuiAnimRun(16);
    EXPECT_EQ(1000, tl->nTime);
    EXPECT_FLOAT_EQ(0.25f, opacity()) << "hidden: time goes on, the target stays";

    XuiElementSetShow(visual, 1);
    for (int i = 0; i < 30; ++i)
        XuiAnimRun(16);
    EXPECT_EQ(1500, tl->nTime);
    EXPECT_FLOAT_EQ(0.75f, opacity()) << "shown again: the target follows the time";
}

_XUIOBJ* g_victim = nullptr;

TEST_F(XuiAnimTest, StartHandlerDestroyingALaterTimelineSuppressesItsStart)
{
    ProbeClass* node = mProbes.front();
    _XUIOBJ* a = Create("Node", "a");
    _XUIOBJ* b = Create("Node", "b");
    Long(a, a, 10);
    Long(b, b, 10);
    g_victim = a;
    node->onMessage = [](_XUIOBJ* hObj, XUIMessage* message) {
        if (message->dwMessage == XM_TIMELINE_START && std::string(Xui::XuiObjectId(hObj)) == "b" && g_victim) {
            _XUIOBJ* victim = g_victim;
            // Cleared before the destruction, so the handler acts once even if destroying sends
            // further messages.
            g_victim = nullptr;
            XuiDestroyObject(victim);
        }
    };
    // The newest waits first: b joins the running list before a.
    XuiElementPlayTimeline(a, 0, 0, -1, 0, 0);
    XuiElementPlayTimeline(b, 0, 0, -1, 0, 0);
    // The handler destroys a, so the fixture must not do it again at the end.
    Forget(a);
    XuiAnimRun(16);
    EXPECT_EQ(1u, Count("Node@b:20"));
    EXPECT_EQ(0u, Count("Node@a:20"));
    XuiAnimRun(16);
    EXPECT_EQ(1u, Xui::XuiGetTimelineCount());
    node->onMessage = nullptr;
}

TEST_F(XuiAnimTest, SixtyFramesOfPositionAndOpacity)
{
    _XUIOBJ* parent = Create("XuiElement", "parent");
    _XUIOBJ* owner = Create("Node", "owner");
    _XUIOBJ* target = Create("XuiElement", "target");
    Link(parent, owner);
    Link(owner, target);
    XUIVector offset = {100, 0, 0};
    XuiElementSetPosition(parent, &offset);

    XUITimeline* tl = NewTimeline(owner, 1);
    XUISubtimeline* sub = &tl->pSubtimelines[0];
    SetUpSubtimeline(sub, target, {"Position", "Opacity"}, {0, 60});
    XUIElementPropVal_SetVector(Value(sub, 0, 0), XUIVector{0, 0, 0});
    XUIElementPropVal_SetFloat(Value(sub, 0, 1), 0.0f);
    XUIElementPropVal_SetVector(Value(sub, 1, 0), XUIVector{60, 120, 0});
    XUIElementPropVal_SetFloat(Value(sub, 1, 1), 1.0f);
    XUITimeline_UpdateAnimLength(tl);

    // Checks the target through its full matrix: the upper rows stay those of the identity, since
    // nothing scales or turns, and the last row holds the parent's 100 plus the animated position.
    // Asking for the derived position first brings the matrix up to date.
    auto expectAt = [&](float x, float y, float opacity, const char* when) {
        XUIVector derived;
        ASSERT_EQ(XUI_S_OK, XuiElementGetDerivedPosition(target, &derived));
        XUIMatrix full;
        XuiElementGetFullXForm(target, &full);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_FLOAT_EQ(r == c ? 1.0f : 0.0f, full[r][c]) << when << " " << r << "," << c;
        EXPECT_FLOAT_EQ(100 + x, full[3][0]) << when;
        EXPECT_FLOAT_EQ(y, full[3][1]) << when;
        EXPECT_FLOAT_EQ(0, full[3][2]) << when;
        EXPECT_FLOAT_EQ(1, full[3][3]) << when;
        float value = -1;
        XuiElementGetOpacity(target, &value);
        EXPECT_FLOAT_EQ(opacity, value) << when;
    };

    ASSERT_EQ(XUI_S_OK, XuiElementPlayTimeline(owner, 0, 0, -1, 0, 0));
    expectAt(0, 0, 0, "frame 0");
    // The first call starts the timeline; 30 calls of 16 ms then make 500 ms.
    for (int i = 0; i < 31; ++i)
        XuiAnimRun(16);
    EXPECT_EQ(500, tl->nTime);
    expectAt(30, 60, 0.5f, "frame 30");
    for (int i = 0; i < 30; ++i)
        XuiAnimRun(16);
    EXPECT_EQ(1000, tl->nTime);
    expectAt(60, 120, 1, "frame 60");
    g_log.clear();
    RunUntilStopped(tl);
    EXPECT_EQ(1u, Count("Node@owner:15"));
    expectAt(60, 120, 1, "after the end");
}

}  // namespace
