// The stage's button classes, built by class name under a parent that
// records what reaches it.
#include "CameraSceneTestSupport.h"
#include "IStage/ISButton.h"
#include "IStage/ISCastTo.h"
#include "xui/Class/XuiButtonClass.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiTextPresenterClass.h"
#include "xui/Class/XuiVisualClass.h"
#include "xui/Core/XuiAlloc.h"
#include "xui/Core/XuiFocus.h"
#include "xui/Core/XuiTimeline.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using IStage::ISCastTo;
using stagetest::CameraSceneTest;

// One list shared by the parent, the slots and the tests, so entries from different senders stand
// in the order they happened. SetUp empties it, and a test clears it again before each step whose
// reports it wants to see alone.
std::vector<std::string>& Heard()
{
    static std::vector<std::string> lines;
    return lines;
}

// The parent: writes down each notification code and timeline end it gets.
class ButtonParent : public XuiObjectImplBase<ButtonParent> {
public:
    static constexpr const char* kClassName = "ButtonTestParent";
    static constexpr const char* kBaseClassName = "XuiElement";

    // The payload is read only for the timeline code, because pvData is taken to be an
    // ISTimelineStateChanged there and may be something else for other codes. A record whose hObj
    // is the sender and whose state is 1 becomes a line such as "notify 101 self 1".
    XUIRESULT OnNotify(XUINotify* notify, int32_t& handled)
    {
        handled = 1;
        std::string line = "notify " + std::to_string(notify->dwNotify);
        if (notify->dwNotify == XN_TIMELINE_STATE_CHANGED) {
            const ISTimelineStateChanged* record = static_cast<ISTimelineStateChanged*>(notify->pvData);
            line += record->hObj == notify->hObjSource ? " self" : " other";
            line += " " + std::to_string(record->state);
        }
        Heard().push_back(line);
        return XUI_S_OK;
    }
    XUIRESULT OnTimelineEnd(_XUIOBJ* source, int32_t& handled)
    {
        handled = 1;
        // The source counts as the child only when the test has stored that handle in
        // sExpectedSource before the message is sent. Otherwise the plain "timeline end" is
        // written and the comparison in the test fails.
        Heard().push_back(source == sExpectedSource ? "timeline end from child" : "timeline end");
        return XUI_S_OK;
    }

    static _XUIOBJ* sExpectedSource;
};
_XUIOBJ* ButtonParent::sExpectedSource = nullptr;

// Where a visual's timeline stands: run state, range and time.
struct TimelineState {
    int32_t run, start, end, time;
    // Time is compared as well as the range, so a replay of the same range from another frame also
    // counts as a change.
    bool operator==(const TimelineState& o) const
    {
        return run == o.run && start == o.start && end == o.end && time == o.time;
    }
};

// Drives one control at a time by sending it messages directly, with no frames run. What the
// control reports is read from Heard(), and what its visual plays is read from the timeline
// through StateOf.
class ButtonTest : public CameraSceneTest {
protected:
    void SetUp() override
    {
        CameraSceneTest::SetUp();
        // The class has to be registered and the inheriting tree built before Make can create the
        // parent by its class name.
        ASSERT_EQ(XUI_S_OK, ButtonParent::Register());
        XuiBuildInheritingTree();
        Heard().clear();
        mParent = Make("ButtonTestParent", 0, 0, 480, 272);
    }
    void TearDown() override
    {
        // Objects go in reverse order of creation and before Unregister, so no ButtonTestParent
        // instance outlives its class. The emptied list leaves no destroyed handle behind for the
        // base TearDown.
        for (auto it = mRoots.rbegin(); it != mRoots.rend(); ++it)
            XuiDestroyObject(*it);
        mRoots.clear();
        ButtonParent::Unregister();
        CameraSceneTest::TearDown();
    }

