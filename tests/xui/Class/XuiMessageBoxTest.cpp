/*
 * Takes message boxes built from the visuals of a test skin through opening, presses, closing and
 * destruction. Callbacks given to the show call, the owner's probe class and a message filter
 * append what they receive to global lists, which the tests compare with the box's state and the
 * owner's children. Time moves by hand: animation frames play the way in and out, and a separate
 * timer pass carries out postponed destruction, so a test can look at a box between the two.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "XuiClassTestSupport.h"
#include "xui/Class/XuiButtonClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Class/XuiMessageBoxClass.h"
#include "xui/Class/XuiSceneClass.h"
#include "xui/Class/XuiTextPresenterClass.h"
#include "xui/Core/XuiAnim.h"
#include "xui/Core/XuiFocus.h"
#include "xui/Core/XuiModule.h"
#include "xui/Core/XuiTimer.h"

using namespace xuitest;

namespace {

// One call of the result callback. The handle serves for comparison, as the box may be destroyed
// by the time the record is read.
struct Result {
    _XUIOBJ* box;
    int32_t result;
    std::string userData;  // the copy's bytes, "" without a copy
    uint32_t word;
};
struct Press {
    int32_t result;
    std::string button;
};

// The callbacks are free functions with no pointer to the fixture, so they report through these
// globals, which SetUp empties.
std::vector<int32_t> g_returns;
std::vector<Result> g_results;
std::vector<Press> g_presses;
std::vector<std::pair<uint32_t, int32_t>> g_timeline;
std::vector<std::string> g_destroyed;
// The result callback gets an address without a length. A test that passes user data must set this
// before the box reports; left at 0, a copy would be recorded as "".
size_t g_userDataSize = 0;

void OnResult(_XUIOBJ* box, int32_t result, void* userData, uint32_t word)
{
    const char* bytes = static_cast<const char*>(userData);
    // The bytes are taken out here because the box frees its copy when it is destroyed.
    g_results.push_back({box, result, bytes ? std::string(bytes, g_userDataSize) : std::string(), word});
}

void OnPress(_XUIOBJ*, int32_t result, _XUIOBJ* button)
{
    // Stores the id instead of the handle, so the record stays readable after the button has been
    // destroyed.
    g_presses.push_back({result, Xui::XuiObjectId(button)});
}

void OnTimeline(_XUIOBJ*, uint32_t state, int32_t ended)
{
    g_timeline.emplace_back(state, ended);
}

// Hooked to the owner's probe class. The answer reaches the owner as a message, apart from the
// result callback, so the tests can check when each of the two arrives.
void RecordReturn(_XUIOBJ*, XUIMessage* message)
{
    if (message->dwMessage == XM_MSG_RETURN)
        g_returns.push_back(static_cast<XUIMessageMessageBoxReturn*>(message->pvData)->nResult);
}

// As a message filter this also sees the box's children being destroyed. The box comes before
// them, which is why the tests look for "TheBox" at index 0.
XUIRESULT RecordDestroy(_XUIOBJ* hObj, XUIMessage* message)
{
    if (message->dwMessage == XM_DESTROY)
        g_destroyed.push_back(Xui::XuiObjectId(hObj));
    return XUI_S_OK;
}

const char* const kCaptions[] = {"Yes", "No"};

class XuiMessageBoxTest : public XuiSkinTest {
protected:
    void SetUp() override
    {
        XuiSkinTest::SetUp();
        ASSERT_EQ(XUI_S_OK, LoadSkin("MessageBoxSkin.xui", nullptr));
        Probe("Owner")->onMessage = &RecordReturn;
        mOwner = Create("Owner", "owner");
        XuiSetMouseUser(0);
        g_returns.clear();
        g_results.clear();
        g_presses.clear();
        g_timeline.clear();
        g_destroyed.clear();
        g_userDataSize = 0;
        XuiSetMessageFilter(&RecordDestroy);
    }

    void TearDown() override
    {
        // Taken out first, so that whatever the base teardown destroys does not reach the
        // recorder.
        XuiSetMessageFilter(nullptr);
        XuiElementSetFocus(nullptr);
        XuiSkinTest::TearDown();
    }

    // A null owner means the fixture's owner, so a test of a missing owner has to call
    // XuiShowMessageBoxEx itself.
    XUIRESULT Show(const char* visual, _XUIOBJ** box, _XUIOBJ* owner = nullptr)
    {
        return XuiShowMessageBoxEx(visual, 0, owner ? owner : mOwner, "Hello", "Shall we?", 2,
                                   const_cast<const char**>(kCaptions), 0, 0, box, &OnResult, &OnPress, &OnTimeline);
    }

    static _XUIOBJ* Find(_XUIOBJ* box, const char* id) { return Xui::XuiFindChildAll(box, id, nullptr); }

    // A missing button ends this helper but not the calling test, which runs on without the press.
    static void PressOn(_XUIOBJ* box, const char* id)
    {
        _XUIOBJ* button = Find(box, id);
        ASSERT_NE(nullptr, button) << id;
        Xui::XuiSendPress(button, XM_PRESS);
    }

    static Xui::XuiMessageBox* B(_XUIOBJ* box) { return Xui::XuiMessageBoxFromHandle(box); }

    // Runs the clock in frames of 16 ms until the box's timeline stops.
    static void Settle(_XUIOBJ* box)
    {
        // A box without a timeline returns at once. The limit of 100 frames, 1600 ms, keeps an
        // endless timeline from hanging the test. Timers are not run here, so a destruction
        // waiting for the timer pass is still pending afterwards.
        XUITimeline* timeline = nullptr;
        XuiElementGetTimeline(box, &timeline);
        for (int n = 0; timeline && n < 100 && !XUITimeline_IsStopped(timeline); ++n)
            XuiAnimRun(16);
    }

    std::vector<_XUIOBJ*> OwnerChildren() { return ChildrenOf(mOwner); }

    static std::string PresenterText(_XUIOBJ* presenter)
    {
        _XUIOBJ* part = XuiDynamicCast(presenter, Xui::XuiTextPresenter::s_hClass);
        return part ? static_cast<Xui::XuiTextPresenter*>(part->pInstance)->m_Text : "<none>";
    }

    _XUIOBJ* mOwner = nullptr;
};

TEST_F(XuiMessageBoxTest, ShowFillsTheBoxUnderItsOwnerAndPlaysItsWayIn)
{
    _XUIOBJ* box = nullptr;
    ASSERT_EQ(XUI_S_OK, Show("Box", &box));
    ASSERT_NE(nullptr, box);
    EXPECT_EQ((std::vector<_XUIOBJ*>{box}), OwnerChildren());
    // No frame has run since the call, so the box must still be on its way in.
    EXPECT_EQ(Xui::XUI_MSGBOX_OPENING, B(box)->m_nState);
    EXPECT_EQ(mOwner, B(box)->m_hOwner);
    // The skin's folder is the box's base path.
    EXPECT_EQ(XuiVisualGetBasePath(nullptr), Xui::XuiSceneFromHandle(box)->m_BasePath);

    EXPECT_EQ("Hello", PresenterText(Find(box, "Title")));
    EXPECT_EQ("Shall we?", PresenterText(Find(box, "MessageText")));
    struct Caption {
        const char* button;
        const char* text;
    };
    // "CloseButton" has no number after "Button": it takes the first caption;
    // 12 is beyond the two captions.
    const Caption captions[] = {{"Button0", "Yes"}, {"Button1", "No"}, {"CloseButton", "Yes"}, {"Button12", "Keep"}};
    for (const Caption& c : captions) {
        Xui::XuiControl* button = Xui::XuiControlFromHandle(Find(box, c.button));
        ASSERT_NE(nullptr, button) << c.button;
        EXPECT_EQ(c.text, button->m_Text) << c.button;
        // The caption reached the button's look as well.
        EXPECT_EQ(c.text, PresenterText(Find(button->m_hVisual, "Label"))) << c.button;
    }
    // The box serves the pointer user now.
    EXPECT_EQ(0u, Xui::XuiSceneFromHandle(box)->m_nFocusUser);

    Settle(box);
    EXPECT_EQ(Xui::XUI_MSGBOX_IDLE, B(box)->m_nState);
    // The way in reports state 1 twice: with ended 0 when it starts and with ended 1 when it is
    // over.
    EXPECT_EQ((std::vector<std::pair<uint32_t, int32_t>>{{1, 0}, {1, 1}}), g_timeline);
}

TEST_F(XuiMessageBoxTest, PressOnANumberedButtonAnswersOnceAndTheBoxGoesAfterItsWayOut)
{
    _XUIOBJ* box = nullptr;
    ASSERT_EQ(XUI_S_OK, Show("Box", &box));
    // Opening: presses are swallowed.
    PressOn(box, "Button1");
    EXPECT_TRUE(g_presses.empty());
    Settle(box);

    PressOn(box, "Button1");
    ASSERT_EQ(1u, g_presses.size());
    EXPECT_EQ(1, g_presses[0].result);
    EXPECT_EQ("Button1", g_presses[0].button);
    // The owner has its answer within the press, while the result callback waits until the way out
    // has played.
    EXPECT_EQ((std::vector<int32_t>{1}), g_returns);
    EXPECT_EQ(Xui::XUI_MSGBOX_CLOSING, B(box)->m_nState);
    EXPECT_TRUE(g_results.empty());
    // Closing: swallowed too, and a second close is refused.
    PressOn(box, "Button0");
    EXPECT_EQ(1u, g_presses.size());
    EXPECT_EQ(XUI_E_FAIL, Xui::XuiMessageBox_Close(box));

    Settle(box);
    ASSERT_EQ(1u, g_results.size());
    EXPECT_EQ(box, g_results[0].box);
    EXPECT_EQ(1, g_results[0].result);
    EXPECT_EQ("", g_results[0].userData);
    EXPECT_EQ(0u, g_results[0].word);
    // The end comes in two steps: after the last frame the box is unlinked and the focus is gone,
    // but the object lives on until the timer pass below.
    EXPECT_TRUE(OwnerChildren().empty());
    EXPECT_EQ(nullptr, XuiElementGetUserFocus(0));
    EXPECT_TRUE(g_destroyed.empty());
    XuiTimersRun(0);
    EXPECT_EQ("TheBox", g_destroyed.at(0));
    // Neither the way out nor the destruction may answer a second time.
    EXPECT_EQ((std::vector<int32_t>{1}), g_returns);
    EXPECT_EQ(1u, g_results.size());
}

TEST_F(XuiMessageBoxTest, PressesWithoutAValidNumberOnlyReachThePressCallback)
{
    _XUIOBJ* box = nullptr;
    ASSERT_EQ(XUI_S_OK, Show("Box", &box));
    Settle(box);
    struct Case {
        const char* source;
        bool button;
        size_t presses;  // press callbacks after this case
    };
    const Case cases[] = {
        // 12 is not below 10; "CloseButton" has no digit after "Button".
        {"Button12", true, 1},
        {"CloseButton", true, 2},
        // Not buttons: nothing at all.
        {"Knob", false, 2},
        {"Pic", false, 2},
    };
    // The expected counts add up over the cases: 1 after "Button12", 2 after "CloseButton", then
    // unchanged for the two that are no buttons.
    for (const Case& c : cases) {
        _XUIOBJ* source = Find(box, c.source);
        ASSERT_NE(nullptr, source) << c.source;
        // A button gets a real press. For the other elements the press notification is bubbled up
        // from them by hand, to show that the box looks at what kind of object the source is.
        if (c.button)
            Xui::XuiSendPress(source, XM_PRESS);
        else
            XuiBubbleNotify(source, XN_PRESS, source, 0, nullptr);
        EXPECT_EQ(c.presses, g_presses.size()) << c.source;
    }
    // The press callback gets -1 for a button without a usable number, and the box stays open and
    // idle.
    for (const Press& press : g_presses)
        EXPECT_EQ(-1, press.result) << press.button;
    EXPECT_TRUE(g_returns.empty());
    EXPECT_TRUE(g_results.empty());
    EXPECT_EQ(Xui::XUI_MSGBOX_IDLE, B(box)->m_nState);
    EXPECT_EQ((std::vector<_XUIOBJ*>{box}), OwnerChildren());
}

TEST_F(XuiMessageBoxTest, BoxWithoutWayOutGoesWithinThePressAndIsDestroyedOnTheNextTimerPass)
{
    _XUIOBJ* box = nullptr;
    ASSERT_EQ(XUI_S_OK, Show("NoBackFrom", &box));
    Settle(box);
    PressOn(box, "Button0");
    EXPECT_EQ((std::vector<int32_t>{0}), g_returns);
    ASSERT_EQ(1u, g_results.size());
    EXPECT_EQ(0, g_results[0].result);
    EXPECT_TRUE(OwnerChildren().empty());
    // The object outlives the press until the timer pass, so its handle can still be used for the
    // second close below.
    EXPECT_TRUE(g_destroyed.empty());
    // The box has gone: closing it again is refused and reports nothing more.
    EXPECT_EQ(XUI_E_FAIL, Xui::XuiMessageBox_Close(box));
    EXPECT_EQ(1u, g_results.size());
    XuiTimersRun(0);
    EXPECT_EQ("TheBox", g_destroyed.at(0));
}

TEST_F(XuiMessageBoxTest, CloseFromCodePlaysTheWayOutOrDestroysAtOnce)
{
    _XUIOBJ* box = nullptr;
    ASSERT_EQ(XUI_S_OK, Show("Box", &box));
    Settle(box);
    EXPECT_EQ(XUI_S_OK, Xui::XuiMessageBox_Close(box));
    EXPECT_EQ(Xui::XUI_MSGBOX_CLOSING, B(box)->m_nState);
    EXPECT_EQ(XUI_E_FAIL, Xui::XuiMessageBox_Close(box));
    Settle(box);
    ASSERT_EQ(1u, g_results.size());
    // No button was chosen, so the result is -1.
    EXPECT_EQ(-1, g_results[0].result);
    XuiTimersRun(0);
    EXPECT_EQ("TheBox", g_destroyed.at(0));

    // Without a way out: gone and destroyed within the call.
    g_results.clear();
    // Emptied so that index 0 below is the second box and not the first one.
    g_destroyed.clear();
    ASSERT_EQ(XUI_S_OK, Show("NoBackFrom", &box));
    Settle(box);
    EXPECT_EQ(XUI_S_OK, Xui::XuiMessageBox_Close(box));
    EXPECT_EQ(1u, g_results.size());
    // No timer pass has run for this box: closing from code destroys it directly, whereas a press
    // leaves that to the next pass.
    EXPECT_EQ("TheBox", g_destroyed.at(0));
    EXPECT_TRUE(OwnerChildren().empty());
    // No answer to the owner, no press.
    EXPECT_TRUE(g_returns.empty());
    EXPECT_TRUE(g_presses.empty());

    EXPECT_EQ(XUI_E_INVALID_OBJECT, Xui::XuiMessageBox_Close(mOwner));
}

TEST_F(XuiMessageBoxTest, BoxWithoutWayInStaysShownWhileTheCallFails)
{
    _XUIOBJ* box = nullptr;
    // The call fails and still hands the box back, so a caller must not take the failure to mean
    // that no box exists.
    EXPECT_EQ(XUI_E_FAIL, Show("NoTo", &box));
    ASSERT_NE(nullptr, box);
    EXPECT_EQ((std::vector<_XUIOBJ*>{box}), OwnerChildren());
    EXPECT_EQ(Xui::XUI_MSGBOX_IDLE, B(box)->m_nState);
    // It takes presses at once; without a way out it goes within the press.
    PressOn(box, "Button1");
    EXPECT_EQ((std::vector<int32_t>{1}), g_returns);
    EXPECT_EQ(1u, g_results.size());
    XuiTimersRun(0);
    EXPECT_EQ("TheBox", g_destroyed.at(0));
}

TEST_F(XuiMessageBoxTest, VisualsThatCannotMakeABoxLeaveNothing)
{
    // An owner without an element part takes no children.
    Probe("Loner", "");
    _XUIOBJ* loner = nullptr;
    ASSERT_EQ(XUI_S_OK, XuiCreateObject("Loner", &loner));
    mRoots.push_back(loner);
    struct Case {
        const char* visual;
        _XUIOBJ* owner;  // null: the owner of the fixture
        bool noOwner;
    };
    const Case cases[] = {
        {"Missing", nullptr, false}, {"Empty", nullptr, false}, {"NotABox", nullptr, false},
        {"Box", nullptr, true},
        // The owner takes no children: the new box is destroyed.
        {"Box", loner, false},
    };
    for (const Case& c : cases) {
        // A marker that is never dereferenced. It must come back unchanged, which shows that a
        // failed call leaves the caller's variable alone.
        _XUIOBJ* box = reinterpret_cast<_XUIOBJ*>(1);
        // Show would replace the null owner with the fixture's, so this case calls the function
        // directly.
        XUIRESULT hr = c.noOwner ? XuiShowMessageBoxEx(c.visual, 0, nullptr, "t", "m", 0, nullptr, 0, 0, &box,
                                                       nullptr, nullptr, nullptr)
                                 : Show(c.visual, &box, c.owner);
        EXPECT_TRUE(XUI_FAILED(hr)) << c.visual;
        EXPECT_EQ(reinterpret_cast<_XUIOBJ*>(1), box) << c.visual;
        EXPECT_TRUE(OwnerChildren().empty()) << c.visual;
    }
    // The box argument may be null, and failing must not write through it.
    EXPECT_EQ(XUI_E_FAIL, Show("Missing", nullptr));
    EXPECT_EQ(XUI_E_FAIL, Show("Empty", nullptr));
    // The scene that is no box, then the box that could not be linked, were
    // destroyed (their children after them).
    ASSERT_GE(g_destroyed.size(), 2u);
    // The order follows the case table: "NotABox" comes before the box whose owner takes no
    // children.
    EXPECT_EQ("Plain", g_destroyed[0]);
    EXPECT_EQ("TheBox", g_destroyed[1]);
}

TEST_F(XuiMessageBoxTest, VisualWithSeveralChildrenSaysSoAndUsesTheFirst)
{
    // The warning goes to stdout, so capturing has to start before the box is shown.
    testing::internal::CaptureStdout();
    _XUIOBJ* box = nullptr;
    // Without frames to play the call fails, and the box stays.
    EXPECT_EQ(XUI_E_FAIL, Show("Twins", &box));
    std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, said.find("More than one children in messagebox visual.\n")) << said;
    EXPECT_STREQ("First", Xui::XuiObjectId(box));
}

TEST_F(XuiMessageBoxTest, UserDataIsCopiedOnlyForAResultCallbackAndGoesWithTheBox)
{
    _XUIOBJ* box = nullptr;
    // This visual has no way in, so the box is idle at once and can be given init records by hand
    // without playing frames.
    ASSERT_EQ(XUI_E_FAIL, Show("NoTo", &box));
    char data[] = "page 7";
    // 7 bytes: the six characters and the terminator.
    g_userDataSize = sizeof(data);
    Xui::XuiMessageBoxParams params = {};
    params.cbSize = sizeof(params);
    params.hOwner = mOwner;
    params.cbUserData = sizeof(data);
    params.pvUserData = data;
    XUIMessageInit init = {&params};
    // Without a result callback there is nothing to hand the copy to.
    EXPECT_EQ(XUI_S_OK, XuiSendMessageData(box, XM_INIT, &init, sizeof(init)));
    EXPECT_EQ(nullptr, B(box)->m_pUserData);

    params.pfnResult = &OnResult;
    EXPECT_EQ(XUI_S_OK, XuiSendMessageData(box, XM_INIT, &init, sizeof(init)));
    ASSERT_NE(nullptr, B(box)->m_pUserData);
    EXPECT_NE(static_cast<void*>(data), B(box)->m_pUserData);
    // Changing the source after the init shows that the box reports its own copy: the result still
    // starts with a small "p".
    data[0] = 'P';
    PressOn(box, "Button0");
    ASSERT_EQ(1u, g_results.size());
    // Built with the explicit length 7, so the comparison covers the terminator too.
    EXPECT_EQ(std::string("page 7", sizeof(data)), g_results[0].userData);
    // The copy is freed with the box (the leak check sees it otherwise).
    XuiTimersRun(0);
    EXPECT_EQ("TheBox", g_destroyed.at(0));

    // Other init records are not read as the box's.
    ASSERT_EQ(XUI_E_FAIL, Show("NoTo", &box));
    XuiSceneInitData scene = {"Data/", "Page.xui", nullptr, nullptr, nullptr};
    init.pvInitData = &scene;
    EXPECT_EQ(static_cast<XUIRESULT>(0x80070057u), XuiSendMessageData(box, XM_INIT, &init, sizeof(init)));
    EXPECT_EQ(static_cast<XUIRESULT>(0x80070057u), XuiSendMessageData(box, XM_INIT, nullptr, 0));
}

TEST_F(XuiMessageBoxTest, ShowMessageBoxUsesTheVisualNamedAfterTheClass)
{
    EXPECT_EQ(XUI_E_FAIL, XuiShowMessageBox(mOwner, "t", "m", 2, const_cast<const char**>(kCaptions)));
    // "NoTo" also returns XUI_E_FAIL but leaves a box standing; the empty child list shows that
    // here none was left.
    EXPECT_TRUE(OwnerChildren().empty());
}

}  // namespace
