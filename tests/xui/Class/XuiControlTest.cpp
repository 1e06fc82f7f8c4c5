/*
 * Checks how a control finds its visual in the loaded skins, passes its text on to the presenters
 * inside, and plays named frame ranges on the visual's timeline when its enable state or focus
 * changes. A test usually makes a control, drives it by a call, property or message, and then
 * inspects the visual, the range last played or the global message log. Scene skins are loaded and
 * the host prefix is set before controls are made under a host, because the lookup happens while
 * they are made. A visual can be dropped and loaded again at any time, since the control itself
 * keeps the visual's name and the text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "XuiClassTestSupport.h"
#include "xui/Class/XuiTextPresenterClass.h"
#include "xui/Core/XuiFocus.h"
#include "xui/Core/XuiObjectDataBinary.h"
#include "xui/Core/XuiPropVal.h"

namespace {

using xuitest::PlayedRange;
using xuitest::XuiSkinTest;

class XuiControlTest : public XuiSkinTest {
protected:
    void SetUp() override
    {
        XuiSkinTest::SetUp();
        // Loaded without a prefix, this is the default skin, which is searched when a scene's own
        // skins lack a name.
        ASSERT_EQ(XUI_S_OK, LoadSkin("ControlSkin.xui", nullptr));
    }

    // Marks the visual's timeline so that a test sees whether anything played.
    static void Mark(_XUIOBJ* visual)
    {
        XUITimeline* timeline = nullptr;
        XuiElementGetTimeline(visual, &timeline);
        // A failed assertion here leaves only this helper, not the calling test, which would go on
        // with an unmarked timeline.
        ASSERT_NE(nullptr, timeline);
        // No real range looks like this: start frames are not negative, an end of -1 means "to the
        // end of the timeline", and the loop flag is 0 or 1.
        timeline->ctl.nStartFrame = -7;
        timeline->ctl.nEndFrame = -7;
        timeline->ctl.bLoop = -7;
    }

    static std::string PresenterText(_XUIOBJ* control, const char* id)
    {
        _XUIOBJ* presenter = Xui::XuiFindChild(VisualOf(control), id, nullptr);
        _XUIOBJ* part = XuiDynamicCast(presenter, Xui::XuiTextPresenter::s_hClass);
        return part ? static_cast<Xui::XuiTextPresenter*>(part->pInstance)->m_Text : "<none>";
    }

    // Must hold the same three values that Mark writes, or the "nothing played" checks fail.
    static constexpr PlayedRange kNothing{-7, -7, -7};
};

TEST_F(XuiControlTest, NoVisualLeavesTextImageAndCallsWorking)
{
    // Written exactly like this, the name also turns off the class fallback, which would otherwise
    // find the "XuiControl" visual.
    _XUIOBJ* control = MakeControl("XuiControl", "<no visual>");
    EXPECT_EQ(nullptr, VisualOf(control));
    EXPECT_EQ(XUI_S_OK, SetString(control, "Text", "hello"));
    EXPECT_EQ(XUI_S_OK, SetString(control, "ImagePath", "pic.png"));
    Xui::XuiControl* c = Xui::XuiControlFromHandle(control);
    EXPECT_EQ("hello", c->m_Text);
    EXPECT_EQ("pic.png", c->m_ImagePath);
    EXPECT_EQ("<no visual>", c->m_Visual);
    // A control without a visual gives XUI_E_FAIL from the play functions; an object that is no
    // control gives XUI_E_INVALID_OBJECT instead.
    EXPECT_EQ(XUI_E_FAIL, XuiControlPlayStandardVisual(control));
    EXPECT_EQ(XUI_E_FAIL, XuiControlPlayVisualRange(control, "Normal", nullptr, nullptr));
    EXPECT_EQ(XUI_E_FAIL, XuiControlPlayOptionalVisual(control, "Normal", nullptr, nullptr, nullptr));
    EXPECT_EQ(XUI_E_FAIL, XuiControlPlayStandardVisualOnFocusChanging(control, 1));

    // A differently written "<no visual>" is tried as a name, then as the
    // class names of a built-in class; a failure is no error.
    _XUIOBJ* builtin = MakeControl("XuiControl", "<No Visual>", nullptr, "builtin");
    EXPECT_EQ("XuiControl", VisualId(builtin));
    Probe("StageLabel", "XuiControl");
    _XUIOBJ* stage = MakeControl("StageLabel", "<No Visual>", nullptr, "stage");
    EXPECT_EQ(nullptr, VisualOf(stage));
    _XUIOBJ* slot = nullptr;
    // Success with an empty slot: the odd spelling still counts as wanting no visual once the
    // lookup fails. An ordinary unknown name such as "Nowhere" gives XUI_E_VISUAL_NOT_FOUND from
    // the same call.
    EXPECT_EQ(XUI_S_OK, XuiLoadControlVisual(stage, &slot, 0));
    EXPECT_EQ(nullptr, slot);
}

TEST_F(XuiControlTest, FunctionsRefuseObjectsThatAreNoControls)
{
    _XUIOBJ* element = Create("XuiElement", "e");
    // A non-null marker, never used as an object; it shows that the getter clears its output even
    // when it refuses the element.
    _XUIOBJ* visual = reinterpret_cast<_XUIOBJ*>(1);
    EXPECT_EQ(XUI_E_NOT_A_CONTROL, XuiControlGetVisual(element, &visual));
    EXPECT_EQ(nullptr, visual);
    EXPECT_EQ(XUI_E_NOT_A_CONTROL, XuiControlDestroyVisual(element));
    EXPECT_EQ(XUI_E_NOT_A_CONTROL, XuiControlAttachVisual(element));
    // The error codes differ by function: getting, destroying and attaching a visual report "not a
    // control", while the play functions and the visual setter report an invalid object. Callers
    // that compare codes depend on this split.
    EXPECT_EQ(XUI_E_INVALID_OBJECT, XuiControlPlayStandardVisual(element));
    EXPECT_EQ(XUI_E_INVALID_OBJECT, XuiControlPlayStandardVisualOnFocusChanging(element, 0));
    EXPECT_EQ(XUI_E_INVALID_OBJECT, XuiControlPlayVisualRangeEx(element, "Normal", nullptr, nullptr, 1));
    EXPECT_EQ(XUI_E_INVALID_OBJECT, XuiControlPlayOptionalVisual(element, "Normal", nullptr, nullptr, nullptr));
    EXPECT_EQ(XUI_E_INVALID_OBJECT, Xui::XuiControlSetVisual(element, "Plain"));
    // The slot is already null here, cleared by the getter above, so the error is about the
    // element and not about an occupied slot.
    EXPECT_EQ(XUI_E_POINTER, XuiLoadControlVisual(element, &visual, 1));
}

TEST_F(XuiControlTest, ClassFallbackTriesTheClassNamesOfBuiltInClassesOnly)
{
    // No "XuiButton" anywhere: the button falls back to its base class.
    _XUIOBJ* button = MakeControl("XuiButton", "", nullptr, "b");
    EXPECT_EQ("XuiControl", VisualId(button));
    // An empty name remains empty; the visual came from the class names.
    EXPECT_EQ("", Xui::XuiControlFromHandle(button)->m_Visual);

    // A scene's own skin comes before the default skin.
    ASSERT_EQ(XUI_S_OK, LoadSkin("SceneSkin.xui", "P"));
    xuitest::g_hostPrefix = "P";
    _XUIOBJ* host = Create("Host", "scene");
    _XUIOBJ* inScene = MakeControl("XuiButton", "", host, "b2");
    EXPECT_EQ("XuiButton", VisualId(inScene));
    EXPECT_EQ(30, int(Xui::XuiElementFromHandle(VisualOf(inScene))->m_Width));

    // A class registered after start-up gets no visual from its class names.
    Probe("StageButton", "XuiButton");
    _XUIOBJ* stage = MakeControl("StageButton", "", host, "s");
    EXPECT_EQ(nullptr, VisualOf(stage));
    // But its Visual name is looked up as usual.
    _XUIOBJ* named = MakeControl("StageButton", "Plain", host, "n");
    EXPECT_EQ("Plain", VisualId(named));
}

TEST_F(XuiControlTest, PrefixedAndSkin2NamesAreLookedUpInTheScenesSkins)
{
    // The second skin is filed under the scene's prefix followed by "skin2". A control asking for
    // "skin2Knob" therefore gets "Knob" from "[P]skin2", 3 wide, while "Knob" and "[P]Knob" both
    // end at the one in "[P]", 2 wide.
    ASSERT_EQ(XUI_S_OK, LoadSkin("SceneSkin.xui", "[P]"));
    ASSERT_EQ(XUI_S_OK, LoadSkin("SceneSkin2.xui", "[P]skin2"));
    xuitest::g_hostPrefix = "[P]";
    _XUIOBJ* host = Create("Host", "scene");
    struct Case {
        const char* visual;
        int width;  // tells the three knobs apart
    } cases[] = {
        {"Knob", 2},
        {"[P]Knob", 2},
        {"skin2Knob", 3},
        // A name the scene's skins lack comes from the default skin.
        {"Plain", 40},
    };
    for (const Case& c : cases) {
        _XUIOBJ* control = MakeControl("XuiControl", c.visual, host, c.visual);
        Xui::XuiElement* visual = Xui::XuiElementFromHandle(VisualOf(control));
        ASSERT_NE(nullptr, visual) << c.visual;
        EXPECT_EQ(c.width, int(visual->m_Width)) << c.visual;
    }
    // An unknown name gives no visual and a failure without class fallback.
    Probe("StageLabel", "XuiControl");
    _XUIOBJ* missing = MakeControl("StageLabel", "Nowhere", host, "missing");
    EXPECT_EQ(nullptr, VisualOf(missing));
    _XUIOBJ* slot = nullptr;
    EXPECT_EQ(XUI_E_VISUAL_NOT_FOUND, XuiLoadControlVisual(missing, &slot, 0));
    EXPECT_EQ(nullptr, slot);
    // With it the class names still find one, and an old visual is replaced.
    EXPECT_EQ(XUI_S_OK, XuiLoadControlVisual(missing, &slot, 1));
    ASSERT_NE(nullptr, slot);
    EXPECT_EQ("XuiControl", Xui::XuiElementFromHandle(slot)->m_Id);
    EXPECT_EQ(XUI_S_OK, XuiLoadControlVisual(missing, &slot, 1));
    // Only checked for null: the new visual may be given the address of the one just released, so
    // comparing pointers would prove nothing.
    EXPECT_NE(nullptr, slot);
    // The slot is a local variable and not the control's own, so the test has to destroy the
    // visual itself.
    XuiDestroyObject(slot);
}

TEST_F(XuiControlTest, StandardStateFollowsTheEnableState)
{
    // A range reads as start frame, end frame, loop flag: {20, 30, 1} loops over frames 20 to 30.
    struct Case {
        const char* visual;
        PlayedRange enabled;
        PlayedRange disabled;
    } cases[] = {
        {"XuiControl", {0, 10, 1}, {20, 30, 1}},
        // No end frames: to the end of the timeline, looping from the start
        // frame; the disabled state falls back to Normal.
        {"Plain", {5, -1, 1}, {5, -1, 1}},
    };
    for (const Case& c : cases) {
        _XUIOBJ* control = MakeControl("XuiControl", c.visual, nullptr, c.visual);
        _XUIOBJ* visual = VisualOf(control);
        ASSERT_NE(nullptr, visual);
        // Nothing has been played by hand yet; making the control already started its enabled
        // state.
        EXPECT_EQ(c.enabled, Played(visual)) << c.visual;

        Mark(visual);
        EXPECT_EQ(XUI_S_OK, XuiControlSetEnable(control, 1));
        EXPECT_EQ(kNothing, Played(visual)) << c.visual << ": the same value plays nothing";
        EXPECT_EQ(XUI_S_OK, XuiControlSetEnable(control, 0));
        EXPECT_EQ(c.disabled, Played(visual)) << c.visual;
        EXPECT_EQ(0, XuiControlIsEnabled(control));
        EXPECT_EQ(XUI_S_OK, XuiControlSetEnable(control, 1));
        EXPECT_EQ(c.enabled, Played(visual)) << c.visual;

        // The property only stores.
        Mark(visual);
        XUIElementPropVal off;
        XUIElementPropVal_Construct(&off);
        XUIElementPropVal_SetBool(&off, 0);
        // Writing the property changes the flag but leaves the old state on screen;
        // XuiControlSetEnable is the call that also plays the matching range.
        EXPECT_EQ(XUI_S_OK, SetProperty(control, "Enabled", &off));
        EXPECT_EQ(0, XuiControlIsEnabled(control));
        EXPECT_EQ(kNothing, Played(visual));
    }
}

TEST_F(XuiControlTest, FocusChangesPlayTheFocusStatesAndNotify)
{
    _XUIOBJ* host = Create("Host", "scene");
    _XUIOBJ* control = MakeControl("XuiControl", "XuiControl", host);
    _XUIOBJ* visual = VisualOf(control);
    // Messages sent while the control was made are dropped, so the counts below cover focus
    // changes only.
    xuitest::g_log.clear();
    ASSERT_EQ(XUI_S_OK, XuiElementSetFocus(control));
    EXPECT_EQ((PlayedRange{40, 50, 0}), Played(visual));
    // The host heard the set-focus notification.
    EXPECT_EQ(1, std::count(xuitest::g_log.begin(), xuitest::g_log.end(), "Host@scene:14"));
    ASSERT_EQ(XUI_S_OK, XuiElementSetFocus(nullptr));
    // "KillFocus" has no end frame.
    EXPECT_EQ((PlayedRange{60, -1, 0}), Played(visual));
    // The log was not cleared in between, so this is the total: one entry for gaining focus and
    // one for losing it.
    EXPECT_EQ(2, std::count(xuitest::g_log.begin(), xuitest::g_log.end(), "Host@scene:14"));

    // A hidden control changes focus without playing.
    XuiElementSetShow(control, 0);
    Mark(visual);
    // Starts at -1 so that the 0 below is known to be the control's own answer: while hidden, it
    // does not want focus.
    int32_t want = -1;
    EXPECT_EQ(XUI_S_OK, XuiSendMessageData(control, XM_WANT_FOCUS, &want, sizeof(want)));
    EXPECT_EQ(0, want);
    XUIMessageFocus data = {nullptr, 0, {0, 0, 0}};
    // Sent straight to the control, which reaches its focus handler although it has just declined
    // focus.
    XuiSendMessageData(control, XM_SET_FOCUS, &data, sizeof(data));
    EXPECT_EQ(kNothing, Played(visual));
}

TEST_F(XuiControlTest, OptionalRangesPlayOnceOrFail)
{
    _XUIOBJ* control = MakeControl("XuiControl", "XuiControl");
    _XUIOBJ* visual = VisualOf(control);
    // The first name is tried as a start frame, then the other one. "Drag" is not in this visual,
    // so the fourth case takes "Focus" at 40 and its partner "EndFocus" at 50. An end name that is
    // absent or not found gives -1 and is no error.
    struct Case {
        const char* name;
        const char* end;
        const char* other;
        const char* otherEnd;
        XUIRESULT result;
        PlayedRange expected;
    } cases[] = {
        {"Press", "EndPress", nullptr, nullptr, XUI_S_OK, {70, 80, 0}},
        {"Press", nullptr, nullptr, nullptr, XUI_S_OK, {70, -1, 0}},
        {"Press", "Missing", nullptr, nullptr, XUI_S_OK, {70, -1, 0}},
        {"Drag", "EndDrag", "Focus", "EndFocus", XUI_S_OK, {40, 50, 0}},
        // The other end name counts only when an end name was given.
        {"Drag", nullptr, "Focus", "EndFocus", XUI_S_OK, {40, -1, 0}},
        // Exact names only: no fallback to Normal.
        {"Drag", "EndDrag", "FocusDisable", nullptr, XUI_E_FAIL, kNothing},
        {"Drag", nullptr, nullptr, nullptr, XUI_E_FAIL, kNothing},
    };
    for (const Case& c : cases) {
        // Marked again for each case; otherwise a failing case would still show the range played
        // by the case before it.
        Mark(visual);
        EXPECT_EQ(c.result, XuiControlPlayOptionalVisual(control, c.name, c.end, c.other, c.otherEnd)) << c.name;
        EXPECT_EQ(c.expected, Played(visual)) << c.name << " / " << (c.other ? c.other : "null");
    }
    // With no end name this call works one out by putting "End" before the start name, so "Press"
    // stops at 80. The optional variant above, given the same null, runs to the end of the
    // timeline.
    EXPECT_EQ(XUI_S_OK, XuiControlPlayVisualRange(control, "Press", nullptr, nullptr));
    EXPECT_EQ((PlayedRange{70, 80, 0}), Played(visual));
    EXPECT_EQ(XUI_S_OK, XuiControlPlayVisualRangeEx(control, "Press", nullptr, "EndFocus", 1));
    // Start and end are looked up independently and their order is not checked: 70 from "Press"
    // and 50 from "EndFocus" are stored as they are. The last argument becomes the loop flag.
    EXPECT_EQ((PlayedRange{70, 50, 1}), Played(visual));
}

TEST_F(XuiControlTest, TextReachesTheTextPresentersAndNotifiesOnChange)
{
    // Static because the callback is a plain function pointer, and a lambda that converts to one
    // cannot capture locals. It is cleared on entry since its contents outlive a single run of the
    // test.
    static std::vector<std::string> changes;
    changes.clear();
    _XUIOBJ* control = MakeControl("XuiControl", "XuiControl");
    Xui::XuiElementFromHandle(control)->m_pfnPropertyChanged = [](const char* name, _XUIOBJ*) {
        changes.push_back(name);
    };
    ASSERT_EQ(XUI_S_OK, SetString(control, "Text", "Once"));
    EXPECT_EQ("Once", PresenterText(control, "text"));
    EXPECT_EQ("Once", PresenterText(control, "text2"));
    EXPECT_EQ(std::vector<std::string>{"Text"}, changes);
    ASSERT_EQ(XUI_S_OK, SetString(control, "Text", "Once"));
    // Setting the same text again is no change, so the count stays at one.
    EXPECT_EQ(1u, changes.size());

    XUIMessageSourceText source = {"Twice"};
    // The message ends in the same place as the property: the presenter is updated and one more
    // change is reported, which makes the total of two checked below.
    EXPECT_EQ(XUI_S_OK, XuiSendMessageData(control, XM_SET_SOURCE_DATA_TEXT, &source, sizeof(source)));
    EXPECT_EQ("Twice", PresenterText(control, "text"));
    // Cleared so that the text compared next must have been filled in by the control.
    source.szText = nullptr;
    XuiSendMessageData(control, XM_GET_SOURCE_DATA_TEXT, &source, sizeof(source));
    EXPECT_STREQ("Twice", source.szText);
    EXPECT_EQ(2u, changes.size());

    // The property reads back through its own getter; other types are refused.
    const XUIElementPropDef* def = nullptr;
    ASSERT_EQ(XUI_S_OK, XuiObjectGetPropertyDef(control, "Text", &def));
    XUIElementPropVal value;
    XUIElementPropVal_Construct(&value);
    ASSERT_EQ(XUI_S_OK, XuiObjectGetProperty(control, def->dwId, 0, &value));
    EXPECT_STREQ("Twice", value.strVal);
    // The value now holds an integer, which the string property must refuse rather than convert.
    XUIElementPropVal_SetInt(&value, 3);
    EXPECT_EQ(XUI_E_PROPERTY_TYPE, SetProperty(control, "Text", &value));
    XUIElementPropVal_Destruct(&value);
}

TEST_F(XuiControlTest, ChangingTheVisualReplacesItAndTellsTheControl)
{
    Probe("Watched", "XuiControl");
    _XUIOBJ* control = MakeControl("Watched", "XuiControl");
    _XUIOBJ* first = VisualOf(control);
    ASSERT_NE(nullptr, first);
    xuitest::g_log.clear();
    // The name is unchanged, so the same visual object stays and the control gets no message.
    EXPECT_EQ(XUI_S_OK, Xui::XuiControlSetVisual(control, "XuiControl"));
    EXPECT_EQ(first, VisualOf(control));
    EXPECT_TRUE(xuitest::g_log.empty());

    // The old visual is released before the new one loads, without the
    // loader's warning about an occupied slot.
    testing::internal::CaptureStdout();
    ASSERT_EQ(XUI_S_OK, SetString(control, "Visual", "Plain"));
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::string::npos, said.find("should release visual")) << said;
    EXPECT_EQ("Plain", VisualId(control));
    EXPECT_EQ((PlayedRange{5, -1, 1}), Played(VisualOf(control)));
    // Log entries read class, id, message number; the control hears of its new visual exactly
    // once.
    EXPECT_EQ(1, std::count(xuitest::g_log.begin(), xuitest::g_log.end(), "Watched@c:59"));
    // The new visual must point back at its control, because visuals pass messages on to their
    // owner.
    EXPECT_EQ(control, Xui::XuiVisualFromHandle(VisualOf(control))->m_hOwner);
}

TEST_F(XuiControlTest, SceneDataOnlyNamesTheVisualUntilInitResources)
{
    std::string scene = mDir.Path("scene.xui");
    xuitest::WriteText(scene, xuitest::Canvas("<XuiControl><Properties><Id>c</Id><Visual>Plain</Visual>"
                                              "<Text>Hi</Text></Properties></XuiControl>"));
    XUIObjectData* data = nullptr;
    ASSERT_EQ(XUI_S_OK, XuiLoadObjectDataFromBinary(scene.c_str(), &data));
    _XUIOBJ* control = nullptr;
    // Only the canvas's first child is built, so the control comes up without a scene around it to
    // start its resources.
    ASSERT_EQ(XUI_S_OK, XuiCreateObjectFromData(static_cast<XUIObjectData*>(data->pChildren->At(0)), &control, 0, 0,
                                                0));
    // Freed before the checks, so the name and text read below must be the control's own and not
    // pointers into the loaded data.
    xuitest::FreeData(data);
    mRoots.push_back(control);
    EXPECT_EQ("Plain", Xui::XuiControlFromHandle(control)->m_Visual);
    EXPECT_EQ(nullptr, VisualOf(control));
    XUIMessage message;
    XuiMessage(&message, XM_INIT_RESOURCES);
    XuiSendMessage(control, &message);
    EXPECT_EQ("Plain", VisualId(control));
    // The text was set while there was no presenter to take it; loading the visual hands it over.
    EXPECT_EQ("Hi", PresenterText(control, "text"));

    // A second InitResources (a control created during its parent's one is
    // reached again by the broadcast) replaces the visual without a warning.
    testing::internal::CaptureStdout();
    XuiSendMessage(control, &message);
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::string::npos, said.find("should release visual")) << said;
    EXPECT_EQ("Plain", VisualId(control));
}

TEST_F(XuiControlTest, DiscardingAndDestroyingVisualsLeaveNoDanglingSlot)
{
    _XUIOBJ* control = MakeControl("XuiControl", "XuiControl");
    ASSERT_NE(nullptr, VisualOf(control));
    // This flag does not ask for visuals to be dropped, so the visual has to survive the message.
    XUIMessageDiscardResources discard = {0x01};
    EXPECT_EQ(XUI_S_OK, XuiSendMessageData(control, XM_DISCARD_RESOURCES, &discard, sizeof(discard)));
    EXPECT_NE(nullptr, VisualOf(control));
    discard.dwFlags = XUI_DISCARD_VISUALS;
    EXPECT_EQ(XUI_S_OK, XuiSendMessageData(control, XM_DISCARD_RESOURCES, &discard, sizeof(discard)));
    EXPECT_EQ(nullptr, VisualOf(control));
    // The name outlives the visual, which is what lets the next InitResources load it again.
    EXPECT_EQ("XuiControl", Xui::XuiControlFromHandle(control)->m_Visual);
    XUIMessage message;
    XuiMessage(&message, XM_INIT_RESOURCES);
    XuiSendMessage(control, &message);
    ASSERT_NE(nullptr, VisualOf(control));

    // A visual destroyed on its own clears its control's slot.
    XuiDestroyObject(VisualOf(control));
    EXPECT_EQ(nullptr, VisualOf(control));
    EXPECT_EQ(XUI_E_FAIL, XuiControlPlayStandardVisual(control));

    // Attaching loads by the stored name directly, without an InitResources message.
    EXPECT_EQ(XUI_S_OK, XuiControlAttachVisual(control));
    EXPECT_EQ(XUI_S_OK, XuiControlDestroyVisual(control));
    EXPECT_EQ(nullptr, VisualOf(control));

    // A control destroyed with its visual.
    EXPECT_EQ(XUI_S_OK, XuiControlAttachVisual(control));
    // Given focus first, so that destroying the control also has to clear the global focus;
    // otherwise it would keep naming a dead object.
    XuiElementSetFocus(control);
    // The test destroys this control itself, so it is first taken off the fixture's list to avoid
    // a second destruction at teardown.
    Forget(control);
    XuiDestroyObject(control);
    EXPECT_EQ(nullptr, XuiElementGetFocus());
}

TEST_F(XuiControlTest, HitTestByRectangleOrThroughTheVisual)
{
    _XUIOBJ* control = MakeControl("XuiControl", "Narrow");
    XUIVector position = {100.0f, 50.0f, 0.0f};
    XuiElementSetPosition(control, &position);
    // The control covers (100, 50) to (140, 70). So x = 130 is inside its rectangle but right of
    // the narrow visual, which ends at 110, while x = 145 and y = 75 are outside both.
    XuiElementSetBounds(control, 40.0f, 20.0f);
    struct Case {
        int32_t effects;
        float x, y;
        int32_t hit;
    } cases[] = {
        {0, 105, 55, 1},
        {0, 130, 55, 1},
        {0, 145, 55, 0},
        {0, 105, 75, 0},
        // With effects the visual decides: it covers the left ten pixels,
        // and so does its plain element.
        {1, 105, 55, 1},
        {1, 130, 55, 0},
        {1, 145, 55, 0},
    };
    for (const Case& c : cases) {
        Xui::XuiElementFromHandle(control)->m_EnableEffects = c.effects;
        // The answer starts at -1, so an untouched message matches neither expected value.
        XUIMessageHittest hit = {c.x, c.y, -1};
        XuiSendMessageData(control, XM_HITTEST, &hit, sizeof(hit));
        EXPECT_EQ(c.hit, hit.bHit) << c.x << ", " << c.y << " effects " << c.effects;
    }
    // Without a visual the rectangle decides.
    XuiControlDestroyVisual(control);
    XUIMessageHittest hit = {130, 55, -1};
    XuiSendMessageData(control, XM_HITTEST, &hit, sizeof(hit));
    EXPECT_EQ(1, hit.bHit);
}

TEST_F(XuiControlTest, VisualsPassMessagesOnToTheirControl)
{
    ASSERT_EQ(XUI_S_OK, LoadSkin("SceneSkin.xui", "P"));
    xuitest::g_hostPrefix = "P";
    Probe("Watched", "XuiControl");
    _XUIOBJ* host = Create("Host", "scene");
    _XUIOBJ* control = MakeControl("Watched", "Plain", host);
    _XUIOBJ* visual = VisualOf(control);

    XUIMessageGetSetVisualPrefix prefix = {nullptr};
    // The question goes to the visual, but the answer is the host's prefix, so it has travelled
    // through the control and up to the host.
    EXPECT_EQ(XUI_S_OK, XuiSendMessageData(visual, XM_GET_VISUAL_PREFIX, &prefix, sizeof(prefix)));
    EXPECT_STREQ("P", prefix.szPrefix);

    xuitest::g_log.clear();
    _XUIOBJ* source = visual;
    XuiSendMessageData(visual, XM_TIMELINE_START, &source, sizeof(source));
    XuiSendMessageData(visual, XM_TIMELINE_END, &source, sizeof(source));
    // The control receives both messages in the order sent, 20 for the start and 15 for the end,
    // each once.
    EXPECT_EQ((std::vector<std::string>{"Watched@c:20", "Watched@c:15"}), xuitest::g_log);
}

TEST_F(XuiControlTest, PauseAndResumeReachTheVisualsOfNestedControls)
{
    // A scene holding a control that holds another: the message to the
    // scene reaches both controls' visuals, and the resume gives each
    // timeline back the state it had.
    _XUIOBJ* host = Create("Host", "scene");
    _XUIOBJ* outer = MakeControl("XuiControl", "XuiControl", host, "outer");
    _XUIOBJ* inner = MakeControl("XuiControl", "XuiControl", outer, "inner");
    XUITimeline* timelines[2] = {nullptr, nullptr};
    XuiElementGetTimeline(VisualOf(outer), &timelines[0]);
    XuiElementGetTimeline(VisualOf(inner), &timelines[1]);
    int32_t before[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(nullptr, timelines[i]);
        EXPECT_FALSE(XUITimeline_IsPaused(timelines[i]));
        // The run state is recorded rather than assumed, since resuming must bring back whatever
        // each timeline was doing.
        before[i] = timelines[i]->ctl.nRunState;
    }
    XUIMessage message;
    XuiMessage(&message, XM_TIMELINE_PAUSE);
    // Sent to the host alone. The inner visual is reached only if the message passes down through
    // the outer control to its child control and on into that child's visual.
    XuiSendMessage(host, &message);
    for (XUITimeline* timeline : timelines)
        EXPECT_TRUE(XUITimeline_IsPaused(timeline));

    XuiMessage(&message, XM_TIMELINE_RESUME);
    XuiSendMessage(host, &message);
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(XUITimeline_IsPaused(timelines[i])) << i;
        EXPECT_EQ(before[i], timelines[i]->ctl.nRunState) << i;
    }
}

}  // namespace
