// The physics page on a running stage: gravity and its direction, a fall
// that matches a bare world's, collision events between named bodies only,
// clearing the world, finger grabs, controls, ropes and pendulums that go
// before their world, the script functions, and values from scripts and
// scene files that the physics library cannot take.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <fstream>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "GEBase/sys.h"
#include "GeneralLibrary/InputSystem/InputManager.h"
#include "IStage/ISCastTo.h"
#include "IStage/ISEvent.h"
#include "IStage/ISPhysicsControl.h"
#include "IStage/ISPhysicsScene.h"
#include "IStage/ISPhysicsScript.h"
#include "IStage/PhysicsLimits.h"
#include "IStage/PhysicsPendulum.h"
#include "IStage/ISScriptBinding.h"
#include "RunningStageTestSupport.h"
#include "ScriptManager/ScriptApi.h"
#include "Selk/HostControl.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XuiMessage.h"

namespace {

using namespace Xui;
using IStage::ISPhysicsControl;
using IStage::ISPhysicsScene;

const uint64_t kPhysicsFrameMicroseconds = 16667;

// "Box" above "Crate" above the ground of the tests (y = 200), the same
// pair without ids at x = 300, a wheel and a rope.
const char kPhysicsPage[] = R"(<?xml version="1.0"?>
<XuiCanvas>
  <XuiScene>
    <Properties><Id>Page</Id><ClassOverride>ISPhysicsScene</ClassOverride><Width>480</Width><Height>272</Height></Properties>
    <ISPhysicsPolygon><Properties><Id>Box</Id><Position>100,50,0</Position><Width>40</Width><Height>20</Height><Pivot>20,10,0</Pivot></Properties></ISPhysicsPolygon>
    <ISPhysicsPolygon><Properties><Id>Crate</Id><Position>90,150,0</Position><Width>60</Width><Height>40</Height><Pivot>30,20,0</Pivot></Properties></ISPhysicsPolygon>
    <ISPhysicsPolygon><Properties><Position>300,50,0</Position><Width>40</Width><Height>20</Height><Pivot>20,10,0</Pivot></Properties></ISPhysicsPolygon>
    <ISPhysicsPolygon><Properties><Position>290,150,0</Position><Width>60</Width><Height>40</Height><Pivot>30,20,0</Pivot></Properties></ISPhysicsPolygon>
    <ISPhysicsCircle><Properties><Id>Wheel</Id><Position>420,40,0</Position><Width>40</Width><Height>40</Height><Visual>Wheel</Visual></Properties></ISPhysicsCircle>
    <ISPhysicsCircle><Properties><Id>Plain</Id><Position>420,140,0</Position><Width>20</Width><Height>20</Height><Visual>Plain</Visual></Properties></ISPhysicsCircle>
    <ISPhysicsRope><Properties><Id>Rope</Id><Position>200,20,0</Position><Width>6</Width><Height>100</Height></Properties></ISPhysicsRope>
    <XuiControl><Properties><Id>Sign</Id><Position>10,10,0</Position><Width>20</Width><Height>20</Height></Properties></XuiControl>
  </XuiScene>
</XuiCanvas>
)";

// A wheel whose range "WheelStart".."WheelEnd" is 12 frames, and a visual
// with a timeline but no wheel range.
const char kPhysicsSkin[] = R"(<?xml version="1.0"?>
<XuiCanvas>
  <XuiVisual><Properties><Id>XuiButton</Id><Width>40</Width><Height>20</Height></Properties></XuiVisual>
  <XuiVisual>
    <Properties><Id>Wheel</Id><Width>40</Width><Height>40</Height><Pivot>20,20,0</Pivot></Properties>
    <XuiElement><Properties><Id>Spoke</Id><Width>40</Width><Height>4</Height></Properties></XuiElement>
    <Timelines>
      <NamedFrames>
        <NamedFrame><Name>WheelStart</Name><Time>0</Time></NamedFrame>
        <NamedFrame><Name>WheelEnd</Name><Time>12</Time><Command>stop</Command></NamedFrame>
      </NamedFrames>
      <Timeline>
        <Id>Spoke</Id>
        <TimelineProp>Opacity</TimelineProp>
        <KeyFrame><Time>0</Time><Prop>1</Prop></KeyFrame>
        <KeyFrame><Time>12</Time><Prop>0</Prop></KeyFrame>
      </Timeline>
    </Timelines>
  </XuiVisual>
  <XuiVisual>
    <Properties><Id>Plain</Id><Width>20</Width><Height>20</Height></Properties>
    <XuiElement><Properties><Id>Dot</Id><Width>20</Width><Height>20</Height></Properties></XuiElement>
    <Timelines>
      <NamedFrames><NamedFrame><Name>Spin</Name><Time>0</Time></NamedFrame></NamedFrames>
      <Timeline>
        <Id>Dot</Id>
        <TimelineProp>Opacity</TimelineProp>
        <KeyFrame><Time>0</Time><Prop>1</Prop></KeyFrame>
        <KeyFrame><Time>4</Time><Prop>0</Prop></KeyFrame>
      </Timeline>
    </Timelines>
  </XuiVisual>
</XuiCanvas>
)";

const char kPlainPage[] = R"(<?xml version="1.0"?>
<XuiCanvas>
  <XuiScene>
    <Properties><Id>Plain</Id><ClassOverride>ISScene</ClassOverride><Width>480</Width><Height>272</Height></Properties>
    <ISPhysicsPolygon><Properties><Id>Box</Id><Width>40</Width><Height>20</Height></Properties></ISPhysicsPolygon>
  </XuiScene>
</XuiCanvas>
)";

// Values of the scene file past what the physics library takes: a circle of
// Width 3e38 (held), a polygon whose Pivot is 3e38,3e38 (its corners
// collapse in float), one whose pivot lies far outside it (the library's
// float inertia would be nothing), one placed past the world, one of Width
// 3e38 (held) and one whose sizes are no number.
const char kHostilePage[] = R"(<?xml version="1.0"?>
<XuiCanvas>
  <XuiScene>
    <Properties><Id>Hostile</Id><ClassOverride>ISPhysicsScene</ClassOverride><Width>480</Width><Height>272</Height></Properties>
    <ISPhysicsCircle><Properties><Id>Huge</Id><Position>100,40,0</Position><Width>3e38</Width><Height>40</Height></Properties></ISPhysicsCircle>
    <ISPhysicsPolygon><Properties><Id>Collapsed</Id><Position>100,50,0</Position><Width>40</Width><Height>20</Height><Pivot>3e38,3e38,0</Pivot></Properties></ISPhysicsPolygon>
    <ISPhysicsPolygon><Properties><Id>FarPivot</Id><Position>100,50,0</Position><Width>4</Width><Height>2</Height><Pivot>9000,0,0</Pivot></Properties></ISPhysicsPolygon>
    <ISPhysicsPolygon><Properties><Id>Away</Id><Position>3e38,50,0</Position><Width>40</Width><Height>20</Height><Pivot>20,10,0</Pivot></Properties></ISPhysicsPolygon>
    <ISPhysicsPolygon><Properties><Id>Wide</Id><Position>200,50,0</Position><Width>3e38</Width><Height>20</Height><Pivot>0,10,0</Pivot></Properties></ISPhysicsPolygon>
    <ISPhysicsPolygon><Properties><Id>Blank</Id><Position>300,50,0</Position><Width>nan</Width><Height>20</Height></Properties></ISPhysicsPolygon>
  </XuiScene>