    // A control of the class under the parent with a visual of its own size
    // whose timeline has the standard, disabled and press ranges.
    _XUIOBJ* MakeControl(const char* className)
    {
        _XUIOBJ* control = Make(className, 10, 10, 40, 40, mParent);
        _XUIOBJ* visual = nullptr;
        EXPECT_EQ(XUI_S_OK, XuiCreateObject("XuiVisual", &visual));
        // The visual is attached by hand, so both directions have to be set: the control's handle
        // to its visual and the visual's owner.
        Xui::XuiControlFromHandle(control)->m_hVisual = visual;
        Xui::XuiVisualFromHandle(visual)->m_hOwner = control;
        XuiElementSetBounds(visual, 40, 40);
        // The start frames all differ, so a test can tell from the start alone which range plays:
        // 0 is Normal, 6 is NormalDisable, 10 is Press and 30 is PressDisable.
        const XUINamedFrame named[] = {{"Normal", 0, 0, -1},        {"EndNormal", 5, 0, -1},
                                       {"NormalDisable", 6, 0, -1}, {"EndNormalDisable", 8, 0, -1},
                                       {"Press", 10, 0, -1},        {"EndPress", 20, 0, -1},
                                       {"PressDisable", 30, 0, -1}, {"EndPressDisable", 40, 0, -1}};
        XUITimeline* tl = static_cast<XUITimeline*>(XuiAllocFunc(sizeof(XUITimeline)));
        XUITimeline_Construct(tl);
        tl->hOwner = Xui::XuiElementFromHandle(visual)->m_hObj;
        tl->pNamedFrames = static_cast<XUINamedFrame*>(XuiAllocFunc(sizeof(named)));
        std::copy(std::begin(named), std::end(named), tl->pNamedFrames);
        tl->nNamedFrames = uint32_t(std::size(named));
        EXPECT_EQ(XUI_S_OK, XuiElementSetTimeline(visual, tl));
        // The length is set once the timeline is attached, and 60 leaves room beyond frame 40, the
        // last named one.
        tl->nAnimLength = 60;
        return control;
    }

    // Needs a control whose visual carries a timeline, as MakeControl builds it; neither pointer
    // is checked.
    static TimelineState StateOf(_XUIOBJ* control)
    {
        XUITimeline* tl = nullptr;
        XuiElementGetTimeline(Xui::XuiControlFromHandle(control)->m_hVisual, &tl);
        return TimelineState{tl->ctl.nRunState, tl->ctl.nStartFrame, tl->ctl.nEndFrame, tl->nTime};
    }

    static void Mouse(_XUIOBJ* control, uint32_t id)
    {
        // The point (20, 20) lies inside the control's box, which runs from 10 to 50 on both axes
        // under a parent at the origin.
        XUIMessageMouse mouse = {};
        mouse.x = 20.0f;
        mouse.y = 20.0f;
        XuiSendMessageData(control, id, &mouse, sizeof(mouse));
    }
    static void Send(_XUIOBJ* control, uint32_t id, int32_t value)
    {
        // The value travels as the address of this function's own copy, so anything the control
        // writes back is lost to the caller. A message that answers through its payload has to be
        // sent directly.
        XuiSendMessageData(control, id, &value, sizeof(value));
    }
    static void TimelineEnd(_XUIOBJ* control)
    {
        // Reports the end by hand, with the control itself as the source, so a test decides when a
        // range is over without stepping the clock. The timeline's own frame and time are not
        // moved by this helper.
        XuiSendMessageData(control, XM_TIMELINE_END, &control, sizeof(control));
    }

    _XUIOBJ* mParent = nullptr;
};

using Lines = std::vector<std::string>;

