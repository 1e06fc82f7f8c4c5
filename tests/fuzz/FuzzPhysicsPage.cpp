// Fuzz target: the physics page's script functions and scene values driven
// with numbers from the input. On a physics page of a running stage, each
// record of the input is one operation: a polygon, circle or rope made with
// a place, size and pivot of the input's floats (any bits: no number and the
// infinities too), gravity, its direction and limits, a ground line, a
// pendulum and its limits, a control's type, place, velocities, force,
// density, damping, friction, restitution, load and finger, or a clearing;
// the world steps after each by a time of the input, and 8 frames of 1/60 s
// at the end. Then every moving body is driven past overflow: after the one
// step that finds it, every body of the world (static ones, ground lines and
// joints' fixed ends too) must be a number again and stay so through the
// library's own steps, with nothing left to stop. The page is shown afresh
// for every input.
#include "StageFuzzSupport.h"
#include "GEBase/Math/tVector.h"
#include "GEBase/sys.h"
#include "IStage/ISCastTo.h"
#include "IStage/ISEvent.h"
#include "IStage/ISPhysicsControl.h"
#include "IStage/ISPhysicsScene.h"
#include "IStage/ISPhysicsScript.h"
#include "IStage/PhysicsPendulum.h"
#include "Selk/HostControl.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XuiMessage.h"

#include <box2d/box2d.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

using namespace Xui;

namespace {

using IStage::ISPhysicsControl;
using IStage::ISPhysicsScene;
typedef tMath::tVector<float, 3> Vector3;

// The sample's physics page in small: two polygons, a wheel and a rope.
const char kPage[] = R"(<?xml version="1.0"?>
<XuiCanvas>
  <XuiScene>
    <Properties><Id>Page</Id><ClassOverride>ISPhysicsScene</ClassOverride><Width>480</Width><Height>272</Height></Properties>
    <ISPhysicsPolygon><Properties><Id>Box</Id><Position>100,50,0</Position><Width>40</Width><Height>20</Height><Pivot>20,10,0</Pivot></Properties></ISPhysicsPolygon>
    <ISPhysicsPolygon><Properties><Id>Crate</Id><Position>90,150,0</Position><Width>60</Width><Height>40</Height><Pivot>30,20,0</Pivot></Properties></ISPhysicsPolygon>
    <ISPhysicsCircle><Properties><Id>Wheel</Id><Position>420,40,0</Position><Width>40</Width><Height>40</Height></Properties></ISPhysicsCircle>
    <ISPhysicsRope><Properties><Id>Rope</Id><Position>200,20,0</Position><Width>6</Width><Height>100</Height></Properties></ISPhysicsRope>
  </XuiScene>
</XuiCanvas>
)";

// Operations per input, and controls made by them.
const int kMaxOperations = 256;
const size_t kMaxMade = 8;
const uint64_t kFrameMicroseconds = 16667;
const int kStepsAfterOverflow = 8;

// Takes bytes from the input; past its end, zeros.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : mData(data), mSize(size) {}

    bool Done() const { return mAt >= mSize; }
    uint8_t Byte() { return mAt < mSize ? mData[mAt++] : 0; }
    float Float()
    {
        uint8_t bytes[4] = {Byte(), Byte(), Byte(), Byte()};
        float value;
        memcpy(&value, bytes, sizeof value);
        return value;
    }
    Vector3 Vector()
    {
        const float x = Float(), y = Float();
        return Vector3(x, y, 0.0f);
    }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mAt = 0;
};

void Stage()
{
    static bool started = [] {
        stagefuzz::Start("fuzzphysicspage", {{"Page.xui", kPage}});
        Quorvel::Selk::Host::UseVirtualClock(true);
        sys::startGlobalTimer();
        return true;
    }();
    (void)started;
}

void Step(ISPhysicsScene* scene, uint64_t microseconds)
{
    Quorvel::Selk::Host::AdvanceClock(microseconds);
    sys::updateGlobalTimer();
    scene->UpdateBox2dWorld();
}

// A control, a polygon, circle or rope, made under the scene with the
// input's place, size and pivot, as a rope makes its segments.
void Make(ISPhysicsScene* scene, Reader& in, std::vector<_XUIOBJ*>& made)
{
    static const char* const classes[] = {IStage::ISPhysicsPolygon::kClassName, IStage::ISPhysicsCircle::kClassName,
                                          IStage::ISPhysicsRope::kClassName};
    IStage::PhysicsControlParameter p = {scene->m_hObj, "", classes[in.Byte() % 3], {}, 0.0f, 0.0f, {}};
    p.position[0] = in.Float();
    p.position[1] = in.Float();
    p.width = in.Float();
    p.height = in.Float();
    p.pivot[0] = in.Float();
    p.pivot[1] = in.Float();
    if (made.size() >= kMaxMade)
        return;
    if (_XUIOBJ* obj = ISPhysicsControl::DynamicCreate<IStage::ISPhysicsPolygon>(nullptr, &p))
        made.push_back(obj);
}

// The control the byte picks among the page's and those made.
ISPhysicsControl* Pick(uint8_t byte, const std::vector<_XUIOBJ*>& made)
{
    static const char* const ids[] = {"Box", "Crate", "Wheel", "Rope"};
    const size_t index = byte % (4 + made.size());
    if (index < 4)
        return Phys_GetPhysicsControl(ids[index]);
    return IStage::ISCastTo<ISPhysicsControl>(made[index - 4]);
}