</XuiCanvas>
)";

struct Collision {
    std::string a, b;
    bool operator<(const Collision& other) const { return a != other.a ? a < other.a : b < other.b; }
};

class PhysicsPage : public stagetest::ISCoreStage {
protected:
    const char* Group() const override { return "PhysicsPage"; }
    void PrepareFolder() override
    {
        std::ofstream("Data/UI/Skin.xui") << kPhysicsSkin;
        std::ofstream("Data/UI/Physics.xui") << kPhysicsPage;
        std::ofstream("Data/UI/Plain.xui") << kPlainPage;
        std::ofstream("Data/UI/Hostile.xui") << kHostilePage;
    }

    void SetUp() override
    {
        ASSERT_EQ(0, crim::cmInit());
        stagetest::ISCoreStage::SetUp();
        Quorvel::Selk::Host::UseVirtualClock(true);
        sys::startGlobalTimer();
        L = crim::_internal::_current_lua_context();
        ASSERT_NE(nullptr, L);
        lua_tinker::dostring(L, "errors = '' function _ALERT(m) errors = errors .. m .. '\\n' end");
    }

    void TearDown() override
    {
        ISEQueue_Clear();
        *IStage::getPhysicsConfig() = {0, 0};
        InputManager::instance().getTouchScreen().reset();
        InputManager::instance().getAccelerometer().setAccelData(Quorvel::Selk::tAccelerometerData{});
        stagetest::ISCoreStage::TearDown();
        crim::cmUninit();
    }

    ISPhysicsScene* ShowPhysics()
    {
        ISPhysicsScene* scene = IStage::ISCastTo<ISPhysicsScene>(Show(IStage::NavID_Book, "Physics.xui"));
        EXPECT_NE(nullptr, scene);
        return scene;
    }

    _XUIOBJ* Child(ISPhysicsScene* scene, const char* id)
    {
        return XuiGetOuter(Xui::XuiFindChild(scene->m_hObj, id, nullptr));
    }
    ISPhysicsControl* Control(ISPhysicsScene* scene, const char* id)
    {
        return IStage::ISCastTo<ISPhysicsControl>(Child(scene, id));
    }

    // One frame of 1/60 s: the clock moves on, then the world steps.
    static float Step(ISPhysicsScene* scene)
    {
        Quorvel::Selk::Host::AdvanceClock(kPhysicsFrameMicroseconds);
        sys::updateGlobalTimer();
        scene->UpdateBox2dWorld();
        return sys::getElapsedTime();
    }

    static void Mouse(_XUIOBJ* element, uint32_t message, float x, float y)
    {
        XUIMessageMouse mouse = {};
        mouse.x = x;
        mouse.y = y;
        XuiSendMessageData(element, message, &mouse, sizeof(mouse));
    }

    // Pops every pending event of the type; their senders.
    static std::vector<ISEvent> Take(int type)
    {
        std::vector<ISEvent> taken;
        while (ISEvent* top = ISEQueue_GetTop()) {
            if (top->getType() == type)
                taken.push_back(*top);
            ISEQueue_Pop();
        }
        return taken;
    }

    // The value of a script expression; the script must raise no error.
    template <class T>
    T Eval(const std::string& expression)
    {
        lua_tinker::dostring(L, ("result = " + expression).c_str());
        lua_getglobal(L, "errors");
        EXPECT_STREQ("", lua_tostring(L, -1)) << expression;
        lua_pop(L, 1);
        lua_getglobal(L, "result");
        return lua_tinker::pop<T>(L);
    }
    bool True(const std::string& expression) { return Eval<bool>("(" + expression + ") == true"); }

    static int BodyCount(ISPhysicsScene* scene) { return scene->GetWorld()->GetBodyCount(); }

    // Whether every body's place, angle and velocities are numbers.
    static bool WorldIsFinite(ISPhysicsScene* scene)
    {
        for (b2Body* body = scene->GetWorld()->GetBodyList(); body; body = body->GetNext()) {
            if (!body->GetPosition().IsValid() || !b2IsValid(body->GetAngle()) ||
                !body->GetLinearVelocity().IsValid() || !b2IsValid(body->GetAngularVelocity()))
                return false;
        }
        return true;
    }

    lua_State* L = nullptr;
};