TEST_F(ButtonTest, ButtonSignalsFireInOrderBeforeThePress)
{
    _XUIOBJ* control = MakeControl("ISButton");
    IStage::ISButton* button = ISCastTo<IStage::ISButton>(control);
    ASSERT_NE(nullptr, button);

    // Without slots the press alone is reported.
    Mouse(control, XM_MOUSE_DOWN);
    EXPECT_EQ(Lines{"notify 1"}, Heard());

    Heard().clear();
    // Starts as true so that the false expected later also proves that the slot ran and looked.
    bool visualStartedInSlot = true;
    button->m_SigPressWithButton.connect([&, button](IStage::ISButton* sender) {
        Heard().push_back(sender == button ? "signal with button" : "signal with another");
    });
    // This signal is connected second but expected first: the button fixes the order between its
    // two signals, not the order of connecting.
    button->m_SigPress.connect([&, control] {
        Heard().push_back("signal");
        visualStartedInSlot = StateOf(control).start == 10;
    });
    // A second press: the visual is reset first so the check in the slot
    // sees the press range only when it has started.
    Send(control, XM_SET_ENABLE_STATE, 1);
    XuiControlPlayStandardVisual(control);
    Mouse(control, XM_MOUSE_DOWN);
    EXPECT_EQ((Lines{"signal", "signal with button", "notify 1"}), Heard());
    // Inside the slot the range did not yet start at 10, and after the message it does. The press
    // visual therefore starts only after m_SigPress has fired.
    EXPECT_FALSE(visualStartedInSlot);
    EXPECT_EQ(10, StateOf(control).start);

    // The button takes the press itself, so lifting the finger reports
    // no release.
    Heard().clear();
    Mouse(control, XM_MOUSE_UP);
    EXPECT_TRUE(Heard().empty());
    EXPECT_EQ(0, ISCastTo<Xui::XuiButton>(control)->m_bPressed);
}

TEST_F(ButtonTest, ASlotThatDestroysTheButtonEndsThePressThere)
{
    // Either signal's slot may close the page the button is on.
    for (bool first : {true, false}) {
        _XUIOBJ* control = MakeControl("ISButton");
        IStage::ISButton* button = ISCastTo<IStage::ISButton>(control);
        ASSERT_NE(nullptr, button);
        int later = 0;
        if (first) {
            // The handle is captured by value, so it can still be tested for validity once the
            // button is gone. The second signal gets a counter here because it would fire next: a
            // count of 0 shows that the press stopped after the first signal.
            button->m_SigPress.connect([control] { XuiDestroyObject(control); });
            button->m_SigPressWithButton.connect([&later](IStage::ISButton*) { ++later; });
        } else {
            button->m_SigPressWithButton.connect([control](IStage::ISButton*) { XuiDestroyObject(control); });
        }
        Heard().clear();
        Mouse(control, XM_MOUSE_DOWN);
        EXPECT_FALSE(XuiHandleIsValid(control)) << first;
        EXPECT_EQ(0, later) << first;
        // The parent hears nothing either, since the notification comes after both signals and the
        // button no longer exists by then.
        EXPECT_TRUE(Heard().empty()) << first;
    }
}

TEST_F(ButtonTest, DisablingKeepsTheVisualAndRefusesTheNextPress)
{
    // The plain button replays its visual on the change; the stage button
    // does not.
    struct Case {
        const char* className;
        bool replays;
    };
    for (const Case& c : {Case{"XuiButton", true}, Case{"ISButton", false}}) {
        _XUIOBJ* control = MakeControl(c.className);
        Mouse(control, XM_MOUSE_DOWN);
        // Taken while the press range is set, so the comparison after the enable message shows
        // whether that message alone touched the visual. XuiButton must differ from it and
        // ISButton must match it in run state, range and time.
        const TimelineState pressed = StateOf(control);
        EXPECT_EQ(10, pressed.start) << c.className;
        Send(control, XM_SET_ENABLE_STATE, 0);
        EXPECT_EQ(0, XuiControlIsEnabled(control)) << c.className;
        EXPECT_EQ(c.replays, !(StateOf(control) == pressed)) << c.className;
    }

    _XUIOBJ* control = MakeControl("ISButton");
    IStage::ISButton* button = ISCastTo<IStage::ISButton>(control);
    int signals = 0;
    button->m_SigPress.connect([&signals] { ++signals; });
    button->m_SigPressWithButton.connect([&signals](IStage::ISButton*) { ++signals; });
    Send(control, XM_SET_ENABLE_STATE, 0);
    // Taken after the disabling, so only the refused press could make a difference.
    const TimelineState before = StateOf(control);
    Heard().clear();
    Mouse(control, XM_MOUSE_DOWN);
    EXPECT_EQ(0, signals);
    EXPECT_TRUE(Heard().empty());
    EXPECT_TRUE(StateOf(control) == before);

    Send(control, XM_SET_ENABLE_STATE, 1);
    Mouse(control, XM_MOUSE_DOWN);
    // Both slots raise the same counter, so one accepted press counts 2, and the refused one
    // before it added nothing.
    EXPECT_EQ(2, signals);
    EXPECT_EQ(Lines{"notify 1"}, Heard());
}

