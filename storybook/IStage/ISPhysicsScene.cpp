#include "IStage/ISPhysicsScene.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "GEBase/sys.h"
#include "GEBase/trace.h"
#include "GERender/RHI.h"
#include "IStage/ISCastTo.h"
#include "IStage/ISEvent.h"
#include "IStage/ISPhysicsControl.h"
#include "IStage/ISScene.h"
#include "IStage/PhysicsLimits.h"
#include "IStage/PhysicsPendulum.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"

using namespace Xui;

namespace IStage {

namespace {

const b2Vec2 sGravity(0.0f, 0.0f);
const int32 kVelocityIterations = 8;
const int32 kPositionIterations = 3;
const float kHalfPi = 1.5707964f;
const float kGroundFriction = 0.2f;
// Below this length the gravity has no direction to keep.
const float kLeastGravity = 1.1920929e-7f;
const float kLeastDirection = 1e-6f;

PhysicsConfig gPhysicsConfig = {0, 0};

// (cos(pi/2 - angle), sin(pi/2 - angle)): the direction of a gravity angle
// measured from straight down, positive toward +x.
b2Vec2 DirectionOfAngle(float angle) { return b2Vec2(std::cos(kHalfPi - angle), std::sin(kHalfPi - angle)); }

}  // namespace

PhysicsConfig* getPhysicsConfig() { return &gPhysicsConfig; }

ISPhysicsScene::~ISPhysicsScene()
{
    // Normally gone at Destroy; the element may be gone by now, so nothing
    // here looks at it.
    ReleaseWorld();
}

XUIRESULT ISPhysicsScene::OnCreate()
{
    m_hObj->renderDelegate.Bind<ISPhysicsScene, &ISPhysicsScene::OnRender>(this);
    CreateBox2dWorld();
    return XUI_S_OK;
}

XUIRESULT ISPhysicsScene::OnDestroy()
{
    DestroyBox2dWorld();
    return XUI_S_OK;
}

XUIRESULT ISPhysicsScene::OnRender(XUIMessageRender* render, int32_t& handled)
{
    handled = 1;
    ISSceneBase* base = ISCastTo<ISSceneBase>(m_hObj);
    if (!base)
        return XUI_S_OK;
    // The elements are drawn where the previous step put them; this frame's
    // step shows in the next one.
    base->RenderScene(render, [this]() {
        if (XuiElement* element = XuiElementFromHandle(m_hObj))
            RHI::SetMatrix(RHI::MM_World, element->m_FullXForm.data());
        UpdateBox2dWorld();
    });
    return XUI_S_OK;
}

void ISPhysicsScene::CreateBox2dWorld()
{
    mLowerGravityAngle = -kHalfPi;
    mUpperGravityAngle = kHalfPi;
    if (mWorld)
        return;
    mWorld = new b2World(sGravity);
    mWorld->SetContactListener(this);
}

void ISPhysicsScene::DestroyBox2dWorld()
{
    if (!mWorld)
        return;
    ClearWorld();
    ReleaseWorld();
}

void ISPhysicsScene::ReleaseWorld()
{
    for (PhysicsObject* object : mScriptObjects)
        delete object;
    mScriptObjects.clear();
    // The controls outlive the world when the scene goes first.
    for (ISPhysicsControl* control : mControls) {
        control->ForgetBody();
        control->m_pWorld = nullptr;
        control->m_pScene = nullptr;
    }
    mControls.clear();
    mGroundBodies.clear();
    delete mWorld;
    mWorld = nullptr;
}

void ISPhysicsScene::UpdateBox2dWorld()
{
    if (!mWorld)
        return;
    mWorld->Step(sys::getElapsedTime(), kVelocityIterations, kPositionIterations);
    StopOverflowedBodies();
    DebugDraw();
    for (b2Body* body = mWorld->GetBodyList(); body; body = body->GetNext()) {
        _XUIOBJ* hObj = reinterpret_cast<_XUIOBJ*>(body->GetUserData().pointer);
        if (!body->IsEnabled() || !hObj)
            continue;
        XuiElement* element = XuiElementFromHandle(hObj);
        ISPhysicsControl* control = ISCastTo<ISPhysicsControl>(hObj);
        if (!element || !control)
            continue;
        element->ClearTransfromInfoChangeBits();
        const b2Vec2 p = kPixelsPerMetre * body->GetPosition();
        const float s = std::sin(body->GetAngle());
        const float c = std::cos(body->GetAngle());
        if (control->m_nKind == ISPhysicsControl::Kind_Polygon) {
            // T(-pivot) x R, R holding the body's rotation and position.
            XUIMatrix& m = element->m_FullXForm;
            const float px = element->m_Pivot.x, py = element->m_Pivot.y, pz = element->m_Pivot.z;
            XUIMatrix r = m;
            r[0][0] = c;
            r[0][1] = s;
            r[1][0] = -s;
            r[1][1] = c;
            r[3][0] = p.x;
            r[3][1] = p.y;
            r[3][2] = 0.0f;
            r[3][3] = 1.0f;
            for (int col = 0; col < 4; ++col)
                m[3][col] = -px * r[0][col] - py * r[1][col] - pz * r[2][col] + r[3][col];
            for (int row = 0; row < 3; ++row)
                for (int col = 0; col < 4; ++col)
                    m[row][col] = r[row][col];
            element->m_Position = {m[3][0], m[3][1], m[3][2]};
            if (ISPhysicsPolygon* polygon = ISCastTo<ISPhysicsPolygon>(hObj))
                polygon->CallbackFromBox2D(body->GetTransform());
        } else if (control->m_nKind == ISPhysicsControl::Kind_Circle) {
            Xui::XuiControl* xuiControl = Xui::XuiControlFromHandle(hObj);
            XuiElement* visual = xuiControl ? XuiElementFromHandle(xuiControl->m_hVisual) : nullptr;
            if (visual) {
                XUIMatrix& m = element->m_FullXForm;
                m[3][0] = p.x - visual->m_Pivot.x;
                m[3][1] = p.y - visual->m_Pivot.y;
                m[3][2] = 0.0f;
                m[3][3] = 1.0f;
                element->m_Position = {m[3][0], m[3][1], 0.0f};
                if (ISPhysicsCircle* circle = ISCastTo<ISPhysicsCircle>(hObj))
                    circle->CallbackFromBox2D(body->GetTransform());
            }
        }
        // The element's own bits stay clear so that the matrix holds; its
        // visual and children take it up.
        element->SetTransfromInfoChangeBits(0);
    }
}

void ISPhysicsScene::StopOverflowedBodies()
{
    for (b2Body* body = mWorld->GetBodyList(); body; body = body->GetNext()) {
        if (body->GetPosition().IsValid() && b2IsValid(body->GetAngle()) && body->GetLinearVelocity().IsValid() &&
            b2IsValid(body->GetAngularVelocity()))
            continue;
        TRACE_ALWAYS("Physics scene: the motion of %s overflowed; it is stopped at the page's corner, its joints go",
                     NameOf(body));
        // Its joints hold impulses that are no numbers either: they would
        // start the next step with them.
        for (b2JointEdge* edge = body->GetJointList(); edge;) {
            b2Joint* joint = edge->joint;
            edge = edge->next;
            ForgetJoint(joint);
            mWorld->DestroyJoint(joint);
        }
        body->SetTransform(b2Vec2(0.0f, 0.0f), 0.0f);
        if (body->GetType() == b2_staticBody) {
            // The library ignores a velocity set on a static body and zeroes
            // a body's motion when it becomes static: a trip through
            // kinematic and back, for neither of which a mass is worked out.
            // It drops the body's contacts too.
            body->SetType(b2_kinematicBody);
            body->SetType(b2_staticBody);
            continue;
        }
        // A body that moves keeps its mass: weighed again, a rope's segments
        // (their density set alone) would change, and a shape the library
        // cannot weigh stops the title on its assertion.
        body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        body->SetAngularVelocity(0.0f);
        // Switched off and on, it drops its contacts, whose impulses would
        // start the next step.
        body->SetEnabled(false);
        body->SetEnabled(true);
    }
}

const char* ISPhysicsScene::NameOf(b2Body* body) const
{
    _XUIOBJ* owner = reinterpret_cast<_XUIOBJ*>(body->GetUserData().pointer);
    const char* id = owner ? XuiObjectId(owner) : nullptr;
    if (id && *id)
        return id;
    if (std::find(mGroundBodies.begin(), mGroundBodies.end(), body) != mGroundBodies.end())
        return "a ground line";
    return body->GetType() == b2_staticBody ? "a joint's fixed end" : "a body";
}

void ISPhysicsScene::DebugDraw() {}

void ISPhysicsScene::SetGravity(float gravity)
{
    if (!mWorld ||
        !PhysicsLimits::HoldWithin(gravity, PhysicsLimits::kMaxGravity, "scene", "gravity"))
        return;
    b2Vec2 direction = mWorld->GetGravity();
    if (direction.Length() >= kLeastGravity)
        direction.Normalize();
    else
        direction.Set(0.0f, 1.0f);
    mWorld->SetGravity(gravity * direction);
}

void ISPhysicsScene::SetGravityDirection(float x, float y)
{
    if (!std::isfinite(x) || !std::isfinite(y)) {
        TRACE_ALWAYS("Physics scene: gravity direction %g,%g refused, it is not a pair of numbers",
                     static_cast<double>(x), static_cast<double>(y));
        return;
    }
    if (std::fabs(x) < kLeastDirection && std::fabs(y) < kLeastDirection)
        return;
    // Scaled first: the squares of the largest floats overflow, and those of
    // the smallest fall below what Normalize divides by.
    const float scale = std::fmax(std::fabs(x), std::fabs(y));
    b2Vec2 n(x / scale, y / scale);
    n.Normalize();
    float theta = std::acos(std::fmax(-1.0f, std::fmin(1.0f, n.y)));
    if (x < 0.0f)
        theta = -theta;
    if (theta > mUpperGravityAngle)
        n = DirectionOfAngle(mUpperGravityAngle);
    if (theta < mLowerGravityAngle)
        n = DirectionOfAngle(mLowerGravityAngle);
    if (!mWorld)
        return;
    const float length = mWorld->GetGravity().Length();
    mWorld->SetGravity(length * n);
    for (b2Body* body = mWorld->GetBodyList(); body; body = body->GetNext()) {
        if (!body->IsAwake())
            body->SetAwake(true);
    }
}

void ISPhysicsScene::LimitGravityAngular(float lower, float upper)
{
    // Gravity's angle lies within a half turn either way: limits beyond
    // are held there.
    const float turn = 2.0f * kHalfPi;
    if (!PhysicsLimits::HoldWithin(lower, turn, "scene", "lower gravity limit") ||
        !PhysicsLimits::HoldWithin(upper, turn, "scene", "upper gravity limit"))
        return;
    if (lower > upper) {
        TRACE_ALWAYS("Physics scene: gravity limits refused, lower %g is above upper %g", static_cast<double>(lower),
                     static_cast<double>(upper));
        return;
    }
    mLowerGravityAngle = lower;
    mUpperGravityAngle = upper;
}

bool ISPhysicsScene::CreateBox2dGroundByPoints(tMath::tVector<float, 3>* points, int count)
{
    if (!mWorld)
        return false;
    // Box2D asserts on what it cannot chain: such a line is refused here.
    if (!points || count < 2 || count > kMaxGroundPoints) {
        TRACE_ALWAYS("Physics ground refused: %d points, a line takes 2 to %d", count, kMaxGroundPoints);
        return false;
    }
    b2Vec2 vertices[kMaxGroundPoints];
    for (int i = 0; i < count; ++i) {
        vertices[i].Set(points[i].x / kPixelsPerMetre, points[i].y / kPixelsPerMetre);
        if (!vertices[i].IsValid()) {
            TRACE_ALWAYS("Physics ground refused: point %d is not a number", i + 1);
            return false;
        }
        if (!PhysicsLimits::InWorld(points[i].x, points[i].y)) {
            TRACE_ALWAYS("Physics ground refused: point %d lies beyond %g pixels", i + 1,
                         static_cast<double>(PhysicsLimits::kMaxPlace));
            return false;
        }
        if (i > 0 && b2DistanceSquared(vertices[i - 1], vertices[i]) <= b2_linearSlop * b2_linearSlop) {
            TRACE_ALWAYS("Physics ground refused: points %d and %d lie closer than %g pixels", i, i + 1,
                         static_cast<double>(b2_linearSlop * kPixelsPerMetre));
            return false;
        }
    }
    b2BodyDef def;
    b2Body* ground = mWorld->CreateBody(&def);
    mGroundBodies.push_back(ground);
    b2ChainShape chain;
    // An open line: its ends lead on along themselves.
    chain.CreateChain(vertices, count, vertices[0], vertices[count - 1]);
    b2FixtureDef fixture;
    fixture.shape = &chain;
    fixture.friction = kGroundFriction;
    fixture.restitution = 0.0f;
    fixture.density = 0.0f;
    fixture.isSensor = false;
    fixture.filter.categoryBits = 1;
    fixture.filter.maskBits = 0xFFFF;
    fixture.filter.groupIndex = 0;
    ground->CreateFixture(&fixture);
    return true;
}

void ISPhysicsScene::ClearAllGround()
{
    for (b2Body* ground : mGroundBodies)
        DestroyBody(ground);
    mGroundBodies.clear();
}

void ISPhysicsScene::ClearWorld()
{
    if (mWorld) {
        const _XUICLASS* ropeClass = ISPhysicsRope::s_hClass;
        for (b2Joint* joint = mWorld->GetJointList(); joint;) {
            b2Joint* next = joint->GetNext();
            _XUIOBJ* owner = reinterpret_cast<_XUIOBJ*>(joint->GetUserData().pointer);
            if (!(owner && ropeClass && ISCastTo<ISPhysicsRope>(owner))) {
                // A control holding it as its finger's joint must not destroy
                // it a second time on release.
                ForgetJoint(joint);
                mWorld->DestroyJoint(joint);
            }
            joint = next;
        }
    }
    if (XuiElement* element = XuiElementFromHandle(m_hObj)) {
        for (XuiElement* child = element->m_pFirstChild; child; child = child->m_pNext) {
            if (ISPhysicsRope* rope = ISCastTo<ISPhysicsRope>(XuiGetOuter(child->m_hObj)))
                rope->ShowRope(0);
        }
    }
    for (PhysicsObject* object : mScriptObjects)
        delete object;
    mScriptObjects.clear();
    if (mWorld) {
        for (b2Body* body = mWorld->GetBodyList(); body; body = body->GetNext()) {
            if (body->GetType() == b2_staticBody)
                continue;
            // Not woken: a resting body stays asleep.
            body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
            body->SetAngularVelocity(0.0f);
        }
    }
    gPhysicsConfig = {0, 0};
    SetGravity(0.0f);
}

void ISPhysicsScene::AddScriptObject(PhysicsObject* object)
{
    if (object)
        mScriptObjects.push_back(object);
}

void ISPhysicsScene::AttachControl(ISPhysicsControl* control)
{
    if (control && std::find(mControls.begin(), mControls.end(), control) == mControls.end())
        mControls.push_back(control);
}

void ISPhysicsScene::DetachControl(ISPhysicsControl* control)
{
    mControls.erase(std::remove(mControls.begin(), mControls.end(), control), mControls.end());
    // A rope keeps its segments' records: a segment that goes leaves a gap.
    ISPhysicsPolygon* polygon = control ? ISCastTo<ISPhysicsPolygon>(XuiGetOuter(control->m_hObj)) : nullptr;
    if (!polygon)
        return;
    for (ISPhysicsControl* other : mControls) {
        if (other->m_nKind != ISPhysicsControl::Kind_Rope)
            continue;
        if (ISPhysicsRope* rope = ISCastTo<ISPhysicsRope>(XuiGetOuter(other->m_hObj)))
            std::replace(rope->m_Segments.begin(), rope->m_Segments.end(), polygon,
                         static_cast<ISPhysicsPolygon*>(nullptr));
    }
}

void ISPhysicsScene::ForgetJoint(b2Joint* joint)
{
    for (ISPhysicsControl* control : mControls)
        control->ForgetJoint(joint);
    for (PhysicsObject* object : mScriptObjects)
        object->Forget(joint, nullptr);
}

void ISPhysicsScene::DestroyBody(b2Body* body)
{
    if (!mWorld || !body)
        return;
    for (b2JointEdge* edge = body->GetJointList(); edge; edge = edge->next)
        ForgetJoint(edge->joint);
    // The script objects find the body through their controls: first.
    for (PhysicsObject* object : mScriptObjects)
        object->Forget(nullptr, body);
    for (ISPhysicsControl* control : mControls) {
        if (control->m_pBody == body)
            control->ForgetBody();
    }
    mGroundBodies.erase(std::remove(mGroundBodies.begin(), mGroundBodies.end(), body), mGroundBodies.end());
    mWorld->DestroyBody(body);
}

void ISPhysicsScene::DestroyJointsOf(_XUIOBJ* owner)
{
    for (b2Joint* joint = mWorld && owner ? mWorld->GetJointList() : nullptr; joint;) {
        b2Joint* next = joint->GetNext();
        if (reinterpret_cast<_XUIOBJ*>(joint->GetUserData().pointer) == owner) {
            ForgetJoint(joint);
            mWorld->DestroyJoint(joint);
        }
        joint = next;
    }
}

void ISPhysicsScene::PostSolve(b2Contact* contact, const b2ContactImpulse*)
{
    _XUIOBJ* a = reinterpret_cast<_XUIOBJ*>(contact->GetFixtureA()->GetBody()->GetUserData().pointer);
    _XUIOBJ* b = reinterpret_cast<_XUIOBJ*>(contact->GetFixtureB()->GetBody()->GetUserData().pointer);
    if (!a || !b)
        return;
    const char* idA = nullptr;
    const char* idB = nullptr;
    if (XUI_FAILED(XuiElementGetId(a, &idA)) || XUI_FAILED(XuiElementGetId(b, &idB)) || !idA || !idB || !*idA ||
        !*idB)
        return;
    TRACE_ALWAYS("---------Object:%s was contact Object:%s.", idA, idB);
    ISEvent event;
    event.mType = Event_PhysicsCollision;
    event.mSender = a;
    event.mReceiver = b;
    ISEQueue_Push(&event);
}

}  // namespace IStage