TEST_F(PhysicsPage, GravityTurnsWithinItsLimitsAndKeepsItsMagnitude)
{
    ISPhysicsScene* scene = ShowPhysics();
    ASSERT_NE(nullptr, scene);
    b2World* world = scene->GetWorld();
    EXPECT_EQ(0.0f, world->GetGravity().Length());
    EXPECT_FLOAT_EQ(-1.5707964f, scene->mLowerGravityAngle);
    EXPECT_FLOAT_EQ(1.5707964f, scene->mUpperGravityAngle);

    struct Case {
        const char* name;
        float before;  // the magnitude set first, < 0 for none
        float x, y;
        float after;   // the magnitude set last, < 0 for none
        float gx, gy;
    };
    const Case cases[] = {
        // Straight up is pi from straight down: the upper limit applies.
        {"up", 9.8f, 0.0f, -1.0f, -1.0f, 9.8f, 0.0f},
        {"at the limit", 9.8f, 1.0f, 0.0f, -1.0f, 9.8f, 0.0f},
        {"left of the lower limit", 9.8f, -1.0f, -1.0f, -1.0f, -9.8f, 0.0f},
        {"no magnitude yet", -1.0f, 1.0f, 1.0f, -1.0f, 0.0f, 0.0f},
        {"diagonal kept", 2.0f, 1.0f, 1.0f, 9.8f, 6.929646f, 6.929646f},
        {"too small to turn", 9.8f, 1e-7f, -1e-7f, -1.0f, 0.0f, 9.8f},
    };
    for (const Case& c : cases) {
        scene->ClearWorld();
        if (c.before >= 0.0f)
            scene->SetGravity(c.before);
        scene->SetGravityDirection(c.x, c.y);
        if (c.after >= 0.0f)
            scene->SetGravity(c.after);
        EXPECT_NEAR(c.gx, world->GetGravity().x, 1e-5f) << c.name;
        EXPECT_NEAR(c.gy, world->GetGravity().y, 1e-5f) << c.name;
    }

    // A real turn wakes a sleeping body; a too small one leaves it asleep.
    b2Body* box = Control(scene, "Box")->m_pBody;
    ASSERT_NE(nullptr, box);
    box->SetAwake(false);
    scene->SetGravityDirection(1e-7f, 1e-7f);
    EXPECT_FALSE(box->IsAwake());
    scene->SetGravityDirection(0.3f, 1.0f);
    EXPECT_TRUE(box->IsAwake());

    // Narrower limits clamp on both sides.
    scene->ClearWorld();
    scene->SetGravity(2.0f);
    scene->LimitGravityAngular(-0.5f, 0.25f);
    scene->SetGravityDirection(1.0f, 0.0f);
    EXPECT_NEAR(2.0f * std::sin(0.25f), world->GetGravity().x, 1e-5f);
    scene->SetGravityDirection(-1.0f, 0.0f);
    EXPECT_NEAR(2.0f * std::sin(-0.5f), world->GetGravity().x, 1e-5f);
    EXPECT_NEAR(2.0f * std::cos(-0.5f), world->GetGravity().y, 1e-5f);
}

TEST_F(PhysicsPage, APolygonFallsAsInABareWorldAndItsElementFollows)
{
    ISPhysicsScene* scene = ShowPhysics();
    ASSERT_NE(nullptr, scene);
    scene->SetGravity(9.8f);
    ISPhysicsControl* box = Control(scene, "Box");
    ASSERT_NE(nullptr, box);
    ASSERT_NE(nullptr, box->m_pBody);
    EXPECT_EQ(ISPhysicsControl::Kind_Polygon, box->m_nKind);
    // The crate below collides with nothing.
    Control(scene, "Crate")->SetMaskBits(0xFFFF);

    // The same body in a world of its own: created at the pivot, in metres.
    b2World bare(b2Vec2(0.0f, 9.8f));
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(1.2f, 0.6f);
    def.linearDamping = 1.0f;
    def.angularDamping = 1.0f;
    b2Body* body = bare.CreateBody(&def);
    b2PolygonShape shape;
    shape.SetAsBox(0.2f, 0.1f);
    b2FixtureDef fixture;
    fixture.shape = &shape;
    fixture.density = 0.01f;
    fixture.friction = 0.2f;
    body->CreateFixture(&fixture);
    EXPECT_FLOAT_EQ(body->GetMass(), box->m_pBody->GetMass());

    for (int i = 0; i < 60; ++i)
        bare.Step(Step(scene), 8, 3);
    EXPECT_FLOAT_EQ(body->GetPosition().x, box->m_pBody->GetPosition().x);
    EXPECT_FLOAT_EQ(body->GetPosition().y, box->m_pBody->GetPosition().y);
    EXPECT_GT(body->GetPosition().y, 1.5f);
    // The element's corner is the body's place less the pivot.
    XuiElement* element = XuiElementFromHandle(Child(scene, "Box"));
    EXPECT_FLOAT_EQ(body->GetPosition().x * 100.0f - 20.0f, element->m_Position.x);
    EXPECT_FLOAT_EQ(body->GetPosition().y * 100.0f - 10.0f, element->m_Position.y);
    EXPECT_FLOAT_EQ(element->m_Position.y, element->m_FullXForm[3][1]);
}

TEST_F(PhysicsPage, OnlyNamedBodiesReportCollisionsAndClearingKeepsTheRopes)
{
    ISPhysicsScene* scene = ShowPhysics();
    ASSERT_NE(nullptr, scene);
    tMath::tVector<float, 3> ground[2] = {{0.0f, 200.0f, 0.0f}, {480.0f, 200.0f, 0.0f}};
    ASSERT_TRUE(scene->CreateBox2dGroundByPoints(ground, 2));
    scene->SetGravity(9.8f);
    Take(Event_PhysicsCollision);
    std::set<Collision> seen;
    for (int i = 0; i < 90; ++i) {
        Step(scene);
        for (const ISEvent& event : Take(Event_PhysicsCollision)) {
            seen.insert({XuiObjectId(event.getSender()), XuiObjectId(event.getReceiver())});
            EXPECT_EQ(XuiGetOuter(event.getSender()), Child(scene, XuiObjectId(event.getSender())));
        }
    }
    // The unnamed pair and every ground contact stay silent.
    ASSERT_EQ(1u, seen.size());
    const Collision pair = *seen.begin();
    EXPECT_TRUE((pair.a == "Box" && pair.b == "Crate") || (pair.a == "Crate" && pair.b == "Box"));
    // The crate rests on the ground.
    EXPECT_NEAR(1.8f, Control(scene, "Crate")->m_pBody->GetPosition().y, 0.05f);

    // The rope: 20 segments on 19 joints that carry the rope's handle.
    _XUIOBJ* rope = Child(scene, "Rope");
    IStage::ISPhysicsRope* record = IStage::ISCastTo<IStage::ISPhysicsRope>(rope);
    ASSERT_NE(nullptr, record);
    ASSERT_EQ(20u, record->m_Segments.size());
    EXPECT_EQ(record->m_Segments.front()->GetBaseObject()->m_pBody, Control(scene, "Rope")->m_pBody);
    auto ropeJoints = [&]() {
        int count = 0;
        for (b2Joint* j = scene->GetWorld()->GetJointList(); j; j = j->GetNext())
            count += reinterpret_cast<_XUIOBJ*>(j->GetUserData().pointer) == rope ? 1 : 0;
        return count;
    };
    EXPECT_EQ(19, ropeJoints());

    Control(scene, "Crate")->HangPayload(Control(scene, "Box"));
    Control(scene, "Box")->SetBox2dBodyLineVelocity(50.0f, -30.0f);
    IStage::getPhysicsConfig()->mouseTouch = 1;
    const int joints = scene->GetWorld()->GetJointCount();
    scene->ClearWorld();
    EXPECT_EQ(joints - 1, scene->GetWorld()->GetJointCount());
    EXPECT_EQ(19, ropeJoints());
    for (IStage::ISPhysicsPolygon* segment : record->m_Segments)
        EXPECT_EQ(0, XuiElementFromHandle(segment->m_hObj)->m_bShowState);
    for (b2Body* body = scene->GetWorld()->GetBodyList(); body; body = body->GetNext()) {
        EXPECT_EQ(0.0f, body->GetLinearVelocity().Length());
        EXPECT_EQ(0.0f, body->GetAngularVelocity());
    }
    EXPECT_EQ(0, IStage::getPhysicsConfig()->mouseTouch);
    EXPECT_EQ(0.0f, scene->GetWorld()->GetGravity().Length());
    EXPECT_EQ(1u, scene->mGroundBodies.size());
    scene->ClearAllGround();
    EXPECT_TRUE(scene->mGroundBodies.empty());
}