TEST_F(ButtonTest, ButtonTextAndBounds)
{
    for (bool withPresenter : {false, true}) {
        _XUIOBJ* control = MakeControl("ISButton");
        IStage::ISButton* button = ISCastTo<IStage::ISButton>(control);
        _XUIOBJ* presenter = nullptr;
        if (withPresenter) {
            _XUIOBJ* visual = Xui::XuiControlFromHandle(control)->m_hVisual;
            // The figure is added ahead of the presenter, so the search has to pass over a child
            // of another class instead of taking the first one.
            _XUIOBJ* figure = nullptr;
            ASSERT_EQ(XUI_S_OK, XuiCreateObject("XuiFigure", &figure));
            ASSERT_EQ(XUI_S_OK, XuiElementAddChild(visual, figure));
            ASSERT_EQ(XUI_S_OK, XuiCreateObject("XuiTextPresenter", &presenter));
            XuiElementSetBounds(presenter, 40, 40);
            ASSERT_EQ(XUI_S_OK, XuiElementAddChild(visual, presenter));
        }
        EXPECT_EQ(XUI_S_OK, button->SetText("Go on"));
        ASSERT_NE(nullptr, button->GetText());
        EXPECT_STREQ("Go on", button->GetText());

        // Both boxes start at 40 by 40. The control must become 120 by 30 in either pass, and the
        // presenter must follow when there is one; without one the pointer stays null and the text
        // is still kept.
        button->SetBounder(120, 30);
        const Xui::XuiElement* element = Xui::XuiElementFromHandle(control);
        EXPECT_FLOAT_EQ(120, element->m_Width);
        EXPECT_FLOAT_EQ(30, element->m_Height);
        if (!withPresenter) {
            EXPECT_EQ(nullptr, button->m_pTextPresenter);
            continue;
        }
        ASSERT_NE(nullptr, button->m_pTextPresenter);
        EXPECT_EQ(presenter, button->m_pTextPresenter->m_hObj);
        EXPECT_FLOAT_EQ(120, Xui::XuiElementFromHandle(presenter)->m_Width);
        EXPECT_FLOAT_EQ(30, Xui::XuiElementFromHandle(presenter)->m_Height);
    }
}

