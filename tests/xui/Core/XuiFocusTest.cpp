/*
 * Checks the slots that record which object holds the focus, one per user index plus one for
 * XUSER_ANY, and the XM_SET_FOCUS and XM_KILL_FOCUS messages sent when a holder changes. The
 * fixture hooks Record into the "Ctl" probe class, so a test makes focus calls and then compares
 * s_focus, an ordered text log, with the deliveries it expects. The slots outlive a single test,
 * so a test empties them with XuiElementSetFocus(nullptr) or leaves that to the teardown, which
 * verifies that no holder remains.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "XuiTimelineTestSupport.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Core/XuiFocus.h"

using namespace xuitest;

namespace {

// Probe controls ("Ctl", on XuiControl) log every delivery; the control part
// answers the enable and want-focus queries.
class XuiFocusTest : public XuiTimelineFixture {
protected:
    void SetUp() override
    {
        XuiTimelineFixture::SetUp();
        mCtl = Probe("Ctl", "XuiControl");
        mCtl->onMessage = &Record;
        // The log is static because Record has no fixture instance to reach, so lines from the
        // previous test would still be here without this clear.
        s_focus.clear();
    }

    void TearDown() override
    {
        // The base teardown runs first so that the checks below see the slots after it. A holder
        // left behind fails the test that caused it instead of disturbing the next one.
        XuiTimelineFixture::TearDown();
        EXPECT_EQ(nullptr, XuiElementGetUserFocus(XUSER_ANY));
        for (uint32_t user = 0; user < XUSER_MAX_COUNT; ++user)
            EXPECT_EQ(nullptr, XuiElementGetUserFocus(user));
    }

    // Turns one focus message into a line of verb, receiver, other object and user. When b takes
    // user 0 from a, the lines are "kill a b 0" and "set b b 0": a kill names the taker, a set
    // names the receiver itself.
    static void Record(_XUIOBJ* hObj, XUIMessage* message)
    {
        // The cast below is right only for the payload of these two messages, so the others have
        // to leave first.
        if (message->dwMessage != XM_SET_FOCUS && message->dwMessage != XM_KILL_FOCUS)
            return;
        const XUIMessageFocus* data = static_cast<const XUIMessageFocus*>(message->pvData);
        // Clearing the focus sends a kill that has no taker, so hOther can be null here.
        const char* other = data->hOther ? Xui::XuiObjectId(data->hOther) : "null";
        s_focus.push_back(std::string(message->dwMessage == XM_SET_FOCUS ? "set " : "kill ") +
                          Xui::XuiObjectId(hObj) + " " + other + " " + std::to_string(data->nUser));
    }

    // Writes the field directly, so a holder stays in its slot until a later focus call looks at
    // its state.
    static void Disable(_XUIOBJ* hObj) { Xui::XuiControlFromHandle(hObj)->m_Enabled = 0; }

    ProbeClass* mCtl = nullptr;
    static inline std::vector<std::string> s_focus;
};

TEST_F(XuiFocusTest, SetFocusNullClearsEverySlotAndTellsEnabledHolders)
{
    _XUIOBJ* a = Create("Ctl", "a");
    _XUIOBJ* b = Create("Ctl", "b");
    _XUIOBJ* c = Create("Ctl", "c");
    ASSERT_EQ(XUI_S_OK, XuiElementSetUserFocus(a, 0));
    ASSERT_EQ(XUI_S_OK, XuiElementSetUserFocus(b, 2));
    ASSERT_EQ(XUI_S_OK, XuiElementSetUserFocus(c, 3));
    Disable(c);
    s_focus.clear();

    EXPECT_EQ(XUI_S_OK, XuiElementSetFocus(nullptr));
    // Both kills carry 255, not the 0 and 2 under which a and b held the focus. The disabled c
    // gets no kill, yet its slot 3 is emptied like the others.
    EXPECT_EQ((std::vector<std::string>{"kill a null 255", "kill b null 255"}), s_focus);
    for (uint32_t user = 0; user < XUSER_MAX_COUNT; ++user)
        EXPECT_EQ(nullptr, XuiElementGetUserFocus(user));
    EXPECT_EQ(nullptr, XuiElementGetFocus());
}

TEST_F(XuiFocusTest, AnyUserFocusMovesWithKillAndSetPair)
{
    _XUIOBJ* a = Create("Ctl", "a");
    _XUIOBJ* b = Create("Ctl", "b");
    ASSERT_EQ(XUI_S_OK, XuiElementSetFocus(a));
    EXPECT_EQ(a, XuiElementGetFocus());
    EXPECT_EQ(255u, XuiElementGetFocusUser(a));
    EXPECT_TRUE(XuiElementHasFocus(a));
    ASSERT_EQ(XUI_S_OK, XuiElementSetFocus(b));
    // The first set finds the slot empty, so no kill precedes it. In the second move the old
    // holder is told before the new one.
    EXPECT_EQ((std::vector<std::string>{"set a a 255", "kill a b 255", "set b b 255"}), s_focus);
    // Focusing the holder again sends nothing.
    s_focus.clear();
    EXPECT_EQ(XUI_S_OK, XuiElementSetFocus(b));
    EXPECT_TRUE(s_focus.empty());
    // 254 is the answer for an object in no slot, and for null, while 255 means the XUSER_ANY
    // slot.
    EXPECT_EQ(254u, XuiElementGetFocusUser(a));
    EXPECT_EQ(254u, XuiElementGetFocusUser(nullptr));
    XuiElementSetFocus(nullptr);
}

TEST_F(XuiFocusTest, MovingAnyUserObjectToUserOneSendsNoKill)
{
    _XUIOBJ* a = Create("Ctl", "a");
    ASSERT_EQ(XUI_S_OK, XuiElementSetFocus(a));
    s_focus.clear();
    ASSERT_EQ(XUI_S_OK, XuiElementSetUserFocus(a, 1));
    // The focus passes from the XUSER_ANY slot to user 1 without leaving the object, so a hears a
    // set but no kill.
    EXPECT_EQ((std::vector<std::string>{"set a a 1"}), s_focus);
    EXPECT_EQ(nullptr, XuiElementGetFocus());
    EXPECT_EQ(nullptr, XuiElementGetUserFocus(XUSER_ANY));
    EXPECT_EQ(a, XuiElementGetUserFocus(1));
    EXPECT_EQ(1u, XuiElementGetFocusUser(a));
    XuiElementSetFocus(nullptr);
}

TEST_F(XuiFocusTest, ObjectInTwoSlotsKeepsFocusWhenOneMovesOn)
{
    _XUIOBJ* a = Create("Ctl", "a");
    _XUIOBJ* b = Create("Ctl", "b");
    XuiElementSetUserFocus(a, 0);
    // Unlike a move out of the XUSER_ANY slot, focus for a second user leaves the first user's
    // slot filled.
    XuiElementSetUserFocus(a, 1);
    s_focus.clear();
    ASSERT_EQ(XUI_S_OK, XuiElementSetUserFocus(b, 1));
    EXPECT_EQ((std::vector<std::string>{"set b b 1"}), s_focus);
    EXPECT_EQ(a, XuiElementGetUserFocus(0));
    // Now that only slot 0 holds it, a moves on with a kill.
    s_focus.clear();
    ASSERT_EQ(XUI_S_OK, XuiElementSetUserFocus(b, 0));
    EXPECT_EQ((std::vector<std::string>{"kill a b 0", "set b b 0"}), s_focus);
    XuiElementSetFocus(nullptr);
}

TEST_F(XuiFocusTest, DisabledObjectIsRefusedAndLosesFocusSilently)
{
    _XUIOBJ* a = Create("Ctl", "a");
    _XUIOBJ* b = Create("Ctl", "b");
    _XUIOBJ* plain = Create("XuiElement", "plain");  // answers no enable query
    ASSERT_EQ(XUI_S_OK, XuiElementSetUserFocus(a, 2));
    Disable(b);
    s_focus.clear();
    // A refusal leaves the slots and the log untouched, so a is still the holder for user 2
    // afterwards.
    EXPECT_EQ(XUI_E_FAIL, XuiElementSetFocus(b));
    EXPECT_EQ(XUI_E_FAIL, XuiElementSetUserFocus(b, 2));
    EXPECT_EQ(XUI_E_FAIL, XuiElementSetUserFocus(plain, 0));
    EXPECT_TRUE(s_focus.empty());
    EXPECT_EQ(a, XuiElementGetUserFocus(2));

    Disable(a);
    Xui::XuiControlFromHandle(b)->m_Enabled = 1;
    ASSERT_EQ(XUI_S_OK, XuiElementSetUserFocus(b, 2));
    // The old holder is now the disabled one. It gives up the slot, but only b's set is logged.
    EXPECT_EQ((std::vector<std::string>{"set b b 2"}), s_focus);
    XuiElementSetFocus(nullptr);
}

TEST_F(XuiFocusTest, FailedKillStopsTheMove)
{
    _XUIOBJ* a = Create("Ctl", "a");
    _XUIOBJ* b = Create("Ctl", "b");
    XuiElementSetFocus(a);
    mCtl->replies[XM_KILL_FOCUS] = Reply{XUI_E_FAIL, false};
    // The kill's result decides the move: a failure goes back to the caller and the old holder
    // keeps its slot.
    EXPECT_EQ(XUI_E_FAIL, XuiElementSetFocus(b));
    EXPECT_EQ(a, XuiElementGetFocus());
    // The failing reply must be gone before the final clear, which sends a another kill.
    mCtl->replies.clear();
    XuiElementSetFocus(nullptr);
}

TEST_F(XuiFocusTest, DestroyedHolderIsUnlinked)
{
    _XUIOBJ* a = Create("Ctl", "a");
    _XUIOBJ* b = Create("Ctl", "b");
    XuiElementSetUserFocus(a, 0);
    XuiElementSetUserFocus(a, 3);
    XuiElementSetUserFocus(b, 1);
    Forget(a);
    XuiDestroyObject(a);
    EXPECT_EQ(nullptr, XuiElementGetUserFocus(0));
    EXPECT_EQ(nullptr, XuiElementGetUserFocus(3));
    // True means the object was found in a slot and removed, so b still held slot 1 after a was
    // destroyed. The second call finds nothing.
    EXPECT_TRUE(Xui::XuiUnlinkFocusObj(b));
    EXPECT_FALSE(Xui::XuiUnlinkFocusObj(b));
    EXPECT_FALSE(Xui::XuiUnlinkFocusObj(nullptr));
}

TEST_F(XuiFocusTest, InitFocusFindsFirstControlThatWantsFocus)
{
    // scene > [group > [hidden, second], third]: plain elements pass the
    // search to their children; a hidden control does not want focus.
    _XUIOBJ* root = Create("XuiElement", "root");
    _XUIOBJ* group = Create("XuiElement", "group");
    _XUIOBJ* hidden = Create("Ctl", "hidden");
    _XUIOBJ* second = Create("Ctl", "second");
    _XUIOBJ* third = Create("Ctl", "third");
    Link(root, group);
    Link(group, hidden);
    Link(group, second);
    Link(root, third);
    XuiElementSetShow(hidden, 0);

    EXPECT_EQ(XUI_S_OK, XuiElementInitFocus(root, 0));
    EXPECT_EQ(second, XuiElementGetFocus());
    // The tree query names the direct child on the path to the holder, so root answers group, not
    // second. The holder itself answers with its own handle.
    EXPECT_EQ(group, XuiElementTreeGetFocus(root));
    EXPECT_EQ(second, XuiElementTreeGetFocus(second));
    EXPECT_EQ(nullptr, XuiElementTreeGetFocus(third));
    EXPECT_TRUE(XuiElementTreeHasFocus(root));

    _XUIOBJ* empty = Create("XuiElement", "empty");
    EXPECT_EQ(XUI_E_NO_FOCUS, XuiElementInitUserFocus(empty, 0, 1));
    XuiElementSetFocus(nullptr);
}

TEST_F(XuiFocusTest, DisabledControlPlaysInitFocusDisable)
{
    _XUIOBJ* root = Create("XuiElement", "root");
    _XUIOBJ* off = Create("Ctl", "off");
    _XUIOBJ* on = Create("Ctl", "on");
    Link(root, off);
    Link(root, on);
    _XUIOBJ* visual = Create("XuiVisual", "visual");
    XUITimeline* tl = NewTimeline(visual, 1, {Named("InitFocus", 10, 0), Named("InitFocusDisable", 20, 0)});
    XUISubtimeline* sub = &tl->pSubtimelines[0];
    SetUpSubtimeline(sub, visual, {"Opacity"}, {0, 60});
    XUIElementPropVal_SetFloat(Value(sub, 0, 0), 0.0f);
    XUIElementPropVal_SetFloat(Value(sub, 1, 0), 1.0f);
    XUITimeline_UpdateAnimLength(tl);
    Xui::XuiControlFromHandle(off)->m_hVisual = visual;
    Disable(off);

    // Without the flag the disabled control is passed over.
    EXPECT_EQ(XUI_S_OK, XuiElementInitFocus(root, 0));
    EXPECT_EQ(on, XuiElementGetFocus());
    XuiElementSetFocus(nullptr);

    // With it, the search ends at the disabled control playing its visual.
    EXPECT_EQ(XUI_S_OK, XuiElementInitFocus(root, 1));
    // The call succeeds although nobody holds the focus: off cannot take it, and its sibling on is
    // no longer tried.
    EXPECT_EQ(nullptr, XuiElementGetFocus());
    EXPECT_EQ(XuiFrameToTime(20), tl->nTime);

    Xui::XuiControlFromHandle(off)->m_Enabled = 1;
    EXPECT_EQ(XUI_S_OK, XuiElementInitFocus(root, 1));
    EXPECT_EQ(off, XuiElementGetFocus());
    // Once enabled, off takes the focus and its visual stands at frame 10, InitFocus, instead of
    // frame 20, InitFocusDisable.
    EXPECT_EQ(XuiFrameToTime(10), tl->nTime);
    Xui::XuiControlFromHandle(off)->m_hVisual = nullptr;
    XuiElementSetFocus(nullptr);
}

}  // namespace