TEST_F(PhysicsPage, AFingerGrabsOnlyWhenAllowedAndEveryReleaseIsAnEvent)
{
    ISPhysicsScene* scene = ShowPhysics();
    ASSERT_NE(nullptr, scene);
    _XUIOBJ* box = Child(scene, "Box");
    ISPhysicsControl* control = Control(scene, "Box");
    ASSERT_NE(nullptr, control);
    Take(Event_PhysicsMouseRelease);

    // The mouse-touch flag is off: no grab, but the release is still told.
    Mouse(box, XM_MOUSE_DOWN, 120.0f, 60.0f);
    EXPECT_FALSE(control->IsDraging());
    Mouse(box, XM_MOUSE_UP, 120.0f, 60.0f);
    std::vector<ISEvent> released = Take(Event_PhysicsMouseRelease);
    ASSERT_EQ(1u, released.size());
    EXPECT_EQ(XuiGetOuter(released[0].getSender()), box);

    IStage::getPhysicsConfig()->mouseTouch = 1;
    // Beside the body nothing is grabbed; the control's own switch holds too.
    Mouse(box, XM_MOUSE_DOWN, 180.0f, 60.0f);
    EXPECT_FALSE(control->IsDraging());
    control->EnableMouseInput(false);
    Mouse(box, XM_MOUSE_DOWN, 120.0f, 60.0f);
    EXPECT_FALSE(control->IsDraging());
    control->EnableMouseInput(true);

    const int bodies = BodyCount(scene);
    Mouse(box, XM_MOUSE_DOWN, 120.0f, 60.0f);
    ASSERT_TRUE(control->IsDraging());
    Mouse(box, XM_MOUSE_MOVE, 160.0f, 100.0f);
    for (int i = 0; i < 60; ++i)
        Step(scene);
    EXPECT_NEAR(1.6f, control->m_pBody->GetPosition().x, 0.05f);
    EXPECT_NEAR(1.0f, control->m_pBody->GetPosition().y, 0.05f);
    Mouse(box, XM_MOUSE_UP, 160.0f, 100.0f);
    EXPECT_FALSE(control->IsDraging());
    // The grab's anchor went with it.
    EXPECT_EQ(bodies, BodyCount(scene));
    EXPECT_EQ(1u, Take(Event_PhysicsMouseRelease).size());
}

TEST_F(PhysicsPage, ClearingTheWorldUnderAFingerLeavesNoJointToDestroyTwice)
{
    ISPhysicsScene* scene = ShowPhysics();
    ASSERT_NE(nullptr, scene);
    _XUIOBJ* box = Child(scene, "Box");
    ISPhysicsControl* control = Control(scene, "Box");
    IStage::getPhysicsConfig()->mouseTouch = 1;
    Mouse(box, XM_MOUSE_DOWN, 120.0f, 60.0f);
    ASSERT_TRUE(control->IsDraging());
    Phys_ClearWorld();
    EXPECT_FALSE(control->IsDraging());
    EXPECT_EQ(nullptr, control->m_pMouseJoint);
    // The release after it destroys nothing and is still told.
    Mouse(box, XM_MOUSE_MOVE, 150.0f, 60.0f);
    Mouse(box, XM_MOUSE_UP, 150.0f, 60.0f);
    EXPECT_EQ(1u, Take(Event_PhysicsMouseRelease).size());
    Step(scene);
}

TEST_F(PhysicsPage, AControlDestroyedBeforeItsSceneTakesItsBodyAndJoints)
{
    ISPhysicsScene* scene = ShowPhysics();
    ASSERT_NE(nullptr, scene);
    tMath::tVector<float, 3> ground[2] = {{0.0f, 200.0f, 0.0f}, {480.0f, 200.0f, 0.0f}};
    scene->CreateBox2dGroundByPoints(ground, 2);
    scene->SetGravity(9.8f);
    IStage::PhysicsPendulum* pendulum = Phys_CreatePendulumObject("Crate");
    ASSERT_NE(nullptr, pendulum);
    const uint64_t pendulumId = pendulum->GetId();
    Control(scene, "Crate")->SetBox2dBodyAngularVelocity(1.0f);
    EXPECT_NE(0.0f, pendulum->GetAngularVelocity());
    IStage::getPhysicsConfig()->mouseTouch = 1;
    Mouse(Child(scene, "Box"), XM_MOUSE_DOWN, 120.0f, 60.0f);
    ASSERT_TRUE(Control(scene, "Box")->IsDraging());

    const int bodies = BodyCount(scene);
    const int joints = scene->GetWorld()->GetJointCount();
    // The crate and its pendulum joint go; the pendulum stays, inert.
    XuiDestroyObject(Child(scene, "Crate"));
    EXPECT_EQ(bodies - 1, BodyCount(scene));
    EXPECT_EQ(joints - 1, scene->GetWorld()->GetJointCount());
    EXPECT_EQ(pendulum, IStage::PhysicsObject::FromId(pendulumId));
    EXPECT_EQ(0.0f, pendulum->GetAngularVelocity());
    pendulum->EnableAngularLimit(true);
    // The box goes while held: its finger joint with it.
    XuiDestroyObject(Child(scene, "Box"));
    EXPECT_EQ(bodies - 2, BodyCount(scene));
    EXPECT_EQ(joints - 2, scene->GetWorld()->GetJointCount());
    for (b2Body* body = scene->GetWorld()->GetBodyList(); body; body = body->GetNext()) {
        if (const uintptr_t data = body->GetUserData().pointer) {
            EXPECT_NE(nullptr, IStage::ISCastTo<ISPhysicsControl>(reinterpret_cast<_XUIOBJ*>(data)));
        }
    }
    // Steps and contacts find no freed element.
    for (int i = 0; i < 30; ++i)
        Step(scene);

    // A rope segment that goes leaves a gap in its rope.
    IStage::ISPhysicsRope* rope = IStage::ISCastTo<IStage::ISPhysicsRope>(Child(scene, "Rope"));
    ASSERT_NE(nullptr, rope);
    XuiDestroyObject(XuiGetOuter(rope->m_Segments[5]->m_hObj));
    EXPECT_EQ(nullptr, rope->m_Segments[5]);
    rope->ShowRope(0);
    rope->SetFriction(0.5f);
    Step(scene);
    // The rope itself goes: its 17 joints left with it, its segments stay.
    const int ropeJoints = scene->GetWorld()->GetJointCount();
    const int segmentBodies = BodyCount(scene);
    XuiDestroyObject(Child(scene, "Rope"));
    EXPECT_EQ(ropeJoints - 17, scene->GetWorld()->GetJointCount());
    EXPECT_EQ(segmentBodies, BodyCount(scene));
    Step(scene);
    // The pendulum goes with the next clearing.
    Phys_ClearWorld();
    EXPECT_EQ(nullptr, IStage::PhysicsObject::FromId(pendulumId));
}

