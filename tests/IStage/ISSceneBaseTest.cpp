/*
 * Builds small trees of scenes, cameras and buttons and checks how a camera changes what a scene
 * does with screen positions. The fixture makes the objects; the tests then send them messages or
 * call the transform and pick functions, and read the outcome from the scene's record or the
 * returned handle. The same camera rule runs through mapping, hit tests and picking: a screen
 * point is first carried to where the camera looks, then compared with the scene's children. The
 * last part registers a class of its own to see a timeline notification arrive, so it must also
 * destroy its objects before unregistering.
 */
#include <functional>
#include <string>

#include "CameraSceneTestSupport.h"
#include "GEBase/trace.h"
#include "IStage/ISCollisionData.h"
#include "xui/Class/XuiButtonClass.h"
#include "xui/Class/XuiSceneClass.h"

namespace {

using IStage::ISCastTo;
using IStage::ISSceneBase;
using stagetest::CameraSceneTest;

using SceneBaseTest = CameraSceneTest;

// Null when the object has no ISSceneBase part, so a test that dereferences the result directly
// relies on having made a scene class.
ISSceneBase* Base(_XUIOBJ* scene)
{
    return ISCastTo<ISSceneBase>(scene);
}

// Maps a screen point into the scene's coordinates. The status is checked with EXPECT because
// ASSERT cannot be used in a function that returns a value; after a failure the caller still gets
// a point.
tMath::tVector<float, 2> Map(_XUIOBJ* scene, float x, float y)
{
    tMath::tVector<float, 2> out(0.0f, 0.0f);
    EXPECT_EQ(XUI_S_OK, Xui::XuiTransformMousePosition_ISSceneBase(scene, tMath::tVector<float, 2>(x, y), out));
    return out;
}

TEST_F(SceneBaseTest, CastToFindsTheRecordOfTheClassOrNothing)
{
    _XUIOBJ* scene = Make("ISScene", 0, 0, 480, 272);
    ISSceneBase* base = Base(scene);
    ASSERT_NE(nullptr, base);
    // The record's handle is compared with the cast result, not with scene: the object was made as
    // ISScene, and the record belongs to its ISSceneBase class.
    EXPECT_EQ(XuiDynamicCast(scene, ISSceneBase::s_hClass), base->m_hObj);
    // -1 means no timeline play is running; the camera stays null until an arrival or SetCamera
    // provides one.
    EXPECT_EQ(-1, base->m_nAnimInst);
    EXPECT_EQ(nullptr, base->m_hCamera);
    EXPECT_EQ(nullptr, ISCastTo<IStage::ISCamera>(scene));
    EXPECT_EQ(nullptr, ISCastTo<ISSceneBase>(nullptr));
}

TEST_F(SceneBaseTest, CameraIsTakenOnArrivalAndOnlyAnISCameraIsAccepted)
{
    _XUIOBJ* scene = Make("ISBaseScene", 0, 0, 480, 272);
    // A child that is no camera comes first, so taking the first child blindly would fail.
    Make("XuiButton", 0, 0, 10, 10, scene);
    _XUIOBJ* first = MakeCamera(0, 0, 480, 272, scene);
    _XUIOBJ* second = MakeCamera(0, 0, 480, 272, scene);
    ISSceneBase* base = Base(scene);
    ASSERT_NE(nullptr, base);

    // The order matters: kinds 2 and 4 must leave the camera null, which shows only while none has
    // been taken. Kind 1 comes last because it sets the camera.
    for (uint32_t kind : {2u, 4u, 1u}) {
        XUIMessageTransition transition = {kind, 0, scene, 0, 0, 0};
        XuiSendMessageData(scene, XM_TRANSITION_START, &transition, sizeof(transition));
        EXPECT_EQ(kind == 1 ? first : nullptr, base->m_hCamera) << kind;
    }
    // SetCamera returns the camera held before the call, here the one taken on arrival.
    EXPECT_EQ(first, base->SetCamera(second));
    EXPECT_EQ(second, base->m_hCamera);
    // Arriving back takes the first camera child again.
    XUIMessageTransition back = {3, 0, scene, 0, 0, 0};
    XuiSendMessageData(scene, XM_TRANSITION_START, &back, sizeof(back));
    EXPECT_EQ(first, base->m_hCamera);

    // Anything else is refused and the camera stays.
    _XUIOBJ* notACamera = Make("ISCollisionData", 0, 0, 5, 5, scene);
    // A refusal also returns the current camera, so the return value alone does not tell it from a
    // change; the field has to be read as well.
    EXPECT_EQ(first, base->SetCamera(notACamera));
    EXPECT_EQ(first, base->m_hCamera);
    // Null is not refused like a wrong class: it clears the camera and returns the old one.
    EXPECT_EQ(first, base->SetCamera(nullptr));
    EXPECT_EQ(nullptr, base->m_hCamera);
}

TEST_F(SceneBaseTest, TimelinePlaysTakeAnimationInstances)
{
    _XUIOBJ* scene = Make("ISBaseScene", 0, 0, 480, 272);
    ISSceneBase* base = Base(scene);
    ASSERT_NE(nullptr, base);
    // The timeline messages carry the address of a handle variable, not the handle itself.
    _XUIOBJ* payload = scene;
    XuiSendMessageData(scene, XM_TIMELINE_START, &payload, sizeof(payload));
    const int first = base->m_nAnimInst;
    // Only the lower bound is fixed; the later check is relative to this number, so the test does
    // not depend on where the count stands.
    EXPECT_GE(first, 1);
    // A second start while running keeps the instance.
    XuiSendMessageData(scene, XM_TIMELINE_START, &payload, sizeof(payload));
    EXPECT_EQ(first, base->m_nAnimInst);
    XuiSendMessageData(scene, XM_TIMELINE_END, &payload, sizeof(payload));
    EXPECT_EQ(-1, base->m_nAnimInst);
    XuiSendMessageData(scene, XM_TIMELINE_START, &payload, sizeof(payload));
    // The end reset the field to -1, yet the next play gets a new number instead of reusing the
    // last one.
    EXPECT_EQ(first + 1, base->m_nAnimInst);
}

TEST_F(SceneBaseTest, HiddenCameraCountsAsAbsent)
{
    _XUIOBJ* scene = Make("ISBaseScene", 0, 0, 100, 100);
    _XUIOBJ* camera = MakeCamera(0, 0, 480, 272, scene);
    // At scale 2 the camera takes in twice the width and height around its centre.
    SetScale(camera, 2.0f);
    ASSERT_EQ(nullptr, Base(scene)->SetCamera(camera));

    // Shown: the screen centre is the camera's centre, a screen corner twice
    // as far from it as without the camera.
    EXPECT_NEAR(240.0f, Map(scene, 240, 136).x, 1e-3f);
    EXPECT_NEAR(136.0f, Map(scene, 240, 136).y, 1e-3f);
    // The corner is 240 left of and 136 above the centre; doubled, that gives 240 - 480 = -240 and
    // 136 - 272 = -136.
    EXPECT_NEAR(-240.0f, Map(scene, 0, 0).x, 1e-3f);
    EXPECT_NEAR(-136.0f, Map(scene, 0, 0).y, 1e-3f);
    // The point lies outside the 100 by 100 scene, so the hit can only come from the camera being
    // shown.
    XUIMessageHittest hit = {400.0f, 200.0f, 0};
    XuiSendMessageData(scene, XM_HITTEST, &hit, sizeof(hit));
    EXPECT_EQ(1, hit.bHit);

    XuiElementSetShow(camera, 0);
    // With the camera hidden, the scene at the origin maps screen points to themselves.
    EXPECT_EQ(0.0f, Map(scene, 0, 0).x);
    EXPECT_EQ(0.0f, Map(scene, 0, 0).y);
    // The message is filled again because the previous send left bHit at 1.
    hit = {400.0f, 200.0f, 0};
    XuiSendMessageData(scene, XM_HITTEST, &hit, sizeof(hit));
    EXPECT_EQ(0, hit.bHit);

    // Positions below the scene are mapped by the nearest camera scene above.
    XuiElementSetShow(camera, 1);
    _XUIOBJ* child = Make("XuiButton", 0, 0, 10, 10, scene);
    tMath::tVector<float, 2> position(0.0f, 0.0f);
    // The position is changed in place, through the camera of the scene that holds the button.
    EXPECT_EQ(XUI_S_OK, Xui::XuiTransformMousePosition_ISSceneWithCamera(position, child));
    EXPECT_NEAR(-240.0f, position.x, 1e-3f);
    // With no camera scene above it, the call still succeeds and leaves the position as it was.
    _XUIOBJ* loose = Make("XuiButton", 0, 0, 10, 10);
    position = tMath::tVector<float, 2>(7.0f, 8.0f);
    EXPECT_EQ(XUI_S_OK, Xui::XuiTransformMousePosition_ISSceneWithCamera(position, loose));
    EXPECT_EQ(7.0f, position.x);
}

TEST_F(SceneBaseTest, ElementToScreenAndBackThroughTheCamera)
{
    _XUIOBJ* scene = Make("ISScene", 0, 0, 480, 272);
    _XUIOBJ* camera = MakeCamera(30, -20, 480, 272, scene);
    SetScale(camera, 2.0f);
    // Offset, scale and two different rotations are combined so that transforms applied in the
    // wrong order cannot cancel out.
    SetRotationZ(camera, 0.3f);
    Base(scene)->SetCamera(camera);
    _XUIOBJ* element = Make("XuiButton", 50, 60, 40, 40, scene);
    SetRotationZ(element, -0.7f);

    // The points include one outside the 40 by 40 element, since the transform is not limited to
    // its bounds.
    for (auto point : {std::make_pair(0.0f, 0.0f), std::make_pair(10.0f, 20.0f), std::make_pair(-35.5f, 80.25f)}) {
        tMath::tVector<float, 2> screen(point.first, point.second);
        ASSERT_EQ(XUI_S_OK, Xui::XuiTransformPosition_ElementToScreen(screen, element));
        XUIMatrix full;
        ASSERT_EQ(XUI_S_OK, XuiElementGetFullXForm(element, &full));
        // The expected point goes from the element to the scene without the camera; mapping the
        // screen point back must undo the camera and land on it.
        const auto inScene = stagetest::Through(full.data(), point.first, point.second);
        const tMath::tVector<float, 2> back = Map(scene, screen.x, screen.y);
        EXPECT_NEAR(inScene.first, back.x, 1e-2f);
        EXPECT_NEAR(inScene.second, back.y, 1e-2f);
    }

    // Without a camera the stage's default view and projection: pixels.
    Base(scene)->SetCamera(nullptr);
    tMath::tVector<float, 2> screen(0.0f, 0.0f);
    _XUIOBJ* plain = Make("XuiButton", 70, 80, 10, 10, scene);
    // The element's own origin goes in, so its position, 70 and 80, must come out.
    ASSERT_EQ(XUI_S_OK, Xui::XuiTransformPosition_ElementToScreen(screen, plain));
    EXPECT_NEAR(70.0f, screen.x, 1e-3f);
    EXPECT_NEAR(80.0f, screen.y, 1e-3f);
}

// The picking cases: a scene with two overlapping buttons, a and b (b on
// top), and a setup that changes the tree; where the pick starts and what it
// must return.
TEST_F(SceneBaseTest, PickingCases)
{
    struct Tree {
        _XUIOBJ* scene;
        _XUIOBJ* a;
        _XUIOBJ* b;
    };
    // kNull stands for no pick at all, kScene for the scene itself when no child qualifies.
    enum Expect { kNull, kA, kB, kScene };
    struct Case {
        const char* name;
        // The fixture is passed in so that a setup can add objects of its own, and the returned
        // object need not be the scene.
        std::function<_XUIOBJ*(CameraSceneTest&, Tree&)> setup;  // where the pick starts
        float x, y;
        Expect expect;
    };
    // Button a covers 10 to 40 and b 20 to 50 on both axes: (30, 30) is in both, (12, 12) only in
    // a, and (90, 90) in neither but still inside the scene.
    const Case cases[] = {
        {"topmost qualifying child wins", [](CameraSceneTest&, Tree& t) { return t.scene; }, 30, 30, kB},
        {"only the lower child there", [](CameraSceneTest&, Tree& t) { return t.scene; }, 12, 12, kA},
        {"disabled scene",
         [](CameraSceneTest&, Tree& t) {
             XuiControlSetEnable(t.scene, 0);
             return t.scene;
         },
         30, 30, kNull},
        {"scene in transition",
         [](CameraSceneTest&, Tree& t) {
             // The flag is set directly, so no transition has to be run.
             Xui::XuiSceneFromHandle(t.scene)->m_bInTransition = 1;
             return t.scene;
         },
         30, 30, kNull},
        {"hidden element",
         [](CameraSceneTest&, Tree& t) {
             XuiElementSetShow(t.b, 0);
             return t.b;
         },
         30, 30, kNull},
        {"hidden element lets the one below be tried",
         [](CameraSceneTest&, Tree& t) {
             XuiElementSetShow(t.b, 0);
             return t.scene;
         },
         30, 30, kA},
        {"opacity 0",
         [](CameraSceneTest&, Tree& t) {
             XuiElementSetOpacity(t.b, 0.0f);
             return t.b;
         },
         30, 30, kNull},
        {"an ineligible leaf on top lets earlier siblings be tried",
         [](CameraSceneTest& f, Tree& t) {
             // Added last, it lies above both buttons and covers the whole scene, but it is not of
             // the button class asked for.
             f.Make("ISCollisionData", 0, 0, 100, 100, t.scene);
             return t.scene;
         },
         30, 30, kB},
        {"inside the scene, no child there", [](CameraSceneTest&, Tree& t) { return t.scene; }, 90, 90, kScene},
        // A layer's first scene holds nothing yet: the touch goes on beneath.
        {"an empty scene", [](CameraSceneTest& f, Tree&) { return f.Make("XuiScene", 0, 0, 100, 100); }, 50, 50,
         kNull},
        // Effects only show, even over a button of their own.
        {"the effects layer",
         [](CameraSceneTest& f, Tree&) {
             _XUIOBJ* effects = f.Make("ISDynamicVisualScene", 0, 0, 100, 100);
             f.Make("XuiButton", 10, 10, 30, 30, effects);
             return effects;
         },
         20, 20, kNull},
        {"outside the scene", [](CameraSceneTest&, Tree& t) { return t.scene; }, 150, 150, kNull},
        {"camera rectangle outside the scene's bounds",
         [](CameraSceneTest& f, Tree& t) {
             // The camera looks at (300, 0) .. (780, 272): far right of the
             // scene's children; the screen centre is (540, 136) there.
             _XUIOBJ* camera = f.MakeCamera(300, 0, 480, 272, t.scene);
             Base(t.scene)->SetCamera(camera);
             return t.scene;
         },
         240, 136, kScene},
    };
    // Each case gets a new tree, because the setups hide, disable or extend the one they are
    // given.
    for (const Case& c : cases) {
        Tree t;
        t.scene = Make("ISBaseScene", 0, 0, 100, 100);
        t.a = Make("XuiButton", 10, 10, 30, 30, t.scene);
        t.b = Make("XuiButton", 20, 20, 30, 30, t.scene);
        _XUIOBJ* start = c.setup(*this, t);
        tMath::tVector<float, 2> local(-1.0f, -1.0f);
        _XUIOBJ* picked = Xui::XuiPickObject_ISSceneWithCamera(tMath::tVector<float, 2>(c.x, c.y), start,
                                                               Xui::XuiButton::s_hClass, &local);
        _XUIOBJ* expected = c.expect == kA ? t.a : c.expect == kB ? t.b : c.expect == kScene ? t.scene : nullptr;
        EXPECT_EQ(expected, picked) << c.name;
        // The camera case is recognised by its x of 240; another kScene case with that x would be
        // held to the same local point.
        if (c.expect == kScene && c.x == 240) {
            EXPECT_NEAR(540.0f, local.x, 1e-3f) << c.name;
            EXPECT_NEAR(136.0f, local.y, 1e-3f) << c.name;
        }
    }
}

// The compact HUD covers the screen, yet only its buttons take touches: the
// book beneath keeps the rest.
TEST_F(SceneBaseTest, TheCompactHudIsTouchedOnlyOnItsButtons)
{
    _XUIOBJ* hud = Make("ZuziDorHUD_Mini", 0, 0, 480, 272);
    _XUIOBJ* arrow = Make("XuiButton", 400, 200, 60, 60, hud);
    // The local point is optional: null is passed where only the picked object matters.
    const auto pick = [&](float x, float y) {
        return Xui::XuiPickObject_ISSceneWithCamera(tMath::tVector<float, 2>(x, y), hud, Xui::XuiButton::s_hClass,
                                                    nullptr);
    };
    EXPECT_EQ(arrow, pick(420, 220));
    // The point is inside the HUD's rectangle, where a plain base scene would return itself.
    EXPECT_EQ(nullptr, pick(100, 100));
}

TEST_F(SceneBaseTest, PickingThroughACameraFindsTheChildWhereTheCameraLooks)
{
    _XUIOBJ* scene = Make("ISBaseScene", 0, 0, 100, 100);
    // The button covers 500 to 580 by 100 to 180, outside the scene's own bounds. The screen
    // centre becomes 300 + 240 = 540 and 136, which is inside it; without the camera, (240, 136)
    // would miss.
    _XUIOBJ* button = Make("XuiButton", 500, 100, 80, 80, scene);
    Base(scene)->SetCamera(MakeCamera(300, 0, 480, 272, scene));
    EXPECT_EQ(button, Xui::XuiPickObject_ISSceneWithCamera(tMath::tVector<float, 2>(240, 136), scene,
                                                           Xui::XuiButton::s_hClass, nullptr));
}

}  // namespace