void Mouse(ISPhysicsControl* control, uint32_t message, Reader& in)
{
    XUIMessageMouse mouse = {};
    mouse.x = in.Float();
    mouse.y = in.Float();
    XuiSendMessageData(XuiGetOuter(control->m_hObj), message, &mouse, sizeof(mouse));
}

void Operate(ISPhysicsControl* control, Reader& in, std::vector<_XUIOBJ*>& made)
{
    switch (in.Byte() % 17) {
    case 0: control->SetBox2dBodyType(in.Byte() % 4); break;
    case 1: {
        const float x = in.Float(), y = in.Float();
        control->SetBox2dBodyPosition(x, y, in.Float());
        break;
    }
    case 2: {
        const float x = in.Float();
        control->SetBox2dBodyLineVelocity(x, in.Float());
        break;
    }
    case 3: control->SetBox2dBodyAngularVelocity(in.Float()); break;
    case 4: {
        const Vector3 force = in.Vector();
        control->ApplyForce(force, in.Vector());
        break;
    }
    case 5: control->SetDensity(in.Float()); break;
    case 6: control->SetLineDumping(in.Float()); break;
    case 7: control->SetAngularDumping(in.Float()); break;
    case 8: control->SetBox2dBodyFriction(in.Float()); break;
    case 9: control->SetBox2dBodyRestitution(in.Float()); break;
    case 10: control->HangPayload(Pick(in.Byte(), made)); break;
    case 11: Mouse(control, XM_MOUSE_DOWN, in); break;
    case 12: Mouse(control, XM_MOUSE_MOVE, in); break;
    case 13: Mouse(control, XM_MOUSE_UP, in); break;
    case 14: control->SetCategoryBits(static_cast<uint16_t>(in.Byte() << 8 | in.Byte())); break;
    case 15: control->SetMaskBits(static_cast<uint16_t>(in.Byte() << 8 | in.Byte())); break;
    default: control->GetBox2dBodyCenter(); break;
    }
}

// Whether every body's place, angle and velocities are numbers.
bool Finite(const b2World& world)
{
    for (const b2Body* body = world.GetBodyList(); body; body = body->GetNext()) {
        if (!body->GetPosition().IsValid() || !b2IsValid(body->GetAngle()) || !body->GetLinearVelocity().IsValid() ||
            !b2IsValid(body->GetAngularVelocity()))
            return false;
    }
    return true;
}

// Every body the world steps is given an infinite speed, as the solver
// leaves it when it overflows; the scene's step finds it.
void Overflow(ISPhysicsScene* scene)
{
    b2World* world = scene->GetWorld();
    if (!world)
        return;
    const float infinite = std::numeric_limits<float>::infinity();
    for (b2Body* body = world->GetBodyList(); body; body = body->GetNext()) {
        if (body->IsEnabled())
            body->SetLinearVelocity(b2Vec2(infinite, -infinite));
    }
    Step(scene, kFrameMicroseconds);
    // No step of the scene between: an overflow again would go unseen.
    const float seconds = static_cast<float>(kFrameMicroseconds) / 1e6f;
    for (int i = 0; i <= kStepsAfterOverflow; ++i) {
        if (!Finite(*world)) {
            fprintf(stderr, "the world is no number %d steps after it overflowed\n", i);
            abort();
        }
        if (i < kStepsAfterOverflow)
            world->Step(seconds, 8, 3);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Stage();
    stagefuzz::Show("Page.xui");
    ISPhysicsScene* scene = Phys_GetPhysicsScene();
    if (!scene)
        abort();
    IStage::getPhysicsConfig()->mouseTouch = 1;
    Reader in(data, size);
    std::vector<_XUIOBJ*> made;
    uint64_t pendulum = 0;
    for (int n = 0; n < kMaxOperations && !in.Done(); ++n) {
        switch (in.Byte() % 12) {
        case 0: Make(scene, in, made); break;
        case 1: Phys_SetGravity(in.Float()); break;
        case 2: {
            const float x = in.Float();
            Phys_SetGravityDirection(x, in.Float());
            break;
        }
        case 3: {
            const float lower = in.Float();
            Phys_LimitGravityAngular(lower, in.Float());
            break;
        }
        case 4: {
            Vector3 points[4];
            const int count = in.Byte() % 5;
            for (int i = 0; i < count; ++i)
                points[i] = in.Vector();
            scene->CreateBox2dGroundByPoints(points, count);
            break;
        }
        case 5:
            if (IStage::PhysicsPendulum* made = Phys_CreatePendulumObject(in.Byte() % 2 ? "Box" : "Crate"))
                pendulum = made->GetId();
            break;
        case 6:
            // Held by its id, as scripts hold it: gone with a clearing.
            if (auto* held = dynamic_cast<IStage::PhysicsPendulum*>(IStage::PhysicsObject::FromId(pendulum))) {
                const float lower = in.Float();
                held->EnableAngularLimit(true);
                held->SetLimitAngular(lower, in.Float());
            }
            break;
        case 7: Phys_ClearWorld(); break;
        case 8: Phys_ClearAllGround(); break;
        default:
            if (ISPhysicsControl* control = Pick(in.Byte(), made))
                Operate(control, in, made);
            break;
        }
        // Up to a quarter second, none included.
        Step(scene, (in.Byte() % 16) * kFrameMicroseconds);
    }
    for (int i = 0; i < 8; ++i)
        Step(scene, kFrameMicroseconds);
    Overflow(scene);
    stagefuzz::Show("Empty.xui");
    ISEQueue_Clear();
    *IStage::getPhysicsConfig() = {0, 0};
    return 0;
}