TEST_F(PhysicsPage, ScriptsReachThePhysicsOfTheCurrentPageOnly)
{
    // Not a physics page: nothing answers, nothing happens.
    ASSERT_NE(nullptr, Show(IStage::NavID_Book, "Plain.xui"));
    EXPECT_TRUE(True("Phys_GetPhysicsScene() == nil and Phys_GetPhysicsControl('Box') == nil"));
    EXPECT_TRUE(True("Phys_CreatePendulumObject('Box') == nil"));
    lua_tinker::dostring(L, "Phys_SetGravity(9.8) Phys_SetGravityDirection(1, 0) Phys_ClearWorld() "
                            "Phys_CreateGroundByPoints(Vector3(0, 0, 0), Vector3(100, 0, 0)) Phys_ClearAllGround()");
    EXPECT_TRUE(True("Phys_GetAccelData().y == 1"));

    ISPhysicsScene* scene = ShowPhysics();
    ASSERT_NE(nullptr, scene);
    EXPECT_TRUE(True("Phys_GetPhysicsScene() ~= nil"));
    // Controls by id; a plain element is none; the rope acts on its top.
    EXPECT_TRUE(True("Phys_GetPhysicsControl('Box') ~= nil and Phys_GetPhysicsControl('Sign') == nil"));
    EXPECT_TRUE(True("Phys_GetPhysicsControl('Nobody') == nil and Phys_GetPhysicsControl(5) == nil"));
    lua_tinker::push(L, HXUIOBJ(Child(scene, "Rope")));
    lua_setglobal(L, "rope");
    lua_tinker::push(L, HXUIOBJ(Child(scene, "Sign")));
    lua_setglobal(L, "sign");
    EXPECT_TRUE(True("Phys_DynamicCastPhysics(rope) ~= nil and Phys_DynamicCastPhysics(sign) == nil"));
    EXPECT_TRUE(True("Phys_DynamicCastPhysics(7) == nil"));
    lua_tinker::dostring(L, "Phys_DynamicCastPhysics(rope):SetLineVelocity(0, 0) "
                            "Phys_SetGravity(9.8) Phys_LimitGravityAngular(-1, 1) Phys_SetGravityDirection(1, 0)");
    EXPECT_NEAR(9.8f * std::sin(1.0f), scene->GetWorld()->GetGravity().x, 1e-5f);

    // A density below 0 is refused; one that is no number stops the script
    // at the call. The mass stays.
    const float mass = Control(scene, "Box")->m_pBody->GetMass();
    lua_tinker::dostring(L, "box = Phys_GetPhysicsControl('Box') box:SetDensity(-1) box:SetDensity(0/0)");
    EXPECT_EQ(mass, Control(scene, "Box")->m_pBody->GetMass());
    lua_getglobal(L, "errors");
    const std::string errors = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    EXPECT_NE(std::string::npos, errors.find("bad argument #1 to 'SetDensity' (number is not finite)")) << errors;
    lua_tinker::dostring(L, "errors = ''");
    lua_tinker::dostring(L, "box:SetDensity(0.02)");
    EXPECT_FLOAT_EQ(2.0f * mass, Control(scene, "Box")->m_pBody->GetMass());
    EXPECT_TRUE(True("math.abs(box:GetBox2dBodyCenter().x - 120) < 0.01 and box:IsDraging() == false"));
    lua_tinker::dostring(L, "box:SetMaskBits(2) box:SetMaskBits(2)");
    EXPECT_EQ(0xFFFD, Control(scene, "Box")->m_pBody->GetFixtureList()->GetFilterData().maskBits);

    // Ground: only the vectors count; lines Box2D cannot take are refused.
    lua_tinker::dostring(L, "Phys_CreateGroundByPoints(1, Vector3(0, 200, 0), 'x', Vector3(480, 210, 0))");
    ASSERT_EQ(1u, scene->mGroundBodies.size());
    const b2Shape* shape = scene->mGroundBodies[0]->GetFixtureList()->GetShape();
    ASSERT_EQ(b2Shape::e_chain, shape->GetType());
    const b2ChainShape* chain = static_cast<const b2ChainShape*>(shape);
    ASSERT_EQ(2, chain->m_count);
    EXPECT_FLOAT_EQ(4.8f, chain->m_vertices[1].x);
    EXPECT_FLOAT_EQ(2.1f, chain->m_vertices[1].y);
    const char* refused[] = {
        "Phys_CreateGroundByPoints(Vector3(0, 200, 0))",
        "Phys_CreateGroundByPoints()",
        "Phys_CreateGroundByPoints(Vector3(0, 200, 0), Vector3(0.2, 200, 0), Vector3(100, 200, 0))",
        "local p = {} for i = 1, 257 do p[i] = Vector3(i * 2, 200, 0) end Phys_CreateGroundByPoints(unpack(p))",
    };
    for (const char* script : refused) {
        lua_tinker::dostring(L, script);
        EXPECT_EQ(1u, scene->mGroundBodies.size()) << script;
    }
    lua_tinker::dostring(L, "local p = {} for i = 1, 256 do p[i] = Vector3(i * 2, 200, 0) end "
                            "Phys_CreateGroundByPoints(unpack(p)) Phys_ClearAllGround()");
    EXPECT_TRUE(scene->mGroundBodies.empty());

    // A pendulum kept past the clearing answers 0 and does nothing.
    lua_tinker::dostring(L, "pendulum = Phys_CreatePendulumObject('Crate') "
                            "Phys_GetPhysicsControl('Crate'):SetAngularVelocity(2)");
    EXPECT_TRUE(True("pendulum ~= nil and pendulum:GetAngularVelocity() == 2"));
    EXPECT_TRUE(True("Phys_CreatePendulumObject('Wheel') == nil"));
    lua_tinker::dostring(L, "Phys_ClearWorld()");
    EXPECT_TRUE(True("pendulum:GetAngularVelocity() == 0 and pendulum:GetLineVelocity().x == 0"));
    lua_tinker::dostring(L, "pendulum:EnableAngularLimit(true) pendulum:SetLimitAngular(-0.5, 0.5)");
    EXPECT_TRUE(True("errors == ''"));
}

