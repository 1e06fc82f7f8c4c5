/*
 * Drives one canvas through drawing, page navigation and input, and checks what reaches the scenes
 * and controls below it. Callbacks installed on scenes and probe controls append to file-level
 * logs, and each test compares a log with the order it expects. Those logs outlive a test, so the
 * fixtures empty them in SetUp, and tests clear them again before the step they measure. Most
 * tests work on the canvas directly, through hand-made scenes or the small scene files Plain.xui
 * and Animated.xui. The last fixture goes through a whole module instead, from loading the first
 * scene to a touch on its control.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GeneralLibrary/InputSystem/InputMessage.h"
#include "XuiNavigationTestSupport.h"
#include "xui/Class/XuiControlClass.h"

using namespace xuitest;

namespace {

// Scene ids in the order they were drawn.
std::vector<std::string> g_drawn;
// What RecordDraw returns for each scene; a test sets it to a failure code to see where the canvas
// stops.
XUIRESULT g_drawResult = XUI_S_OK;

// Render delegate put on scenes under test. It logs the id before it returns, so a scene whose
// drawing fails still counts as drawn, and it never reads the render data.
XUIRESULT RecordDraw(void* object, XUIMessageRender*, int32_t& handled)
{
    g_drawn.push_back(Xui::XuiObjectId(static_cast<_XUIOBJ*>(object)));
    handled = 1;
    return g_drawResult;
}

// One pointer message as a control received it. The coordinates are copied on delivery, so a later
// change to the sender's data does not show here.
struct SeenPointer {
    std::string who;
    uint32_t id;
    float x, y;
};
std::vector<SeenPointer> g_pointer;

// Message hook for the probe controls. The id is checked before pvData is cast, because other
// messages carry other data there.
void RecordPointer(_XUIOBJ* hObj, XUIMessage* message)
{
    const uint32_t id = message->dwMessage;
    if (id == XM_MOUSE_DOWN || id == XM_MOUSE_UP || id == XM_MOUSE_MOVE) {
        const XUIMessageMouse* mouse = static_cast<XUIMessageMouse*>(message->pvData);
        g_pointer.push_back({Xui::XuiObjectId(hObj), id, mouse->x, mouse->y});
    }
}

// A touch as the input entry takes it: type 4 reaches the controls as XM_MOUSE_DOWN and type 5 as
// XM_MOUSE_UP. Its coordinates are whole numbers; SendPointer is the way to send fractions.
InputMessage Touch(uint32_t type, int16_t x, int16_t y)
{
    InputMessage input;
    input.type = type;
    input.value = 1;
    input.x = x;
    input.y = y;
    return input;
}

class XuiCanvasTest : public XuiNavigationTest {
protected:
    void SetUp() override
    {
        XuiNavigationTest::SetUp();
        g_drawn.clear();
        // A test may have left a failure code here, which would end the next test's drawing at its
        // first scene.
        g_drawResult = XUI_S_OK;
        g_pointer.clear();
    }

    // An empty scene on the layer at depth z whose drawing is recorded.
    _XUIOBJ* Drawn(const char* id, uint32_t layer, float z)
    {
        // The scene comes back without a parent: the caller decides whether it becomes a child of
        // the canvas or is kept aside.
        _XUIOBJ* scene = nullptr;
        EXPECT_EQ(XUI_S_OK, XuiCreateObject("XuiScene", &scene));
        Xui::XuiElementFromHandle(scene)->m_Id = id;
        // Set by hand, since the scene has not come in through a navigation to a layer.
        S(scene)->m_nNavLayer = layer;
        // A smaller z is nearer: on one layer a scene at 0 is drawn before one at -1.
        XUIVector position = {0.0f, 0.0f, z};
        XuiElementSetPosition(scene, &position);
        XuiRenderDelegate draw = {scene, &RecordDraw};
        XuiSetRenderDelegate(scene, &draw);
        return scene;
    }

    // Draws one frame and returns the canvas's code. The log is emptied first, so g_drawn holds
    // this frame only.
    XUIRESULT Render()
    {
        g_drawn.clear();
        XUIMessage message;
        XUIMessageRender data;
        XuiMessageRender(&message, &data, nullptr, 0xFFFFFFFFu, 0);
        return XuiInvokeRender(mCanvasHandle, &message);
    }

    // Logs NavigateEnd and keeps the scene each one names.
    static std::vector<_XUIOBJ*>& LogNavigateEnds()
    {
        // Static so that the filter below, which captures nothing, can reach it. The returned
        // reference stays valid, but each call empties the list behind it.
        static std::vector<_XUIOBJ*> ended;
        ended.clear();
        g_sent.clear();
        g_loggedIds = {XM_NAVIGATE_END};
        // The message data points at a scene handle, which is read while the message is being
        // sent. Passing the message on to LogSent keeps g_sent filled as well, so entry n of both
        // lists belongs to the same message.
        XuiSetMessageFilter([](_XUIOBJ* hObj, XUIMessage* message) -> XUIRESULT {
            if (message->dwMessage == XM_NAVIGATE_END)
                ended.push_back(*static_cast<_XUIOBJ**>(message->pvData));
            return LogSent(hObj, message);
        });
        return ended;
    }

    // The scene's controls with their transforms brought up to date, as a
    // frame's drawing leaves them.
    static void Place(_XUIOBJ* scene)
    {
        // The positions read are thrown away; the calls are made for the transforms they update,
        // which picking a control under a touch needs.
        XUIVector at;
        for (const char* id : {"Go", "Other"})
            XuiElementGetDerivedPosition(Child(scene, id), &at);
    }

    // Sends a pointer message straight to the canvas, with fractions that an InputMessage cannot
    // hold. The data belongs to the caller, who can then see what the canvas left in it.
    XUIRESULT SendPointer(uint32_t id, float x, float y, XUIMessageMouse* data, int32_t* handled = nullptr)
    {
        *data = XUIMessageMouse{};
        data->dwButton = 1;
        data->reserved0 = 7;
        data->x = x;
        data->y = y;
        XUIMessage message;
        XuiMessage(&message, id);
        message.pvData = data;
        XUIRESULT hr = XuiSendMessage(mCanvasHandle, &message);
        if (handled)
            *handled = message.bHandled;
        return hr;
    }
};

TEST_F(XuiCanvasTest, LayersAreDrawnInOrderAndFarScenesFirst)
{
    // Made in an order that matches neither layer nor depth, so the expected list cannot come from
    // the order of creation.
    for (_XUIOBJ* scene : {Drawn("near1", 1, 0.0f), Drawn("near0", 0, -1.0f), Drawn("far0", 0, 0.0f),
                           Drawn("nearer1", 1, -2.0f)})
        XuiElementAddChild(mCanvasHandle, scene);
    // Kept aside: drawn only while in transition or flagged.
    _XUIOBJ* aside = Drawn("aside", 0, 5.0f);
    // Has the canvas as its parent but is entered in layer 0's unlinked list instead of being
    // added as a child.
    Xui::XuiElementAttachToParent(aside, mCanvasHandle);
    mCanvas->AddUnlinkedScene(0, aside);
    EXPECT_EQ(XUI_S_OK, Render());
    EXPECT_EQ((std::vector<std::string>{"far0", "near0", "near1", "nearer1"}), g_drawn);

    // At z 5 it is the farthest scene of layer 0, so once drawn it comes first.
    S(aside)->m_bInTransition = 1;
    Render();
    EXPECT_EQ((std::vector<std::string>{"aside", "far0", "near0", "near1", "nearer1"}), g_drawn);
    S(aside)->m_bInTransition = 0;
    // The flag alone is enough: with the transition over, all five scenes are still drawn.
    mCanvas->m_UnlinkedScenes[0].front().nFlag = 1;
    Render();
    EXPECT_EQ(5u, g_drawn.size());

    // A failing scene ends the frame's drawing with its code.
    g_drawResult = XUI_E_FAIL;
    // The first scene logs itself and fails, and the other four are not reached, which leaves one
    // entry.
    EXPECT_EQ(XUI_E_FAIL, Render());
    EXPECT_EQ(1u, g_drawn.size());
}

TEST_F(XuiCanvasTest, ScenesBeyondTheDrawListsAreReportedWhenTheyStart)
{
    // Ten scenes fill layer 1's list.
    for (int i = 0; i < 10; ++i)
        XuiElementAddChild(mCanvasHandle, Drawn(("s" + std::to_string(i)).c_str(), 1, 0.0f));
    // One frame of the sequence. The steps build on each other, since the scenes added stay on the
    // canvas.
    struct Step {
        const char* added;  // a scene added before the frame, on layer...
        uint32_t layer;
        const char* said;   // what the frame says, "" for nothing
    };
    // The eleventh scene finds layer 1's ten places taken. "far" on layer 12 is left out too, but
    // goes unreported because the eleventh is still being left out.
    const Step steps[] = {
        {nullptr, 0, ""},
        {"eleventh", 1, "canvas/eleventh on layer 1 is not drawn"},
        // Said once while it lasts.
        {nullptr, 0, ""},
        {"far", 12, ""},
    };
    for (const Step& step : steps) {
        if (step.added)
            XuiElementAddChild(mCanvasHandle, Drawn(step.added, step.layer, 0.0f));
        // The report goes to standard output. The capture is closed again before the checks, so
        // that each step sees only its own frame's text.
        testing::internal::CaptureStdout();
        EXPECT_EQ(XUI_S_OK, Render());
        std::string said = testing::internal::GetCapturedStdout();
        // Ten in every step: neither added scene displaces one that was already drawn.
        EXPECT_EQ(10u, g_drawn.size());
        if (*step.said)
            EXPECT_NE(std::string::npos, said.find(step.said)) << said;
        else
            EXPECT_EQ(std::string::npos, said.find("is not drawn")) << said;
    }
    // Once every scene fits again, the next one left out is said again.
    XuiDestroyObject(Child(mCanvasHandle, "eleventh"));
    XuiDestroyObject(Child(mCanvasHandle, "far"));
    // This frame leaves nothing out, which is what makes the canvas ready to report again; without
    // it the next scene would fall under the old report.
    Render();
    XuiElementAddChild(mCanvasHandle, Drawn("farther", 10, 0.0f));
    testing::internal::CaptureStdout();
    Render();
    std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, said.find("canvas/farther on layer 10 is not drawn")) << said;
}

// With no frames to play, the old scene is destroyed and the end is announced before
// NavigateNewPage returns, so the test runs no frames.
TEST_F(XuiCanvasTest, NewPageWithoutTransitionFramesCompletesInsideTheCall)
{
    _XUIOBJ* old = First("Plain.xui");
    ASSERT_NE(nullptr, old);
    // A plain element among the scenes, to show that the end message is not meant for scenes
    // alone.
    _XUIOBJ* decor = Create("XuiElement", "decor");
    XuiElementAddChild(mCanvasHandle, decor);
    Forget(decor);
    // Logging starts after the first scene is in, so that its own arrival is not counted.
    std::vector<_XUIOBJ*>& ended = LogNavigateEnds();
    ASSERT_EQ(XUI_S_OK, mCanvas->NavigateNewPage(0, Record("Plain.xui")));
    _XUIOBJ* page = mCanvas->CurrentScene(0);
    ASSERT_NE(nullptr, page);
    EXPECT_NE(old, page);
    // The caller's record is filled in with the new scene, unlike in NavigateOneByOne.
    EXPECT_EQ(mRecords.back().hScene, page);
    // Every child of the canvas hears of the end, with the new current scene.
    EXPECT_EQ((std::vector<std::string>{"3003@decor", "3003@Plain"}), g_sent);
    EXPECT_EQ((std::vector<_XUIOBJ*>{page, page}), ended);
    EXPECT_TRUE(mCanvas->m_EndTags.empty());
    EXPECT_EQ(0, mCanvas->m_nTransitionCount);
    EXPECT_EQ(2, g_liveProbes);  // the old scene's controls are gone
    EXPECT_EQ(0u, UnlinkedCount(0));
}

// Here both the leaving and the arriving scene have frames to play. One end tag waits for the two
// of them, and the layer refuses further navigation until then.
TEST_F(XuiCanvasTest, NewPageEndsWhenBothScenesHaveEnded)
{
    First("Animated.xui");
    RunUntilSettled(0);
    Log({XM_NAVIGATE_END});
    ASSERT_EQ(XUI_S_OK, mCanvas->NavigateNewPage(0, Record("Animated.xui")));
    EXPECT_EQ(1u, mCanvas->m_EndTags.size());
    EXPECT_EQ(1, mCanvas->InTransition(0));
    EXPECT_EQ(XUI_E_FAIL, mCanvas->NavigateForward(0, Record("Plain.xui")));
    RunUntilSettled(0);
    // One message for the whole navigation, although two scenes finished.
    EXPECT_EQ(1u, g_sent.size());
    EXPECT_TRUE(mCanvas->m_EndTags.empty());
    // Only the new scene's control is left; Animated.xui holds one and Plain.xui two, which is how
    // the counts in these tests tell which scenes are alive.
    EXPECT_EQ(1, g_liveProbes);
    // Without a record the new page is an empty scene.
    ASSERT_EQ(XUI_S_OK, mCanvas->NavigateNewPage(0, nullptr));
    RunUntilSettled(0);
    // The log was not cleared in between: one end from each of the two navigations.
    EXPECT_EQ(2u, g_sent.size());
    EXPECT_EQ((std::vector<_XUIOBJ*>{mCanvas->CurrentScene(0)}), Children());
    EXPECT_EQ(0, g_liveProbes);
}

// A refusal must come before anything is changed: the current scene, the children, the end tags
// and the pending pages are all checked afterwards.
TEST_F(XuiCanvasTest, RefusedNavigationsChangeNothing)
{
    _XUIOBJ* current = First("Plain.xui", 2);
    struct Case {
        const char* what;
        uint32_t layer;
    };
    const Case cases[] = {{"layer without a record", 1}, {"layer without a scene", 3}};
    // Gives layer 3 a record that holds no scene, as distinct from layer 1, which has no record.
    mCanvas->m_NavScenes[3].hScene = nullptr;
    for (const Case& c : cases) {
        EXPECT_EQ(XUI_E_FAIL, mCanvas->NavigateForward(c.layer, Record("Plain.xui"))) << c.what;
        EXPECT_EQ(XUI_E_FAIL, mCanvas->NavigateBack(c.layer)) << c.what;
        EXPECT_EQ(XUI_E_FAIL, mCanvas->NavigateNewPage(c.layer, nullptr)) << c.what;
        EXPECT_EQ(XUI_E_FAIL, mCanvas->NavigateOneByOne(c.layer, Record("Plain.xui"))) << c.what;
        EXPECT_EQ(0, mCanvas->InTransition(c.layer)) << c.what;
    }
    // No back scene, no file, no record.
    EXPECT_EQ(XUI_E_FAIL, mCanvas->NavigateBack(2));
    // The record is valid but its file cannot be loaded, so the failure arises inside the
    // navigation and the current scene must survive it.
    XuiSceneInitData* missing = Record("Plain.xui");
    missing->szSceneFile = "Missing.xui";
    EXPECT_EQ(XUI_E_FAIL, mCanvas->NavigateForward(2, missing));
    EXPECT_EQ(XUI_E_FAIL, mCanvas->NavigateOneByOne(2, nullptr));
    EXPECT_EQ(current, mCanvas->CurrentScene(2));
    EXPECT_EQ((std::vector<_XUIOBJ*>{current}), Children());
    EXPECT_EQ(2, g_liveProbes);
    EXPECT_TRUE(mCanvas->m_EndTags.empty());
    EXPECT_TRUE(mCanvas->m_PendingPages.empty());
}

// Going forward keeps the old scene aside for the way back. It is drawn while it plays its From,
// then stays alive undrawn until NavigateBack makes it current again.
TEST_F(XuiCanvasTest, BackSceneKeptAsideIsInTransitionUntilItsFromEnds)
{
    _XUIOBJ* first = First("Animated.xui");
    RunUntilSettled(0);
    ASSERT_EQ(XUI_S_OK, mCanvas->NavigateForward(0, Record("Plain.xui")));
    _XUIOBJ* second = mCanvas->CurrentScene(0);
    // The new scene came in at once; the old one still plays its From.
    EXPECT_FALSE(XuiSceneIsInTransition(second));
    EXPECT_TRUE(XuiSceneIsInTransition(first));
    EXPECT_EQ(first, S(second)->m_hBackScene);
    EXPECT_EQ(1, mCanvas->InTransition(0));
    // These scenes came from files and not from Drawn, so they get the recording delegate here.
    for (_XUIOBJ* scene : {first, second}) {
        XuiRenderDelegate draw = {scene, &RecordDraw};
        XuiSetRenderDelegate(scene, &draw);
    }
    Render();
    EXPECT_EQ((std::vector<std::string>{"Animated", "Plain"}), g_drawn);
    RunUntilSettled(0);
    EXPECT_EQ(0, mCanvas->InTransition(0));
    Render();
    EXPECT_EQ((std::vector<std::string>{"Plain"}), g_drawn);

    // Back: the kept scene is drawn again while it comes back.
    ASSERT_EQ(XUI_S_OK, mCanvas->NavigateBack(0));
    // The scene is current as soon as the call returns, while its transition back is still
    // running.
    EXPECT_EQ(first, mCanvas->CurrentScene(0));
    EXPECT_EQ(1, mCanvas->InTransition(0));
    Render();
    EXPECT_EQ((std::vector<std::string>{"Animated"}), g_drawn);
    RunUntilSettled(0);
    // The scene that was left is destroyed and not kept for a way forward: its two controls are
    // gone and only the first scene's one remains.
    EXPECT_EQ((std::vector<_XUIOBJ*>{first}), Children());
    EXPECT_EQ(1, g_liveProbes);
}

// An empty placeholder comes in first and the requested page replaces it. The old scene has no
// frames to play, so all of this happens inside the call, and only the page's own transition is
// left to run.
TEST_F(XuiCanvasTest, OneByOneBringsThePendingPageInAfterThePlaceholder)
{
    _XUIOBJ* old = First("Plain.xui");
    _XUIOBJ* decor = Create("XuiElement", "decor");
    XuiElementAddChild(mCanvasHandle, decor);
    Forget(decor);
    std::vector<_XUIOBJ*>& ended = LogNavigateEnds();
    XuiSceneInitData* page = Record("Animated.xui");
    ASSERT_EQ(XUI_S_OK, mCanvas->NavigateOneByOne(0, page));
    _XUIOBJ* current = mCanvas->CurrentScene(0);
    ASSERT_NE(nullptr, current);
    EXPECT_NE(old, current);
    EXPECT_EQ(page->hScene, nullptr);  // the canvas copied the record
    EXPECT_STREQ("Animated", Xui::XuiObjectId(current));
    EXPECT_TRUE(mCanvas->m_PendingPages.empty());
    EXPECT_EQ(1, g_liveProbes);
    RunUntilSettled(0);
    EXPECT_EQ((std::vector<_XUIOBJ*>{decor, current}), Children());
    // The placeholder's end names the page that replaced it (the placeholder
    // is gone by then), and so does the page's own end.
    EXPECT_EQ((std::vector<std::string>{"3003@decor", "3003@decor", "3003@Animated"}), g_sent);
    // Three messages, one from the placeholder's end and two from the page's, all naming the final
    // page.
    EXPECT_EQ((std::vector<_XUIOBJ*>{current, current, current}), ended);
}

TEST_F(XuiCanvasTest, ReturningScenesKeepTheChildrenInLayerOrder)
{
    // The layers already on the canvas, in child order, the layer of the scene that comes back,
    // and the index it must get among the children.
    struct Case {
        std::vector<uint32_t> present;  // layers of the scenes already there
        uint32_t layer;
        size_t expectedAt;
    };
    // The scene goes in before the first child whose layer is not lower than its own. With {0, 1,
    // 2} and layer 1 it lands at index 1, ahead of the scene on the same layer; with {0, 0} and
    // layer 5 it goes to the end.
    const Case cases[] = {
        {{2, 2}, 1, 0}, {{0, 2, 2}, 1, 1}, {{0, 0, 3}, 1, 2}, {{0, 1, 2}, 1, 1}, {{0, 0}, 5, 2}, {{}, 4, 0},
    };
    for (const Case& c : cases) {
        std::vector<_XUIOBJ*> made;
        for (uint32_t layer : c.present) {
            made.push_back(Drawn("there", layer, 0.0f));
            XuiElementAddChild(mCanvasHandle, made.back());
        }
        _XUIOBJ* scene = Drawn("back", c.layer, 0.0f);
        ASSERT_EQ(XUI_S_OK, XuiSceneNavigateFirst(mCanvasHandle, scene, 0));
        std::vector<_XUIOBJ*> children = Children();
        ASSERT_EQ(c.present.size() + 1, children.size());
        EXPECT_EQ(scene, children[c.expectedAt]) << c.layer << " among " << c.present.size();
        // Each case needs an empty canvas, so the children are destroyed before the next one.
        for (_XUIOBJ* child : children)
            XuiDestroyObject(child);
    }
}

TEST_F(XuiCanvasTest, KeysGoToTheFocusThenToTheScenes)
{
    _XUIOBJ* scene = First("Plain.xui");
    _XUIOBJ* go = Child(scene, "Go");
    _XUIOBJ* other = Child(scene, "Other");
    // Lets this control hear keys while the focus is elsewhere.
    Xui::XuiControlFromHandle(other)->m_UnfocusedInput = 1;
    ASSERT_EQ(XUI_S_OK, XuiElementSetUserFocus(go, 0));
    // Moving the focus sends messages too, so the log is emptied just before the key.
    g_log.clear();
    InputMessage key;
    key.type = 1;
    key.value = 8;
    EXPECT_EQ(XUI_S_OK, XuiProcessInputMessage(mCanvasHandle, &key, nullptr));
    // The focused control first, then the scene hands the key to the rest.
    EXPECT_EQ((std::vector<std::string>{"Ctl@Go:36", "Ctl@Other:36"}), g_log);
}

// A press picks the control under the point, gives it the focus and then delivers the message. The
// position arrives with its fraction dropped, not rounded: 110.75 becomes 110.
TEST_F(XuiCanvasTest, TouchFocusesThePickedControlAndDeliversItsWholePosition)
{
    mCtl->onMessage = &RecordPointer;
    _XUIOBJ* scene = First("Plain.xui");
    Place(scene);
    _XUIOBJ* go = Child(scene, "Go");
    // The focus starts on another control, so that both losing it and moving it to "Go" can be
    // seen.
    ASSERT_EQ(XUI_S_OK, XuiElementSetUserFocus(Child(scene, "Other"), 0));

    // Nothing under the pointer: the pointer user's focus goes, nothing is
    // sent. (A scene is a control: inside it the scene itself is picked.)
    XuiElementSetBounds(scene, 400.0f, 100.0f);
    // The scene is now 100 high, so a touch at y 200 falls below it.
    InputMessage empty = Touch(4, 5, 200);
    EXPECT_EQ(XUI_S_OK, XuiProcessInputMessage(mCanvasHandle, &empty, nullptr));
    EXPECT_EQ(nullptr, XuiElementGetUserFocus(0));
    EXPECT_TRUE(g_pointer.empty());

    XUIMessageMouse data;
    int32_t handled = 0;
    EXPECT_EQ(XUI_S_OK, SendPointer(XM_MOUSE_DOWN, 110.75f, 55.5f, &data, &handled));
    EXPECT_EQ(1, handled);
    EXPECT_EQ(go, XuiElementGetUserFocus(0));
    ASSERT_EQ(1u, g_pointer.size());
    EXPECT_EQ("Go", g_pointer[0].who);
    EXPECT_EQ(110.0f, g_pointer[0].x);
    EXPECT_EQ(55.0f, g_pointer[0].y);
    // The caller's data holds the local point as it was.
    EXPECT_EQ(110.75f, data.x);
    EXPECT_EQ(55.5f, data.y);
}

// Up and move go first to the focused control, wherever the pointer is, so that a drag or a
// release outside still reaches the control that was pressed.
TEST_F(XuiCanvasTest, MouseUpAndMoveGoToTheFocusedControlFirst)
{
    mCtl->onMessage = &RecordPointer;
    _XUIOBJ* scene = First("Plain.xui");
    Place(scene);
    ASSERT_EQ(XUI_S_OK, XuiElementSetUserFocus(Child(scene, "Go"), 0));
    XUIMessageMouse data;
    int32_t handled = 0;
    // The point lies over "Other" while "Go" has the focus. The focused control gets 310.5 as
    // sent; the picked one gets the whole number 310.
    EXPECT_EQ(XUI_S_OK, SendPointer(XM_MOUSE_UP, 310.5f, 60.25f, &data, &handled));
    EXPECT_EQ(1, handled);
    // The focus does not take it: the control under the pointer gets it too.
    ASSERT_EQ(2u, g_pointer.size());
    EXPECT_EQ("Go", g_pointer[0].who);
    EXPECT_EQ(310.5f, g_pointer[0].x);
    EXPECT_EQ("Other", g_pointer[1].who);
    EXPECT_EQ(310.0f, g_pointer[1].x);
    EXPECT_EQ(60.0f, g_pointer[1].y);

    g_pointer.clear();
    // Now the focused control marks the move as handled, which ends the delivery before "Other" is
    // picked.
    mCtl->replies[XM_MOUSE_MOVE] = Reply{XUI_S_OK, true};
    EXPECT_EQ(XUI_S_OK, SendPointer(XM_MOUSE_MOVE, 310.5f, 60.25f, &data));
    ASSERT_EQ(1u, g_pointer.size());
    EXPECT_EQ("Go", g_pointer[0].who);

    // Without a focus only the picked control hears it.
    g_pointer.clear();
    XuiElementSetUserFocus(nullptr, 0);
    EXPECT_EQ(XUI_S_OK, SendPointer(XM_MOUSE_UP, 120.0f, 60.0f, &data));
    ASSERT_EQ(1u, g_pointer.size());
    EXPECT_EQ("Go", g_pointer[0].who);
}

TEST_F(XuiCanvasTest, ScenesInTransitionTakeNoTouches)
{
    mCtl->onMessage = &RecordPointer;
    _XUIOBJ* scene = First("Plain.xui");
    Place(scene);
    // Set directly, so the scene counts as in transition although no frames are playing.
    S(scene)->m_bInTransition = 1;
    XUIMessageMouse data;
    EXPECT_EQ(XUI_S_OK, SendPointer(XM_MOUSE_DOWN, 110.0f, 55.0f, &data));
    EXPECT_TRUE(g_pointer.empty());
    EXPECT_EQ(nullptr, XuiElementGetUserFocus(0));
    S(scene)->m_bInTransition = 0;
}

TEST_F(XuiCanvasTest, DestroyTakesTheUnlinkedScenesAlong)
{
    First("Plain.xui");
    ASSERT_EQ(XUI_S_OK, mCanvas->NavigateForward(0, Record("Plain.xui")));
    EXPECT_EQ(1u, UnlinkedCount(0));
    // Two controls in each of the two scenes, one current and one kept aside. Destroying the
    // canvas has to reach the one that is not in its child list as well.
    EXPECT_EQ(4, g_liveProbes);
    Forget(mCanvasHandle);
    XuiDestroyObject(mCanvasHandle);
    EXPECT_EQ(0, g_liveProbes);
}

TEST_F(XuiCanvasTest, DestroyedBackSceneLeavesNoDeadHandle)
{
    _XUIOBJ* first = First("Plain.xui");
    ASSERT_EQ(XUI_S_OK, mCanvas->NavigateForward(0, Record("Plain.xui")));
    _XUIOBJ* second = mCanvas->CurrentScene(0);
    ASSERT_EQ(first, S(second)->m_hBackScene);
    XuiDestroyObject(first);
    // The later scene's link and the canvas's unlinked entry must both go with the destroyed
    // scene; otherwise going back or drawing would use a dead handle.
    EXPECT_EQ(nullptr, S(second)->m_hBackScene);
    EXPECT_EQ(0u, UnlinkedCount(0));
    EXPECT_EQ(0, mCanvas->InTransition(0));
    EXPECT_EQ(XUI_E_FAIL, mCanvas->NavigateBack(0));
    EXPECT_EQ(XUI_S_OK, Render());
    // The current scene goes too: the layer is left without one.
    XuiDestroyObject(second);
    EXPECT_EQ(nullptr, mCanvas->CurrentScene(0));
    EXPECT_EQ(XUI_E_FAIL, mCanvas->NavigateNewPage(0, nullptr));
}

// The first scene through the module, then a touch through the input entry.
class TouchModule : public Xui::XuiModule {
public:
    // The input comes untyped, so callers must pass an InputMessage.
    XUIRESULT ProcessInput(const void* input) override
    {
        return XuiProcessInputMessage(m_hCanvas, static_cast<const InputMessage*>(input), nullptr);
    }
    XUIRESULT RegisterXuiClasses() override { return RegisterProbe(&ctl); }
    XUIRESULT UnregisterXuiClasses() override { return XuiUnregisterClass("Ctl"); }

    // The probe behind the "Ctl" class of the scene's controls. The fixture fills it in before
    // Init.
    ProbeClass ctl;
};

// Runs a module in a scratch directory that is also the working directory, because the scene is
// loaded by its bare file name.
class XuiCanvasModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_log.clear();
        g_liveProbes = 0;
        g_pointer.clear();
        mModule.ctl.name = "Ctl";
        mModule.ctl.base = "XuiControl";
        mModule.ctl.onMessage = &RecordPointer;
        g_probeClasses["Ctl"] = &mModule.ctl;
        // Remembered so that TearDown can return to it.
        ASSERT_NE(nullptr, getcwd(mCwd, sizeof(mCwd)));
        ASSERT_EQ(0, chdir(mDir.Path("").c_str()));
        WriteText("Animated.xui", ReadBytes(std::string(SB_TEST_DIR) + "/Class/Scenes/Animated.xui"));
        ASSERT_EQ(XUI_S_OK, mModule.Init(nullptr));
    }

    void TearDown() override
    {
        // The focus is dropped while the focused control still exists; Uninit then has to destroy
        // every control, as the count shows.
        XuiElementSetFocus(nullptr);
        mModule.Uninit();
        EXPECT_EQ(0, g_liveProbes);
        // The map points into mModule, which dies with the fixture, so the entry must not outlive
        // it.
        g_probeClasses.clear();
        EXPECT_EQ(0, chdir(mCwd));
    }

    ScratchDir mDir;
    char mCwd[4096] = {};
    TouchModule mModule;
};

TEST_F(XuiCanvasModuleTest, FirstSceneComesInThroughTransToAndTakesTouches)
{
    _XUIOBJ* scene = nullptr;
    ASSERT_EQ(XUI_S_OK, mModule.LoadFirstScene("", "Animated.xui", nullptr, &scene, 0));
    EXPECT_TRUE(XuiSceneIsInTransition(scene));
    InputMessage touch = Touch(4, 5, 6);
    // Nothing takes touches while the scene comes in.
    EXPECT_EQ(XUI_S_OK, mModule.ProcessInput(&touch));
    EXPECT_TRUE(g_pointer.empty());
    int frames = 0;
    // The limit turns a transition that never ends into a failed check below instead of a hanging
    // test.
    while (XuiSceneIsInTransition(scene) && frames++ < 100)
        mModule.RunFrame(16);
    EXPECT_FALSE(XuiSceneIsInTransition(scene));
    _XUIOBJ* knob = nullptr;
    XuiElementGetChildById(scene, "Knob", &knob);
    XUIVector at;
    // Read for the updated transform, as in Place, so that the touch finds the control.
    XuiElementGetDerivedPosition(knob, &at);

    EXPECT_EQ(XUI_S_OK, mModule.ProcessInput(&touch));
    touch.type = 5;
    EXPECT_EQ(XUI_S_OK, mModule.ProcessInput(&touch));
    // One entry for the press and two for the release, since the focused control does not take it.
    ASSERT_EQ(3u, g_pointer.size());  // the release goes to the focus, then to the control under the pointer
    EXPECT_EQ("Knob", g_pointer[0].who);
    EXPECT_EQ(uint32_t(XM_MOUSE_DOWN), g_pointer[0].id);
    EXPECT_EQ(5.0f, g_pointer[0].x);
    EXPECT_EQ(6.0f, g_pointer[0].y);
    EXPECT_EQ(uint32_t(XM_MOUSE_UP), g_pointer[1].id);
    // The focus is held by the control's outer object, so the handle found by id is converted
    // before comparing.
    EXPECT_EQ(XuiGetOuter(knob), XuiElementGetUserFocus(0));
}

}  // namespace