namespace {

// A class that records the timeline notifications it receives.
class TimelineListener : public XuiObjectImplBase<TimelineListener> {
public:
    static constexpr const char* kClassName = "TestTimelineListener";
    static constexpr const char* kBaseClassName = "XuiElement";

    XUIRESULT OnNotifyTimelineStateChanged(_XUIOBJ* source, ISTimelineStateChanged* change, int32_t& handled)
    {
        s_source = source;
        s_element = change ? change->hObj : nullptr;
        // -1 marks a notification without data, distinct from the initial 0 and from the 1 the
        // test sends.
        s_state = change ? change->state : -1;
        // This value comes back to the sender as the message's bHandled.
        handled = 1;
        return XUI_S_OK;
    }

    static _XUIOBJ* s_source;
    static _XUIOBJ* s_element;
    static int32_t s_state;
};

_XUIOBJ* TimelineListener::s_source = nullptr;
_XUIOBJ* TimelineListener::s_element = nullptr;
int32_t TimelineListener::s_state = 0;

TEST_F(SceneBaseTest, TimelineNotificationsReachTheirHandler)
{
    // The class must be registered before an object can be made by its name.
    ASSERT_EQ(XUI_S_OK, TimelineListener::Register());
    _XUIOBJ* listener = Make("TestTimelineListener", 0, 0, 10, 10);
    _XUIOBJ* element = Make("XuiButton", 0, 0, 10, 10, listener);
    ISTimelineStateChanged change = {element, 1};
    XUINotify notify = {};
    notify.dwNotify = XN_TIMELINE_STATE_CHANGED;
    notify.hObjSource = element;
    notify.pvData = &change;
    XUIMessage message;
    XuiMessage(&message, XM_NOTIFY);
    message.cbData = sizeof(notify);
    message.pvData = &notify;
    XuiSendMessage(listener, &message);
    EXPECT_EQ(1, message.bHandled);
    EXPECT_EQ(element, TimelineListener::s_source);
    EXPECT_EQ(element, TimelineListener::s_element);
    EXPECT_EQ(1, TimelineListener::s_state);
    // The listener has to be gone before its class is unregistered. Roots go in reverse order of
    // creation, and the list is then cleared so that no destroyed handle stays in it.
    for (auto it = mRoots.rbegin(); it != mRoots.rend(); ++it)
        XuiDestroyObject(*it);
    mRoots.clear();
    EXPECT_EQ(XUI_S_OK, TimelineListener::Unregister());
}

}  // namespace