TEST_F(PhysicsPage, PointerAndTiltReadingsForScripts)
{
    TouchScreen& touch = InputManager::instance().getTouchScreen();
    touch.setTpData(TPData{10, 20, true});
    touch.update();
    // The rectangle's edges count.
    EXPECT_TRUE(True("Phys_IsMousePressInRect(Vector3(0, 0, 0), 10, 20)"));
    EXPECT_TRUE(True("Phys_IsMousePressInRect(Vector3(10, 20, 5), 0, 0)"));
    EXPECT_FALSE(True("Phys_IsMousePressInRect(Vector3(11, 0, 0), 10, 20)"));
    EXPECT_FALSE(True("Phys_IsMouseReleaseInRect(Vector3(0, 0, 0), 10, 20)"));
    // Held down: no longer a press.
    touch.update();
    EXPECT_FALSE(True("Phys_IsMousePressInRect(Vector3(0, 0, 0), 10, 20)"));
    touch.setTpData(TPData{10, 20, false});
    touch.update();
    EXPECT_TRUE(True("Phys_IsMouseReleaseInRect(Vector3(0, 0, 0), 10, 20)"));

    GameAccelerometer& accel = InputManager::instance().getAccelerometer();
    accel.setAccelData(Quorvel::Selk::tAccelerometerData{7, 0, 0, 0, 0});
    EXPECT_TRUE(True("Phys_GetAccelData().x == 0 and Phys_GetAccelData().y == 1 and Phys_GetAccelData().z == 0"));
    accel.setAccelData(Quorvel::Selk::tAccelerometerData{7, -3, -2, 0, 0});
    EXPECT_TRUE(True("Phys_GetAccelData().x == 3 and Phys_GetAccelData().y == 2"));

    lua_tinker::dostring(L, "Phys_EnableMouseTouched(true) Phys_EnableDebug(true)");
    EXPECT_EQ(1, IStage::getPhysicsConfig()->mouseTouch);
    EXPECT_EQ(1, IStage::getPhysicsConfig()->debug);
}

TEST_F(PhysicsPage, AWheelOfTwelveFramesTurningOnceASecondShowsTwelveFrames)
{
    ISPhysicsScene* scene = ShowPhysics();
    ASSERT_NE(nullptr, scene);
    IStage::ISPhysicsCircle* wheel = IStage::ISCastTo<IStage::ISPhysicsCircle>(Child(scene, "Wheel"));
    ASSERT_NE(nullptr, wheel);
    EXPECT_EQ(0, wheel->m_nWheelStart);
    EXPECT_EQ(12, wheel->m_nWheelCount);
    ISPhysicsControl* control = wheel->GetBaseObject();
    ASSERT_NE(nullptr, control->m_pBody);
    // A circle starts static: velocities are ignored until it is dynamic.
    control->SetBox2dBodyAngularVelocity(1.0f);
    EXPECT_EQ(0.0f, control->GetBox2dBodyAngularVelocity());
    control->SetObjectDynamic();
    control->SetBox2dBodyAngularVelocity(6.2831855f);

    int shown = 0;
    int last = wheel->m_nLastFrame;
    for (int i = 0; i < 60; ++i) {
        Step(scene);
        if (wheel->m_nLastFrame != last)
            ++shown;
        last = wheel->m_nLastFrame;
    }
    EXPECT_EQ(12, shown);
    EXPECT_EQ(0, last);
    // The body's centre is where the element's Position was; the element
    // sits so that its visual's pivot is there.
    XuiElement* element = XuiElementFromHandle(Child(scene, "Wheel"));
    EXPECT_NEAR(400.0f, element->m_Position.x, 0.01f);
    EXPECT_NEAR(20.0f, element->m_Position.y, 0.01f);

    // Without a wheel range the circle keeps count 0.
    IStage::ISPhysicsCircle* plain = IStage::ISCastTo<IStage::ISPhysicsCircle>(Child(scene, "Plain"));
    ASSERT_NE(nullptr, plain);
    EXPECT_EQ(0, plain->m_nWheelCount);
}

}  // namespace