TEST_F(ButtonTest, ButtonFindsTheTextOfTheVisualMadeAtInitResources)
{
    // The control base makes the visual when resources are made: the text
    // presenter is looked for after that.
    // A skin of its own in the test's temporary folder (loading writes its
    // cache beside it).
    const std::string skin = ::testing::TempDir() + "ButtonTestSkin" + std::to_string(getpid()) + ".xui";
    {
        // The stream lives in its own block so that it is closed, and the text written out, before
        // the skin is loaded.
        std::ofstream out(skin);
        out << "<XuiCanvas><XuiVisual><Properties><Id>Plain</Id><Width>40</Width><Height>20</Height></Properties>"
               "<XuiTextPresenter><Properties><Id>text</Id><Width>40</Width><Height>20</Height></Properties>"
               "</XuiTextPresenter></XuiVisual></XuiCanvas>\n";
    }
    ASSERT_EQ(XUI_S_OK, XuiLoadVisualFromText(skin.c_str(), ""));
    _XUIOBJ* control = Make("ISButton", 10, 10, 40, 20, mParent);
    IStage::ISButton* button = ISCastTo<IStage::ISButton>(control);
    // Names the visual by the Id written in the skin. The presenter can only come from that
    // visual, because no visual is attached by hand here.
    Xui::XuiControlFromHandle(control)->m_Visual = "Plain";
    XuiSendMessageData(control, XM_INIT_RESOURCES, nullptr, 0);
    _XUIOBJ* visual = Xui::XuiControlFromHandle(control)->m_hVisual;
    ASSERT_NE(nullptr, visual);
    ASSERT_NE(nullptr, button->m_pTextPresenter);
    _XUIOBJ* text = nullptr;
    XuiElementGetFirstChild(visual, &text);
    ASSERT_NE(nullptr, text);
    // Outer handles are compared because the two handles may name different class levels of the
    // same object.
    EXPECT_EQ(XuiGetOuter(text), XuiGetOuter(button->m_pTextPresenter->m_hObj));
    XuiFreeVisuals("");
    std::remove(skin.c_str());
    // Swaps the last three letters, so a name ending in ".xui" gives the cache file ending in
    // ".xub".
    std::remove((skin.substr(0, skin.size() - 3) + "xub").c_str());
}

TEST_F(ButtonTest, AutoButtonReportsTheReleaseAtTheEndOfItsPressRange)
{
    _XUIOBJ* control = MakeControl("ISAutoButton");
    Mouse(control, XM_MOUSE_DOWN);
    EXPECT_EQ(Lines{"notify 1"}, Heard());
    EXPECT_EQ(10, StateOf(control).start);

    // The finger lifts while the range still plays: nothing yet.
    Heard().clear();
    Mouse(control, XM_MOUSE_UP);
    EXPECT_TRUE(Heard().empty());

    TimelineEnd(control);
    EXPECT_EQ(Lines{"notify 18"}, Heard());
    // A later end (another visual play) reports nothing more.
    TimelineEnd(control);
    // The list was not cleared since the first end, so a single line means the second end added
    // none.
    EXPECT_EQ(Lines{"notify 18"}, Heard());

    // Disabled: the disabled press range plays and nothing is reported.
    Heard().clear();
    Send(control, XM_SET_ENABLE_STATE, 0);
    Mouse(control, XM_MOUSE_DOWN);
    // Unlike ISButton, which leaves its visual alone when disabled, this class answers the press
    // with the range from 30 to 40. When that range ends it goes back to the disabled rest range
    // at 6.
    EXPECT_EQ(30, StateOf(control).start);
    Mouse(control, XM_MOUSE_UP);
    TimelineEnd(control);
    EXPECT_TRUE(Heard().empty());
    EXPECT_EQ(0, ISCastTo<Xui::XuiButton>(control)->m_bPressed);
    EXPECT_EQ(6, StateOf(control).start);
}

TEST_F(ButtonTest, IndicatorButtonAndNoFocusControlReportTheirTimelineEnd)
{
    _XUIOBJ* indicator = MakeControl("ISIndicatorButton");
    // Must be set before the end is sent, since the parent compares the source while it handles
    // the message.
    ButtonParent::sExpectedSource = indicator;
    TimelineEnd(indicator);
    EXPECT_EQ(Lines{"timeline end from child"}, Heard());

    Heard().clear();
    _XUIOBJ* plain = MakeControl("ISNoFocusControl");
    TimelineEnd(plain);
    EXPECT_EQ(Lines{"notify 101 self 1"}, Heard());

    int32_t want = 1;
    // Sent directly rather than through Send, because the control answers by writing into the
    // caller's variable: it turns the 1 into 0.
    XuiSendMessageData(plain, XM_WANT_FOCUS, &want, sizeof(want));
    EXPECT_EQ(0, want);
}

}  // namespace