namespace {

// Values a script hands the page's physics that the library cannot take (it
// keeps its assertions, which ended the title) or whose magnitudes overflow
// its steps: each is held at its bound or refused, with a trace line naming
// the element, and the world steps on with bodies of finite numbers. One row
// a kind; the wheel is dynamic, as the sample's play makes it.
TEST_F(PhysicsPage, ScriptValuesTheLibraryCannotTakeAreHeldOrRefused)
{
    typedef std::function<void(ISPhysicsScene*)> Check;
    auto body = [this](ISPhysicsScene* scene, const char* id) { return Control(scene, id)->m_pBody; };
    struct Case {
        const char* kind;
        const char* script;
        std::vector<const char*> traces;
        Check check;
    };
    const Case cases[] = {
        {"density", "wheel:SetDensity(3e38)", {"Physics control Wheel: density 3e+38 held at "},
         [&](ISPhysicsScene* s) {
             EXPECT_LE(body(s, "Wheel")->GetMass(), 1.01f * IStage::PhysicsLimits::kMaxMass);
             EXPECT_GT(body(s, "Wheel")->GetInertia(), 0.0f);
         }},
        {"light density", "wheel:SetDensity(1e-38)", {"Physics control Wheel: density 1e-38 held at "},
         [&](ISPhysicsScene* s) {
             EXPECT_GE(body(s, "Wheel")->GetMass(), 0.99f * IStage::PhysicsLimits::kMinMass);
             EXPECT_GT(body(s, "Wheel")->GetInertia(), 0.0f);
         }},
        {"friction", "box:SetFriction(-1) box:SetFriction(3e38)",
         {"Physics control Box: friction -1 refused", "Physics control Box: friction 3e+38 held at 1000"},
         [&](ISPhysicsScene* s) { EXPECT_EQ(1000.0f, body(s, "Box")->GetFixtureList()->GetFriction()); }},
        {"restitution", "box:SetRestitution(-1e-38) box:SetRestitution(3e38)",
         {"Physics control Box: restitution -1e-38 refused", "Physics control Box: restitution 3e+38 held at 10"},
         [&](ISPhysicsScene* s) { EXPECT_EQ(10.0f, body(s, "Box")->GetFixtureList()->GetRestitution()); }},
        {"damping", "box:SetLineDumping(-3e38) box:SetAngularDumping(-1)",
         {"Physics control Box: linear damping -3e+38 refused", "Physics control Box: angular damping -1 refused"},
         [&](ISPhysicsScene* s) {
             EXPECT_EQ(1.0f, body(s, "Box")->GetLinearDamping());
             EXPECT_EQ(1.0f, body(s, "Box")->GetAngularDamping());
         }},
        {"velocity", "wheel:SetLineVelocity(3e38, -3e38)",
         {"Physics control Wheel: x velocity 3e+38 held at 1e+06",
          "Physics control Wheel: y velocity -3e+38 held at -1e+06"},
         nullptr},
        {"spin", "wheel:SetAngularVelocity(-3e38)",
         {"Physics control Wheel: angular velocity -3e+38 held at -10000"}, nullptr},
        {"force", "wheel:ApplyForce(Vector3(3e38, -3e38, 0), Vector3(3e38, 1e-45, 0))",
         {"Physics control Wheel: x force 3e+38 held at ", "Physics control Wheel: force's x 3e+38 held at 10000"},
         nullptr},
        {"position", "wheel:SetPosition(-3e38, 3e38, 3e38)",
         {"Physics control Wheel: x -3e+38 held at -10000", "Physics control Wheel: angle 3e+38 held at 10000"},
         [&](ISPhysicsScene* s) { EXPECT_LE(std::fabs(body(s, "Wheel")->GetPosition().x), 100.0f); }},
        {"gravity", "Phys_SetGravity(-3e38)", {"Physics scene: gravity -3e+38 held at -1000"},
         [](ISPhysicsScene* s) { EXPECT_FLOAT_EQ(1000.0f, s->GetWorld()->GetGravity().Length()); }},
        // Turned by the largest floats, gravity kept its magnitude: their
        // squares overflowed and it had none left.
        {"gravity direction", "Phys_SetGravity(9.8) Phys_SetGravityDirection(3e38, -3e38)", {},
         [](ISPhysicsScene* s) { EXPECT_FLOAT_EQ(9.8f, s->GetWorld()->GetGravity().x); }},
        {"gravity limits", "Phys_LimitGravityAngular(3e38, -3e38) Phys_LimitGravityAngular(-3e38, 1)",
         {"Physics scene: gravity limits refused, lower 3.14159 is above upper -3.14159",
          "Physics scene: lower gravity limit -3e+38 held at -3.14159"},
         [](ISPhysicsScene* s) {
             EXPECT_FLOAT_EQ(-3.1415927f, s->mLowerGravityAngle);
             EXPECT_FLOAT_EQ(1.0f, s->mUpperGravityAngle);
         }},
        {"ground", "Phys_CreateGroundByPoints(Vector3(0, 200, 0), Vector3(3e38, 3e38, 0))",
         {"Physics ground refused: point 2 lies beyond 10000 pixels"},
         [](ISPhysicsScene* s) { EXPECT_TRUE(s->mGroundBodies.empty()); }},
        {"pendulum limits",
         "pendulum = Phys_CreatePendulumObject('Box') pendulum:EnableAngularLimit(true) "
         "pendulum:SetLimitAngular(-3e38, 3e38)",
         {"Physics pendulum: lower limit -3e+38 held at -10000", "Physics pendulum: upper limit 3e+38 held at 10000"},
         nullptr},
    };
    for (const Case& c : cases) {
        ISPhysicsScene* scene = ShowPhysics();
        ASSERT_NE(nullptr, scene);
        scene->SetGravity(9.8f);
        lua_tinker::dostring(L, "wheel = Phys_GetPhysicsControl('Wheel') wheel:SetObjectDynamic() "
                                "box = Phys_GetPhysicsControl('Box')");
        testing::internal::CaptureStdout();
        lua_tinker::dostring(L, c.script);
        const std::string trace = testing::internal::GetCapturedStdout();
        for (const char* line : c.traces)
            EXPECT_NE(std::string::npos, trace.find(line)) << c.kind << ": " << line << "\n" << trace;
        for (int i = 0; i < 30; ++i)
            Step(scene);
        EXPECT_TRUE(WorldIsFinite(scene)) << c.kind;
        if (c.check)
            c.check(scene);
        EXPECT_TRUE(True("errors == ''")) << c.kind;
    }
}

// The library's solver can still overflow under values within their bounds
// (the lightest bodies on many long joints). Its reaction on a static body is
// no number once an impulse is not finite, and the library ignores a velocity
// set on a static body: a ground line, a control made static or a joint's
// fixed end kept it and gave it at every later step to what a joint tied to
// it. Here a grabbed box, hung from the static crate and on a pendulum, and a
// wheel on a ground line are driven past overflow; after that one step every
// body of the world is a number again, each told once, the finger lets go,
// and the steps after it stay so, with the wheel hung from the crate.
TEST_F(PhysicsPage, AWorldThatOverflowedIsSoundAgainAtOnce)
{
    ISPhysicsScene* scene = ShowPhysics();
    ASSERT_NE(nullptr, scene);
    scene->SetGravity(9.8f);
    IStage::getPhysicsConfig()->mouseTouch = 1;
    ISPhysicsControl* box = Control(scene, "Box");
    Mouse(Child(scene, "Box"), XM_MOUSE_DOWN, 120.0f, 60.0f);
    ASSERT_TRUE(box->IsDraging());
    lua_tinker::dostring(L, "wheel = Phys_GetPhysicsControl('Wheel') wheel:SetObjectDynamic() "
                            "crate = Phys_GetPhysicsControl('Crate') crate:SetObjectStatic() "
                            "crate:HangPayload(Phys_GetPhysicsControl('Box')) "
                            "Phys_CreateGroundByPoints(Vector3(380, 120, 0), Vector3(480, 120, 0)) "
                            "pendulum = Phys_CreatePendulumObject('Box')");
    ASSERT_TRUE(True("pendulum ~= nil"));
    ISPhysicsControl* wheel = Control(scene, "Wheel");
    ISPhysicsControl* crate = Control(scene, "Crate");
    for (int i = 0; i < 90; ++i)
        Step(scene);
    ASSERT_TRUE(WorldIsFinite(scene));
    ASSERT_NE(nullptr, wheel->m_pBody->GetContactList());

    // Past the bounds the scripts are held to, as the solver makes them.
    const float most = std::numeric_limits<float>::infinity();
    box->m_pBody->SetLinearVelocity(b2Vec2(most, most));
    wheel->m_pBody->SetLinearVelocity(b2Vec2(0.0f, most));
    testing::internal::CaptureStdout();
    Step(scene);
    std::string trace = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(WorldIsFinite(scene)) << trace;
    for (const char* name : {"Box", "Crate", "Wheel", "a ground line", "a joint's fixed end"}) {
        const std::string line = std::string("Physics scene: the motion of ") + name + " overflowed";
        EXPECT_NE(std::string::npos, trace.find(line)) << name << "\n" << trace;
    }
    EXPECT_FALSE(box->IsDraging());

    // The world steps on as a sound one: nothing overflows again, and the
    // wheel hung from the crate swings at the rope's length.
    lua_tinker::dostring(L, "crate:SetPosition(90, 150, 0) wheel:SetPosition(200, 150, 0) crate:HangPayload(wheel)");
    const float length = b2Distance(crate->m_pBody->GetPosition(), wheel->m_pBody->GetPosition());
    testing::internal::CaptureStdout();
    // The library's own steps first, which no recovery follows.
    int overflowedAt = -1;
    for (int i = 0; i < 120 && overflowedAt < 0; ++i) {
        scene->GetWorld()->Step(1.0f / 60.0f, 8, 3);
        if (!WorldIsFinite(scene))
            overflowedAt = i;
    }
    for (int i = 0; i < 60; ++i)
        Step(scene);
    trace = testing::internal::GetCapturedStdout();
    EXPECT_EQ(-1, overflowedAt);
    EXPECT_EQ(std::string::npos, trace.find("overflowed")) << trace;
    EXPECT_TRUE(WorldIsFinite(scene));
    EXPECT_NEAR(length, b2Distance(crate->m_pBody->GetPosition(), wheel->m_pBody->GetPosition()), 0.05f);
    EXPECT_GT(wheel->m_pBody->GetPosition().y, crate->m_pBody->GetPosition().y);
    Mouse(Child(scene, "Box"), XM_MOUSE_UP, 120.0f, 60.0f);
}

// Stopping a body that overflowed keeps its mass as it was: the bodies that
// move are stopped where they are, and only a static one goes through another
// type, for which the library works out no mass. A trip through a type of
// its own weighed each body anew: a rope's segments, whose density is set
// alone, came back thousands of times lighter, and a shape the library
// cannot weigh would stop the title on its assertion. The lightest density
// a script may give is among them.
TEST_F(PhysicsPage, StoppingAWorldThatOverflowedKeepsEveryBodysMass)
{
    ISPhysicsScene* scene = ShowPhysics();
    ASSERT_NE(nullptr, scene);
    scene->SetGravity(9.8f);
    lua_tinker::dostring(L, "Phys_GetPhysicsControl('Wheel'):SetObjectDynamic() "
                            "Phys_GetPhysicsControl('Box'):SetDensity(1e-38) "
                            "Phys_GetPhysicsControl('Rope'):SetObjectDynamic()");
    Step(scene);
    std::vector<std::pair<b2Body*, float>> masses;
    size_t light = 0;
    for (b2Body* body = scene->GetWorld()->GetBodyList(); body; body = body->GetNext()) {
        if (body->GetType() != b2_dynamicBody)
            continue;
        masses.emplace_back(body, body->GetMass());
        body->SetLinearVelocity(b2Vec2(std::numeric_limits<float>::infinity(), 0.0f));
        if (body->GetMass() < 1e-3f)
            ++light;
    }
    ASSERT_GT(masses.size(), 20u) << "the box, the wheel and the rope's segments";
    ASSERT_GT(light, 0u);
    testing::internal::CaptureStdout();
    Step(scene);
    const std::string trace = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(WorldIsFinite(scene)) << trace;
    for (size_t i = 0; i < masses.size(); ++i) {
        EXPECT_EQ(b2_dynamicBody, masses[i].first->GetType()) << "body " << i;
        EXPECT_FLOAT_EQ(masses[i].second, masses[i].first->GetMass()) << "body " << i;
    }
}

// The same from the scene file: a size past the bound is held, a pivot or a
// place the library cannot take leaves its element without a body, with a
// trace line each; made dynamic, the bodies there are fall and collide.
TEST_F(PhysicsPage, SceneValuesTheLibraryCannotTakeAreHeldOrRefused)
{
    testing::internal::CaptureStdout();
    ISPhysicsScene* scene = IStage::ISCastTo<ISPhysicsScene>(Show(IStage::NavID_Book, "Hostile.xui"));
    const std::string trace = testing::internal::GetCapturedStdout();
    ASSERT_NE(nullptr, scene);
    const char* lines[] = {
        "Physics circle Huge: diameter 3e+38 held at 10000",
        "Physics polygon Collapsed: pivot 3e+38,3e+38 lies beyond 10000 pixels: no body",
        "Physics polygon FarPivot: pivot 9000,0 lies too far from its 4 x 2 pixels: no body",
        "Physics polygon Away: its body's place 3e+38,60 lies beyond 10000 pixels: no body",
        "Physics polygon Wide: width 3e+38 held at 10000",
        "Physics polygon Blank: width refused, it is not a number",
    };
    for (const char* line : lines)
        EXPECT_NE(std::string::npos, trace.find(line)) << line << "\n" << trace;
    for (const char* id : {"Collapsed", "FarPivot", "Away", "Blank"})
        EXPECT_EQ(nullptr, Control(scene, id)->m_pBody) << id;
    ISPhysicsControl* huge = Control(scene, "Huge");
    ASSERT_NE(nullptr, huge->m_pBody);
    EXPECT_FLOAT_EQ(50.0f, huge->m_pBody->GetFixtureList()->GetShape()->m_radius);
    ISPhysicsControl* wide = Control(scene, "Wide");
    ASSERT_NE(nullptr, wide->m_pBody);
    EXPECT_NEAR(50.0f, wide->m_pBody->GetFixtureList()->GetAABB(0).GetExtents().x, 0.1f);

    // Made dynamic, the held bodies take their mass; the world steps on.
    huge->SetObjectDynamic();
    huge->SetDensity(3e38f);
    EXPECT_GT(huge->m_pBody->GetInertia(), 0.0f);
    scene->SetGravity(9.8f);
    for (int i = 0; i < 30; ++i)
        Step(scene);
    EXPECT_TRUE(WorldIsFinite(scene));
}

}  // namespace
