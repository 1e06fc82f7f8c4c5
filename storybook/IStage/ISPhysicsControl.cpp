/*
 * Gives UI elements rigid bodies in the Box2D world of the physics scene above them. Polygon,
 * circle and rope parts build their bodies when their resources are initialised and hand them to
 * the common control part, through which dragging, forces, velocities, material values and joints
 * then act. Places, sizes and speeds come in as pixels and are checked against PhysicsLimits
 * before they are turned into metres. A control attaches to its scene before it takes a body and
 * detaches when it is destroyed. A rope is a chain of polygon controls, and its own control
 * borrows the top segment's body.
 */
#include "IStage/ISPhysicsControl.h"

#include <box2d/box2d.h>

#include <cfloat>
#include <cmath>
#include <string>

#include "GEBase/sys.h"
#include "GEBase/trace.h"
#include "IStage/ISCastTo.h"
#include "IStage/ISEvent.h"
#include "IStage/ISPhysicsScene.h"
#include "IStage/PhysicsLimits.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XuiMessage.h"
#include "xui/Core/XuiTimeline.h"

using namespace Xui;

namespace IStage {

namespace {

// Density, friction and damping every body of a page starts with.
const float kDensity = 0.01f;
const float kFriction = 0.2f;
const float kPolygonDamping = 1.0f;
// A rope's segments weigh next to nothing, so that the rope hangs from its
// load rather than pulling it.
const float kRopeSegmentDensity = 0.0001f;
// A finger drags with this many times the body's mass as its force limit.
const float kMouseForcePerMass = 1000.0f;
// Frequency in hertz and damping ratio of the drag spring, which b2LinearStiffness turns into
// stiffness and damping. A ratio below 1 lets the dragged body overshoot a little before it
// settles.
const float kMouseFrequency = 5.0f;
const float kMouseDampingRatio = 0.7f;
// Half the side of the box a finger's press looks for fixtures in, metres.
const float kPickHalfSize = 0.1f;
const float kTwoPi = 6.2831855f;

// Velocities and forces go through this division as well as places, so the getters multiply by
// kPixelsPerMetre to give pixels back.
b2Vec2 ToMetres(float x, float y) { return b2Vec2(x / kPixelsPerMetre, y / kPixelsPerMetre); }

namespace Limits = PhysicsLimits;

// How trace lines name the element: "control Wheel".
std::string Who(const char* kind, _XUIOBJ* hObj) { return std::string(kind) + " " + XuiObjectId(hObj); }

// Whether a place of the scene file (pixels) lies within the world; a trace
// line names the element when it does not.
bool PlaceInWorld(float x, float y, _XUIOBJ* hObj, const char* kind)
{
    if (Limits::InWorld(x, y))
        return true;
    TRACE_ALWAYS("Physics %s: its body's place %g,%g lies beyond %g pixels: no body", Who(kind, hObj).c_str(),
                 static_cast<double>(x), static_cast<double>(y), static_cast<double>(Limits::kMaxPlace));
    return false;
}

XuiElement* ElementOf(_XUIOBJ* hObj) { return XuiElementFromHandle(hObj); }

// The first fixture of a dynamic body whose shape holds the point.
class PointQuery : public b2QueryCallback {
public:
    explicit PointQuery(const b2Vec2& point) : mPoint(point) {}

    // Box2D calls this for fixtures whose bounding boxes meet the query's box. Returning true goes
    // on with the search, false ends it.
    bool ReportFixture(b2Fixture* fixture) override
    {
        // TestPoint uses the exact shape, whereas the query compares bounding boxes only, so a
        // fixture that is merely near the finger is passed over.
        if (fixture->GetBody()->GetType() != b2_dynamicBody || !fixture->TestPoint(mPoint))
            return true;
        mFixture = fixture;
        return false;
    }

    b2Vec2 mPoint;
    // Stays null when no dynamic body's shape holds the point.
    b2Fixture* mFixture = nullptr;
};

// The definition keeps only a pointer to the shape, so the shape must live until CreateFixture has
// cloned it.
b2FixtureDef FixtureDef(const b2Shape* shape)
{
    b2FixtureDef def;
    def.shape = shape;
    def.density = kDensity;
    def.friction = kFriction;
    def.restitution = 0.0f;
    def.isSensor = false;
    // With group 0, category and mask alone decide what collides. Category 1 and a full mask let
    // new fixtures hit one another until SetCategoryBits or SetMaskBits changes that.
    def.filter.categoryBits = 1;
    def.filter.maskBits = 0xFFFF;
    def.filter.groupIndex = 0;
    return def;
}

// A static body with the default settings at the point: the fixed end of a
// joint.
b2Body* CreateAnchor(b2World* world, const b2Vec2& position)
{
    b2BodyDef def;
    def.position = position;
    // The body gets no fixture, so nothing can collide with it. OnMouseUp checks for that before
    // it destroys an anchor.
    return world->CreateBody(&def);
}

}  // namespace

// ---- The common part ---------------------------------------------------------

XUIRESULT ISPhysicsControl::OnCreate()
{
    // OnRender has to be bound here, since it is where the body's enabled state follows the
    // element's visibility.
    m_hObj->renderDelegate.Bind<ISPhysicsControl, &ISPhysicsControl::OnRender>(this);
    return XUI_S_OK;
}

XUIRESULT ISPhysicsControl::OnRender(XUIMessageRender*, int32_t&)
{
    XuiElement* element = ElementOf(m_hObj);
    if (!m_pBody || !element)
        return XUI_S_OK;
    // A hidden or transparent control neither collides nor moves.
    const bool active = element->m_Show && element->m_bShowState && std::fabs(element->m_Opacity) >= 1e-6f;
    // Box2D returns at once when the state is unchanged, so this may run on each render. Disabling
    // takes the body out of collision and simulation without destroying it.
    m_pBody->SetEnabled(active);
    return XUI_S_OK;
}

XUIRESULT ISPhysicsControl::OnDestroy()
{
    // The body's user data names this element: it goes with the control.
    if (m_pScene) {
        // A rope's control only borrows its body, so m_bOwnsBody keeps it from destroying one that
        // belongs to the segment's control.
        if (m_pBody && m_bOwnsBody)
            m_pScene->DestroyBody(m_pBody);
        // A rope's joints carry its handle: they go with it.
        if (m_nKind == Kind_Rope)
            m_pScene->DestroyJointsOf(XuiGetOuter(m_hObj));
        m_pScene->DetachControl(this);
    }
    // Cleared only after the scene has done its part above. Later calls then find no body and
    // return early.
    m_pScene = nullptr;
    m_pWorld = nullptr;
    m_pBody = nullptr;
    m_pMouseJoint = nullptr;
    return XUI_S_OK;
}

// Looks for a parent of the scene's class and moves the control's attachment to it, so that the
// control is registered with one scene at a time. Without such a parent it returns null and leaves
// the old scene and world as they were. A scene may still have no world, so callers check m_pWorld
// as well as the result.
ISPhysicsScene* ISPhysicsControl::TakeSceneWorld()
{
    _XUIOBJ* sceneObj = ISPhysicsScene::s_hClass ? XuiFindParent(m_hObj, ISPhysicsScene::s_hClass) : nullptr;
    ISPhysicsScene* scene = ISCastTo<ISPhysicsScene>(sceneObj);
    if (!sceneObj)
        return nullptr;
    if (scene != m_pScene) {
        if (m_pScene)
            m_pScene->DetachControl(this);
        m_pScene = scene;
        if (scene)
            scene->AttachControl(this);
    }
    m_pWorld = scene ? scene->GetWorld() : nullptr;
    return scene;
}

XUIRESULT ISPhysicsControl::OnInitResources(XUIMessage*, int32_t&)
{
    // The shape parts call this too before they build a body. A further call that finds the same
    // scene does not attach twice, it only refreshes m_pWorld.
    TakeSceneWorld();
    return XUI_S_OK;
}

// Takes ownership of the body, which OnDestroy later has the scene destroy. The owner's handle in
// the user data leads from a Box2D body back to its element.
void ISPhysicsControl::AdoptBody(b2Body* body, _XUIOBJ* owner)
{
    m_pBody = body;
    m_bOwnsBody = true;
    body->GetUserData().pointer = reinterpret_cast<uintptr_t>(owner);
}

// Clears the pointers without destroying anything. The mouse joint goes with the body, because
// Box2D destroys a body's joints along with it.
void ISPhysicsControl::ForgetBody()
{
    m_pBody = nullptr;
    m_pMouseJoint = nullptr;
    m_bOwnsBody = false;
}

// Box2D destroys joints by itself when one of their bodies goes. Clearing the pointer keeps
// OnMouseMove and OnMouseUp from using a dead joint, and joints other than the current grab's are
// ignored.
void ISPhysicsControl::ForgetJoint(b2Joint* joint)
{
    if (joint && joint == m_pMouseJoint)
        m_pMouseJoint = nullptr;
}

// Grabs the body under the finger with a mouse joint, which OnMouseMove then drags and OnMouseUp
// removes. A press during a grab is ignored, since a second joint would overwrite the only pointer
// to the first.
XUIRESULT ISPhysicsControl::OnMouseDown(XUIMessageMouse* mouse, int32_t&)
{
    if (!mouse || !getPhysicsConfig()->mouseTouch || !m_bMouseInput || m_pMouseJoint || !m_pBody || !m_pWorld)
        return XUI_S_OK;
    // No body lies past the world's bounds.
    if (!Limits::InWorld(mouse->x, mouse->y))
        return XUI_S_OK;
    const b2Vec2 point = ToMetres(mouse->x, mouse->y);
    PointQuery query(point);
    b2AABB box;
    // The box reaches 0.1 metres to each side of the finger, 0.2 across. It only narrows down the
    // candidates, and PointQuery decides by the exact point.
    box.lowerBound = point - b2Vec2(kPickHalfSize, kPickHalfSize);
    box.upperBound = point + b2Vec2(kPickHalfSize, kPickHalfSize);
    m_pWorld->QueryAABB(&query, box);
    // Only a press on this body itself grabs it: one above it comes first.
    if (!query.mFixture || query.mFixture->GetBody() != m_pBody)
        return XUI_S_OK;

    b2MouseJointDef def;
    // A joint needs two bodies. This one is a fixed reference, while bodyB is the one pulled
    // towards the target.
    def.bodyA = CreateAnchor(m_pWorld, b2Vec2(0.0f, 0.0f));
    def.bodyB = m_pBody;
    def.target = point;
    // Scaled by mass so that heavy and light bodies follow the finger alike: a body of 2 kg gets a
    // limit of 2000 newtons.
    def.maxForce = kMouseForcePerMass * m_pBody->GetMass();
    // Both bodies must be set in the definition before this call, because their masses enter the
    // result. With a static bodyA only the mass of bodyB counts.
    b2LinearStiffness(def.stiffness, def.damping, kMouseFrequency, kMouseDampingRatio, def.bodyA, def.bodyB);
    def.collideConnected = false;
    m_pMouseJoint = static_cast<b2MouseJoint*>(m_pWorld->CreateJoint(&def));
    // A new joint does not wake its bodies, so a sleeping body would not answer the grab until
    // something else woke it.
    m_pBody->SetAwake(true);
    return XUI_S_OK;
}

XUIRESULT ISPhysicsControl::OnMouseUp(XUIMessageMouse*, int32_t&)
{
    if (m_pMouseJoint && m_pWorld) {
        // The anchor served this grab only.
        b2Body* anchor = m_pMouseJoint->GetBodyA();
        // The anchor is read from the joint first, since the joint's memory is gone after this
        // call.
        m_pWorld->DestroyJoint(m_pMouseJoint);
        // The anchor goes only when no other joint and no fixture uses it, so a body that serves
        // something else survives.
        if (anchor && anchor != m_pBody && !anchor->GetJointList() && !anchor->GetFixtureList())
            m_pWorld->DestroyBody(anchor);
    }
    m_pMouseJoint = nullptr;
    // Pushed whether or not the press had grabbed a body, so receivers must not take it as proof
    // of a drag.
    ISEvent event;
    event.mType = Event_PhysicsMouseRelease;
    event.mSender = m_hObj;
    ISEQueue_Push(&event);
    return XUI_S_OK;
}

XUIRESULT ISPhysicsControl::OnMouseMove(XUIMessageMouse* mouse, int32_t&)
{
    if (!m_pMouseJoint || !mouse)
        return XUI_S_OK;
    // The joint's pull grows with the distance to its target, squared in
    // float: the target stays within the world.
    const std::string who = Who("control", m_hObj);
    // The checks work on copies, so the caller's message stays as it came. When either check
    // fails, the joint keeps its last target.
    float x = mouse->x, y = mouse->y;
    if (Limits::HoldWithin(x, Limits::kMaxPlace, who.c_str(), "finger's x") &&
        Limits::HoldWithin(y, Limits::kMaxPlace, who.c_str(), "finger's y"))
        m_pMouseJoint->SetTarget(ToMetres(x, y));
    return XUI_S_OK;
}

void ISPhysicsControl::SetBox2dBodyType(int type)
{
    if (!m_pBody)
        return;
    // Box2D numbers static 0, kinematic 1 and dynamic 2, so a range check makes the cast below
    // valid. A type of 3 is refused with a trace line and the body keeps its type.
    if (type < b2_staticBody || type > b2_dynamicBody) {
        TRACE_ALWAYS("Physics control %s: body type %d is none of 0, 1, 2", XuiObjectId(m_hObj), type);
        return;
    }
    m_pBody->SetType(static_cast<b2BodyType>(type));
}

void ISPhysicsControl::SetObjectDynamic() { SetBox2dBodyType(b2_dynamicBody); }

void ISPhysicsControl::SetObjectStatic() { SetBox2dBodyType(b2_staticBody); }

void ISPhysicsControl::SetBox2dBodyPosition(float x, float y, float angle)
{
    XuiElement* element = ElementOf(m_hObj);
    if (!m_pBody || !element)
        return;
    const std::string who = Who("control", m_hObj);
    // The checks come before anything is written, so a refused value leaves both the body and the
    // element where they were.
    if (!Limits::HoldWithin(x, Limits::kMaxPlace, who.c_str(), "x") ||
        !Limits::HoldWithin(y, Limits::kMaxPlace, who.c_str(), "y") ||
        !Limits::HoldWithin(angle, Limits::kMaxAngle, who.c_str(), "angle"))
        return;
    const float px = element->m_Pivot.x;
    const float py = element->m_Pivot.y;
    m_pBody->SetTransform(ToMetres(x + px * std::cos(angle), y + py * std::sin(angle)), angle);
    // Row 3 of the matrix holds the translation. It takes x and y in pixels as they were given,
    // without the pivot term that goes into the body's place.
    element->m_FullXForm[3][0] = x;
    element->m_FullXForm[3][1] = y;
}

void ISPhysicsControl::SetBox2dBodyLineVelocity(float vx, float vy)
{
    // A static body has no velocity in Box2D, so the call would have no effect.
    if (!m_pBody || m_pBody->GetType() == b2_staticBody)
        return;
    const std::string who = Who("control", m_hObj);
    if (!Limits::HoldWithin(vx, Limits::kMaxSpeed, who.c_str(), "x velocity") ||
        !Limits::HoldWithin(vy, Limits::kMaxSpeed, who.c_str(), "y velocity"))
        return;
    // A sleeping body is not simulated, so it is woken for a real velocity. Zero on both axes
    // leaves a resting body asleep.
    if (vx != 0.0f || vy != 0.0f)
        m_pBody->SetAwake(true);
    m_pBody->SetLinearVelocity(ToMetres(vx, vy));
}

// Gives pixels per second, the unit the setter takes. The third component is unused and stays 0,
// and a control without a body reads as standing still.
tMath::tVector<float, 3> ISPhysicsControl::GetBox2dBodyLineVelocity()
{
    if (!m_pBody)
        return {0.0f, 0.0f, 0.0f};
    const b2Vec2 v = m_pBody->GetLinearVelocity();
    return {v.x * kPixelsPerMetre, v.y * kPixelsPerMetre, 0.0f};
}

// The spin is in radians per second, so unlike the linear velocity it needs no conversion from
// pixels.
void ISPhysicsControl::SetBox2dBodyAngularVelocity(float w)
{
    if (!m_pBody || m_pBody->GetType() == b2_staticBody)
        return;
    if (!Limits::HoldWithin(w, Limits::kMaxSpin, Who("control", m_hObj).c_str(), "angular velocity"))
        return;
    if (w != 0.0f)
        m_pBody->SetAwake(true);
    m_pBody->SetAngularVelocity(w);
}

float ISPhysicsControl::GetBox2dBodyAngularVelocity() { return m_pBody ? m_pBody->GetAngularVelocity() : 0.0f; }

void ISPhysicsControl::ApplyForce(const tMath::tVector<float, 3>& force, const tMath::tVector<float, 3>& point)
{
    if (!m_pBody || m_pBody->GetType() != b2_dynamicBody)
        return;
    // A force gives its body at most the bounded acceleration: the library
    // adds it times the inverse mass to the velocity, which must stay a
    // number however light the body.
    const float most = Limits::kMaxAcceleration * m_pBody->GetMass() * kPixelsPerMetre;
    const std::string who = Who("control", m_hObj);
    // The limit contains kPixelsPerMetre because ToMetres divides the force by it below. What
    // remains is at most mass times kMaxAcceleration on each axis.
    float fx = force.x, fy = force.y, px = point.x, py = point.y;
    if (!Limits::HoldWithin(fx, most, who.c_str(), "x force") ||
        !Limits::HoldWithin(fy, most, who.c_str(), "y force") ||
        !Limits::HoldWithin(px, Limits::kMaxPlace, who.c_str(), "force's x") ||
        !Limits::HoldWithin(py, Limits::kMaxPlace, who.c_str(), "force's y"))
        return;
    // A force whose line misses the centre of mass also turns the body. The last argument wakes a
    // sleeping body, which would otherwise ignore the force.
    m_pBody->ApplyForce(ToMetres(fx, fy), ToMetres(px, py), true);
}

namespace {

// Damping, friction and restitution: a negative value or one that is no
// number is refused (the library divides by one plus the damping, and takes
// the square root of the product of two frictions); a large one is held.
bool TakeFactor(float& value, float most, _XUIOBJ* hObj, const char* what)
{
    // Written as a negated comparison so that NaN, which fails any comparison, is refused together
    // with the negative values.
    if (!(value >= 0.0f)) {
        TRACE_ALWAYS("Physics control %s: %s %g refused, it must be a number of 0 or more", XuiObjectId(hObj), what,
                     static_cast<double>(value));
        return false;
    }
    // Infinity passes the test above, so it is the upper bound here that has to deal with it.
    return Limits::Hold(value, 0.0f, most, Who("control", hObj).c_str(), what);
}

}  // namespace

void ISPhysicsControl::SetLineDumping(float damping)
{
    // Box2D multiplies the velocity by 1 / (1 + dt * damping) in each step: a damping of 60 at a
    // step of 1/60 second halves it. Larger values only stop the body sooner, so the largest float
    // is bound enough.
    if (m_pBody && TakeFactor(damping, FLT_MAX, m_hObj, "linear damping"))
        m_pBody->SetLinearDamping(damping);
}

void ISPhysicsControl::SetAngularDumping(float damping)
{
    if (m_pBody && TakeFactor(damping, FLT_MAX, m_hObj, "angular damping"))
        m_pBody->SetAngularDamping(damping);
}

void ISPhysicsControl::SetBox2dBodyFriction(float friction)
{
    if (!m_pBody || !TakeFactor(friction, Limits::kMaxFriction, m_hObj, "friction"))
        return;
    // Box2D stores the mixed friction in a contact when the contact is made. Bodies that already
    // touch keep the old value until they part and meet again.
    for (b2Fixture* f = m_pBody->GetFixtureList(); f; f = f->GetNext())
        f->SetFriction(friction);
}

void ISPhysicsControl::SetBox2dBodyRestitution(float restitution)
{
    if (!m_pBody || !TakeFactor(restitution, Limits::kMaxRestitution, m_hObj, "restitution"))
        return;
    // Box2D uses the larger restitution of two touching fixtures, so one bouncy body is enough for
    // a bounce. As with friction, existing contacts keep their value.
    for (b2Fixture* f = m_pBody->GetFixtureList(); f; f = f->GetNext())
        f->SetRestitution(restitution);
}

void ISPhysicsControl::SetDensity(float density)
{
    if (!m_pBody)
        return;
    // Box2D asserts on these; a script's value is checked here instead.
    if (!std::isfinite(density) || density < 0.0f) {
        TRACE_ALWAYS("Physics control %s: density %g refused, it must be a number of 0 or more",
                     XuiObjectId(m_hObj), static_cast<double>(density));
        return;
    }
    // Density 0 leaves a dynamic body the library's default mass; any other
    // must give a mass and an inertia the library's solver can take.
    if (density > 0.0f) {
        // The range depends on the body's shapes, so it is asked for on each call. A false result
        // means that no density suits them, and the body keeps the one it has.
        float lowest = 0.0f, highest = 0.0f;
        if (!Limits::DensityRange(*m_pBody, lowest, highest)) {
            TRACE_ALWAYS("Physics control %s: density %g refused, its body's shape takes none",
                         XuiObjectId(m_hObj), static_cast<double>(density));
            return;
        }
        Limits::Hold(density, lowest, highest, Who("control", m_hObj).c_str(), "density");
    }
    for (b2Fixture* f = m_pBody->GetFixtureList(); f; f = f->GetNext())
        f->SetDensity(density);
    // Setting a fixture's density does not change the body's mass. This call works out mass,
    // centre and inertia again from all the fixtures, once they all have the new density.
    m_pBody->ResetMassData();
}

void ISPhysicsControl::SetCategoryBits(uint16_t bits)
{
    for (b2Fixture* f = m_pBody ? m_pBody->GetFixtureList() : nullptr; f; f = f->GetNext()) {
        // The filter is copied, changed and set back as a whole, which keeps the mask and group.
        // SetFilterData also makes Box2D judge existing contacts by the new filter.
        b2Filter filter = f->GetFilterData();
        filter.categoryBits = bits;
        f->SetFilterData(filter);
    }
}

// Takes the given bits out of the mask instead of replacing it: a mask of 0xFFFF and bits of
// 0x0004 leave 0xFFFB, and the body no longer collides with category 0x0004. Calls add up, and
// this method cannot give a bit back.
void ISPhysicsControl::SetMaskBits(uint16_t bits)
{
    for (b2Fixture* f = m_pBody ? m_pBody->GetFixtureList() : nullptr; f; f = f->GetNext()) {
        b2Filter filter = f->GetFilterData();
        filter.maskBits = static_cast<uint16_t>(filter.maskBits & ~bits);
        f->SetFilterData(filter);
    }
}

tMath::tVector<float, 3> ISPhysicsControl::GetBox2dBodyCenter()
{
    if (!m_pBody)
        return {0.0f, 0.0f, 0.0f};
    // This is the centre of mass, not the body's origin. For a polygon the origin is the pivot, so
    // the two differ when the pivot is not in the middle.
    const b2Vec2 c = m_pBody->GetWorldCenter();
    return {c.x * kPixelsPerMetre, c.y * kPixelsPerMetre, 0.0f};
}

// Switching this off only stops new presses. A grab that is under way goes on until the finger
// lifts.
void ISPhysicsControl::EnableMouseInput(bool on) { m_bMouseInput = on; }

bool ISPhysicsControl::IsDraging() { return m_pMouseJoint != nullptr; }

XUIRESULT ISPhysicsControl::ChangeVisual(const char* name) { return Xui::XuiControlSetVisual(m_hObj, name); }

void ISPhysicsControl::HangPayload(ISPhysicsControl* payload)
{
    // A rope's control acts on its top segment, but a load hangs from its
    // end.
    if (m_nKind == Kind_Rope) {
        ISPhysicsRope* rope = ISCastTo<ISPhysicsRope>(XuiGetOuter(m_hObj));
        ISPhysicsControl* last = rope && !rope->m_Segments.empty() && rope->m_Segments.back()
                                     ? rope->m_Segments.back()->GetBaseObject()
                                     : nullptr;
        // A segment's control is of the polygon kind, so this goes one level deep and then makes
        // the joint below.
        if (last && last != this)
            last->HangPayload(payload);
        return;
    }
    // Box2D asserts on a joint between a body and itself, which is why equal bodies are turned
    // away here along with missing ones.
    if (!m_pBody || !payload || !payload->m_pBody || payload->m_pBody == m_pBody)
        return;
    if (payload->m_pWorld != m_pWorld) {
        TRACE_ALWAYS("Physics control %s: the payload %s lives in another world", XuiObjectId(m_hObj),
                     XuiObjectId(payload->m_hObj));
        return;
    }
    b2RevoluteJointDef def;
    // The joint turns about this body's origin, and the payload keeps the offset it has at this
    // moment. It must therefore be in its place before it is hung.
    def.Initialize(m_pBody, payload->m_pBody, m_pBody->GetPosition());
    def.collideConnected = false;
    m_pWorld->CreateJoint(&def);
}

// Lets the body slide along one axis, held by a static anchor at the world's origin. The anchor
// point in the parameters is in metres, while the limits are in pixels and are converted below.
b2PrismaticJoint* ISPhysicsControl::CreatePrismaticJoint(const PrismaticJointParam* param)
{
    if (!m_pBody || !param)
        return nullptr;
    // The anchor and the limits come from the scene's layout: the library
    // asserts on reversed limits, and far ones overflow its solver.
    const std::string who = Who("control", m_hObj);
    const float most = Limits::kMaxPlace / kPixelsPerMetre;
    const b2Vec2 anchor(param->anchor[0], param->anchor[1]);
    const b2Vec2 axis(param->axis[0], param->axis[1]);
    float lower = param->lower, upper = param->upper;
    // The comparisons are negated so that a NaN fails them. An axis of 0,0 has no direction to
    // slide in and is refused as well. The limits are compared with each other last, once both
    // have been through HoldWithin.
    if (!(std::fabs(anchor.x) <= most && std::fabs(anchor.y) <= most) || !axis.IsValid() ||
        !(std::fmax(std::fabs(axis.x), std::fabs(axis.y)) > 0.0f) ||
        !Limits::HoldWithin(lower, Limits::kMaxPlace, who.c_str(), "lower slide limit") ||
        !Limits::HoldWithin(upper, Limits::kMaxPlace, who.c_str(), "upper slide limit") ||
        lower > upper) {
        TRACE_ALWAYS("Physics control %s: slide joint refused (anchor %g,%g metres, axis %g,%g, limits %g to %g)",
                     XuiObjectId(m_hObj), static_cast<double>(anchor.x), static_cast<double>(anchor.y),
                     static_cast<double>(axis.x), static_cast<double>(axis.y), static_cast<double>(lower),
                     static_cast<double>(upper));
        return nullptr;
    }
    b2PrismaticJointDef def;
    // The present place counts as translation 0. Limits of -100 and 50 let the body slide 100
    // pixels back and 50 forward from where it stands now.
    def.Initialize(CreateAnchor(m_pWorld, b2Vec2(0.0f, 0.0f)), m_pBody, anchor, axis);
    def.lowerTranslation = lower / kPixelsPerMetre;
    def.upperTranslation = upper / kPixelsPerMetre;
    def.enableLimit = param->enableLimit != 0;
    def.enableMotor = false;
    def.collideConnected = false;
    return static_cast<b2PrismaticJoint*>(m_pWorld->CreateJoint(&def));
}

// Puts the body at the given place and pins its origin there, so that it can only turn, within the
// limits if they are enabled. Returns null without a body or an element.
b2RevoluteJoint* ISPhysicsControl::FixControl(FixControlParam& param)
{
    XuiElement* element = ElementOf(m_hObj);
    if (!m_pBody || !element)
        return nullptr;
    const float a = param.angle;
    // SetBox2dBodyPosition adds the same pivot term that is taken off here, so the body's origin
    // lands on param.x and param.y. With a pivot x of 20, angle 0 and param.x 100, it is passed 80
    // and puts the body at 100.
    SetBox2dBodyPosition(param.x - element->m_Pivot.x * std::cos(a), param.y - element->m_Pivot.y * std::sin(a), a);
    // The place is read back from the body, so the joint fits even when the move was refused or
    // held to a bound.
    b2Body* anchor = CreateAnchor(m_pWorld, m_pBody->GetPosition());
    b2RevoluteJointDef def;
    def.Initialize(anchor, m_pBody, m_pBody->GetPosition());
    def.enableLimit = param.enableLimit != 0;
    // The joint measures its angle from the pose at Initialize, when the body is already turned by
    // a. Absolute limits of 0.5 and 1.5 with a = 1 become -0.5 and 0.5.
    def.lowerAngle = param.lowerAngle - a;
    def.upperAngle = param.upperAngle - a;
    def.enableMotor = false;
    return static_cast<b2RevoluteJoint*>(m_pWorld->CreateJoint(&def));
}

// Creates an element at run time and sends it the messages that bring it to life. Returns null,
// with the out pointer null too, when there are no parameters or parent or the class cannot be
// created. The result may be non-null while the out pointer is null, if the object has no T part.
template <class T>
_XUIOBJ* ISPhysicsControl::DynamicCreate(T** out, PhysicsControlParameter* p)
{
    if (out)
        *out = nullptr;
    _XUIOBJ* obj = nullptr;
    if (!p || !p->parent || XUI_FAILED(XuiCreateObject(p->className, &obj)) || !obj)
        return nullptr;
    // Must come before XM_INIT_RESOURCES, because TakeSceneWorld finds the physics scene by
    // searching the element's parents.
    XuiElementAddChild(p->parent, obj);
    XUIMessageInit init = {p};
    XuiSendMessageData(obj, XM_INIT, &init, sizeof(init));
    if (out)
        *out = ISCastTo<T>(obj);
    if (Xui::XuiControl* control = Xui::XuiControlFromHandle(obj))
        control->m_Visual = p->visualName ? p->visualName : "";
    const XUIVector position = {p->position[0], p->position[1], p->position[2]};
    const XUIVector pivot = {p->pivot[0], p->pivot[1], p->pivot[2]};
    XuiElementSetPosition(obj, &position);
    XuiElementSetBounds(obj, p->width, p->height);
    XuiElementSetPivot(obj, &pivot);
    // This message makes the shape part build its body from the element's position, size and
    // pivot, so all three are set before it.
    XuiSendMessageData(obj, XM_INIT_RESOURCES, nullptr, 0);
    // OnRender enables a body only while its element is in the show state, so a new element is
    // shown explicitly.
    int32_t show = 1;
    XuiSendMessageData(obj, XM_SET_SHOW_STATE, &show, sizeof(show));
    return obj;
}

// The template is defined in this source file, so a type that other sources create needs an
// explicit instantiation here.
template _XUIOBJ* ISPhysicsControl::DynamicCreate<ISPhysicsPolygon>(ISPhysicsPolygon**, PhysicsControlParameter*);

// ---- Polygon -------------------------------------------------------------------

ISPhysicsControl* ISPhysicsPolygon::GetBaseObject() { return ISCastTo<ISPhysicsControl>(m_hObj->hBase); }

void ISPhysicsPolygon::CallbackFromBox2D(const b2Transform&) {}

// Builds a dynamic box body from the element's size, with the pivot as the body's origin. When a
// check fails the control stays without a body, a case its common methods test for. A repeated
// message leaves an existing body alone.
XUIRESULT ISPhysicsPolygon::OnInitResources(XUIMessage*, int32_t&)
{
    ISPhysicsControl* control = GetBaseObject();
    XuiElement* element = ElementOf(m_hObj);
    if (!control || !element || control->m_pBody)
        return XUI_S_OK;
    control->m_nKind = ISPhysicsControl::Kind_Polygon;
    if (!control->TakeSceneWorld() || !control->m_pWorld)
        return XUI_S_OK;

    // The library asserts on corners that collapse in float and on a shape
    // it cannot give a mass: sizes are held, pivots and places bounded, and
    // a shape whose origin lies too far from it for its inertia gets no body.
    const std::string who = Who("polygon", m_hObj);
    float w = element->m_Width, h = element->m_Height;
    if (!Limits::HoldWithin(w, Limits::kMaxSize, who.c_str(), "width") ||
        !Limits::HoldWithin(h, Limits::kMaxSize, who.c_str(), "height"))
        return XUI_S_OK;
    const float px = element->m_Pivot.x, py = element->m_Pivot.y;
    if (!Limits::InWorld(px, py)) {
        TRACE_ALWAYS("Physics polygon %s: pivot %g,%g lies beyond %g pixels: no body", XuiObjectId(m_hObj),
                     static_cast<double>(px), static_cast<double>(py), static_cast<double>(Limits::kMaxPlace));
        return XUI_S_OK;
    }
    // Corners are measured from the pivot: an element of 100 x 40 with its pivot at 50,20 runs
    // from -50,-20 to 50,20 pixels before the conversion.
    const b2Vec2 corners[4] = {ToMetres(-px, -py), ToMetres(w - px, -py), ToMetres(w - px, h - py),
                               ToMetres(-px, h - py)};
    b2PolygonShape shape;
    // Box2D cannot make a polygon of less than a slop's area: such an
    // element gets a box of the least size Box2D takes.
    const float minSide = 4.0f * b2_linearSlop;
    // The magnitude counts, so a mirrored element with a negative size is not taken for a tiny
    // one.
    if (std::fabs(w) / kPixelsPerMetre < minSide || std::fabs(h) / kPixelsPerMetre < minSide) {
        TRACE_ALWAYS("Physics polygon %s: %g x %g pixels is too small for a body", XuiObjectId(m_hObj),
                     static_cast<double>(w), static_cast<double>(h));
        // SetAsBox takes half sizes, so this box is twice minSide across. It is centred on the
        // pivot wherever the element's corners lie.
        shape.SetAsBox(minSide, minSide);
    } else {
        // Set computes a convex hull, so the corners need not be in a given winding order, which a
        // negative width or height would reverse.
        shape.Set(corners, 4);
    }
    float lowest = 0.0f, highest = 0.0f;
    // Checked on the shape alone before any body exists, so a refusal leaves nothing in the world
    // to remove.
    if (!Limits::DensityRange(shape, lowest, highest)) {
        TRACE_ALWAYS("Physics polygon %s: pivot %g,%g lies too far from its %g x %g pixels: no body",
                     XuiObjectId(m_hObj), static_cast<double>(px), static_cast<double>(py), static_cast<double>(w),
                     static_cast<double>(h));
        return XUI_S_OK;
    }

    // Brings the full transform up to date before its translation is read below.
    element->UpdateXForm(nullptr, 0, nullptr);
    // Adding the pivot puts the body's origin at the pivot, which is the point the corners above
    // are measured from.
    const float x = element->m_FullXForm[3][0] + px, y = element->m_FullXForm[3][1] + py;
    if (!PlaceInWorld(x, y, m_hObj, "polygon"))
        return XUI_S_OK;
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position = ToMetres(x, y);
    def.angle = 0.0f;
    def.linearDamping = kPolygonDamping;
    def.angularDamping = kPolygonDamping;
    def.gravityScale = 1.0f;
    def.allowSleep = true;
    def.awake = true;
    def.enabled = true;
    b2Body* body = control->m_pWorld->CreateBody(&def);
    const b2FixtureDef fixture = FixtureDef(&shape);
    body->CreateFixture(&fixture);
    // The user data gets the polygon's own handle, not that of the base control that keeps the
    // body.
    control->AdoptBody(body, m_hObj);
    return XUI_S_OK;
}

// ---- Circle ----------------------------------------------------------------------

ISPhysicsControl* ISPhysicsCircle::GetBaseObject() { return ISCastTo<ISPhysicsControl>(m_hObj->hBase); }

XUIRESULT ISPhysicsCircle::OnCreate()
{
    m_hObj->renderDelegate.Bind<ISPhysicsCircle, &ISPhysicsCircle::OnRender>(this);
    return XUI_S_OK;
}

XUIRESULT ISPhysicsCircle::OnRender(XUIMessageRender*, int32_t&) { return XUI_S_OK; }

// Makes a round static body, which SetObjectDynamic can set free later. Unlike a polygon, a
// repeated message replaces the body with one of the element's present size and place.
XUIRESULT ISPhysicsCircle::OnInitResources(XUIMessage* message, int32_t& handled)
{
    ISPhysicsControl* control = GetBaseObject();
    XuiElement* element = ElementOf(m_hObj);
    if (!control || !element)
        return XUI_S_OK;
    control->m_nKind = ISPhysicsControl::Kind_Circle;
    if (!control->TakeSceneWorld() || !control->m_pWorld)
        return XUI_S_OK;
    if (control->m_pBody && control->m_bOwnsBody)
        control->m_pScene->DestroyBody(control->m_pBody);

    const std::string who = Who("circle", m_hObj);
    // The larger side counts, so an element of 80 x 60 pixels gets a radius of 40.
    float diameter = std::fmax(element->m_Width, element->m_Height);
    if (!Limits::HoldWithin(diameter, Limits::kMaxSize, who.c_str(), "diameter") ||
        !PlaceInWorld(element->m_Position.x, element->m_Position.y, m_hObj, "circle"))
        return XUI_S_OK;
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position = ToMetres(element->m_Position.x, element->m_Position.y);
    def.angle = 0.0f;
    def.allowSleep = true;
    def.awake = true;
    def.enabled = true;
    b2Body* body = control->m_pWorld->CreateBody(&def);
    b2CircleShape shape;
    shape.m_radius = diameter * 0.5f / kPixelsPerMetre;
    // An element of zero or negative size still gets a radius that Box2D can work with.
    if (shape.m_radius < b2_linearSlop)
        shape.m_radius = b2_linearSlop;
    const b2FixtureDef fixture = FixtureDef(&shape);
    body->CreateFixture(&fixture);
    control->AdoptBody(body, m_hObj);

    // The parts below load the visual now, so that its wheel range can be
    // found; they have had the message then.
    if (message) {
        XuiSendMessageToBase(m_hObj, message);
        handled = 1;
    }
    FindTimeline();
    return XUI_S_OK;
}

XUIRESULT ISPhysicsCircle::OnVisualChanged(XUIVisualChanged*, int32_t&)
{
    // A new visual brings its own timeline, so the frame range of the old one no longer holds.
    FindTimeline();
    return XUI_S_OK;
}

// Looks up the frames between which the visual shows one full turn. When the visual, its timeline
// or one of the names is missing, the range found earlier stays as it was.
void ISPhysicsCircle::FindTimeline()
{
    Xui::XuiControl* control = Xui::XuiControlFromHandle(m_hObj);
    XUITimeline* timeline = nullptr;
    if (!control || !control->m_hVisual || XUI_FAILED(XuiElementGetTimeline(control->m_hVisual, &timeline)) ||
        !timeline)
        return;
    const XUINamedFrame* start = XUITimeline_FindNamedFrame(timeline, "WheelStart");
    const XUINamedFrame* end = XUITimeline_FindNamedFrame(timeline, "WheelEnd");
    if (!start || !end) {
        TRACE_ALWAYS("Physics circle has no wheel animation.");
        return;
    }
    // With WheelStart at frame 10 and WheelEnd at frame 46, the start is 10 and the count 36.
    m_nWheelStart = start->nFrame;
    m_nWheelCount = end->nFrame - start->nFrame;
}

// Shows the turning by picking a frame of the visual's wheel animation. The transform passed in is
// not used: the angle is summed up from the body's spin and the elapsed time.
void ISPhysicsCircle::CallbackFromBox2D(const b2Transform&)
{
    Xui::XuiControl* xuiControl = Xui::XuiControlFromHandle(m_hObj);
    ISPhysicsControl* control = GetBaseObject();
    if (!xuiControl || !xuiControl->m_hVisual || !control || !control->m_pBody)
        return;
    m_fAngle += sys::getElapsedTime() * control->m_pBody->GetAngularVelocity();
    m_fAngle = std::fmod(m_fAngle, kTwoPi);
    // fmod keeps the sign of its first argument, so a wheel turning backwards gives a negative
    // angle. An angle of -1 becomes about 5.28, the same direction within one turn.
    if (m_fAngle < 0.0f)
        m_fAngle += kTwoPi;
    // Maps one turn onto the frame count: an angle of 3.2 with 36 frames gives 18.3, cut to frame
    // 18. Before a range is found, a count of 0 gives frame 0.
    const int frame = static_cast<int>(m_fAngle / kTwoPi * static_cast<float>(m_nWheelCount));
    // The timeline is moved only when the frame changes, so a slow or resting wheel causes no
    // needless jumps.
    if (frame >= 0 && frame != m_nLastFrame) {
        XuiElementGotoTimeline(xuiControl->m_hVisual, m_nWheelStart + frame, 1);
        m_nLastFrame = frame;
    }
}

// ---- Rope ------------------------------------------------------------------------

ISPhysicsControl* ISPhysicsRope::GetBaseObject() { return ISCastTo<ISPhysicsControl>(m_hObj->hBase); }

XUIRESULT ISPhysicsRope::OnCreate()
{
    m_nSegmentCount = kSegmentCount;
    return XUI_S_OK;
}

// Makes the segments as polygon elements one below the other, links neighbours with revolute
// joints, and lends the top segment's body to the rope's own control.
XUIRESULT ISPhysicsRope::OnInitResources(XUIMessage*, int32_t&)
{
    ISPhysicsControl* control = GetBaseObject();
    XuiElement* element = ElementOf(m_hObj);
    Xui::XuiControl* xuiControl = Xui::XuiControlFromHandle(m_hObj);
    if (!control || !element || !xuiControl)
        return XUI_S_OK;
    // The visual passes to the segments. The rope's element gives it up, or the whole picture
    // would be drawn behind them as well.
    m_VisualName = xuiControl->m_Visual;
    Xui::XuiControlSetVisual(m_hObj, "");
    ISPhysicsScene* scene = control->TakeSceneWorld();
    if (!scene || !control->m_pWorld)
        return XUI_S_OK;
    control->m_nKind = ISPhysicsControl::Kind_Rope;

    const float w = element->m_Width;
    // The height is shared out evenly: 200 pixels over 10 segments would give 20 each, with
    // segment 3 starting 60 below the rope's top.
    const float s = element->m_Height / static_cast<float>(m_nSegmentCount);
    // Joining starts at the first segment made by this call, so segments already in the list are
    // not linked a second time.
    const size_t first = m_Segments.size();
    for (int i = 0; i < m_nSegmentCount; ++i) {
        // The segments become children of the scene, not of the rope, so they move freely with
        // their bodies. The pivot in the middle puts each body's origin at its segment's centre.
        PhysicsControlParameter p = {scene->m_hObj,
                                     m_VisualName.c_str(),
                                     ISPhysicsPolygon::kClassName,
                                     {element->m_Position.x, element->m_Position.y + static_cast<float>(i) * s, 0.0f},
                                     w,
                                     s,
                                     {w / 2.0f, s / 2.0f, 0.0f}};
        ISPhysicsPolygon* segment = nullptr;
        ISPhysicsControl::DynamicCreate<ISPhysicsPolygon>(&segment, &p);
        if (segment)
            m_Segments.push_back(segment);
    }

    b2Body* previous = nullptr;
    for (size_t i = first; i < m_Segments.size(); ++i) {
        ISPhysicsControl* part = m_Segments[i]->GetBaseObject();
        XuiElement* segmentElement = ElementOf(m_Segments[i]->m_hObj);
        b2Body* body = part ? part->m_pBody : nullptr;
        // A segment without a body is passed over and previous stays, so the next joint spans the
        // gap and the chain holds.
        if (!body || !segmentElement)
            continue;
        // The density alone: the mass stays until Box2D next computes it.
        for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
            f->SetDensity(kRopeSegmentDensity);
        if (previous) {
            b2RevoluteJointDef def;
            // The joint sits in the middle of the segment's top edge, where it meets the one
            // above. A segment at 100,60 that is 8 wide is joined at 104,60.
            def.Initialize(previous, body,
                           ToMetres(segmentElement->m_Position.x + w / 2.0f, segmentElement->m_Position.y));
            def.collideConnected = false;
            // Marks the joint as the rope's, for DestroyJointsOf in the control's OnDestroy.
            def.userData.pointer = reinterpret_cast<uintptr_t>(m_hObj);
            control->m_pWorld->CreateJoint(&def);
        }
        previous = body;
    }
    if (!m_Segments.empty() && m_Segments.front()) {
        if (ISPhysicsControl* top = m_Segments.front()->GetBaseObject()) {
            // Calls on the rope's control, such as a force or a velocity, thereby act on the top
            // segment alone.
            control->m_pBody = top->m_pBody;
            control->m_bOwnsBody = false;
        }
    }
    return XUI_S_OK;
}

// The segments are not children of the rope's element, so its own show state does not reach them
// and each is sent the message.
void ISPhysicsRope::ShowRope(int show)
{
    int32_t state = show;
    for (ISPhysicsPolygon* segment : m_Segments) {
        if (segment)
            XuiSendMessageData(segment->m_hObj, XM_SET_SHOW_STATE, &state, sizeof(state));
    }
}

namespace {

// Runs f on the base control of each segment and skips empty entries, so the setters below need no
// checks of their own.
template <class F>
void ForEachSegment(const std::vector<ISPhysicsPolygon*>& segments, F f)
{
    for (ISPhysicsPolygon* segment : segments) {
        if (ISPhysicsControl* control = segment ? segment->GetBaseObject() : nullptr)
            f(*control);
    }
}

}  // namespace

void ISPhysicsRope::SetLineVelocity(float vx, float vy)
{
    // All segments get the same velocity, so the rope moves off as a whole instead of being
    // dragged along by its joints.
    ForEachSegment(m_Segments, [&](ISPhysicsControl& c) { c.SetBox2dBodyLineVelocity(vx, vy); });
}

void ISPhysicsRope::SetFriction(float friction)
{
    ForEachSegment(m_Segments, [&](ISPhysicsControl& c) { c.SetBox2dBodyFriction(friction); });
}

void ISPhysicsRope::SetRestitution(float restitution)
{
    ForEachSegment(m_Segments, [&](ISPhysicsControl& c) { c.SetBox2dBodyRestitution(restitution); });
}

void ISPhysicsRope::SetType(int type)
{
    // The joints are kept, so a rope made static and then dynamic again still hangs together.
    ForEachSegment(m_Segments, [&](ISPhysicsControl& c) { c.SetBox2dBodyType(type); });
}

// The top segment speaks for the whole rope. The lower ones may be swinging at other speeds.
tMath::tVector<float, 3> ISPhysicsRope::GetLineVelocity()
{
    ISPhysicsControl* top = !m_Segments.empty() && m_Segments.front() ? m_Segments.front()->GetBaseObject() : nullptr;
    return top ? top->GetBox2dBodyLineVelocity() : tMath::tVector<float, 3>(0.0f, 0.0f, 0.0f);
}

// Places only the top segment. The joints pull the others after it during the following steps of
// the world.
void ISPhysicsRope::SetPosition(float x, float y, float angle)
{
    ISPhysicsControl* top = !m_Segments.empty() && m_Segments.front() ? m_Segments.front()->GetBaseObject() : nullptr;
    if (top)
        top->SetBox2dBodyPosition(x, y, angle);
}

// Pins the top segment, so the rest of the rope swings from that point. Returns null when there is
// no segment or FixControl makes no joint.
b2RevoluteJoint* ISPhysicsRope::FixRope(FixControlParam& param)
{
    ISPhysicsControl* top = !m_Segments.empty() && m_Segments.front() ? m_Segments.front()->GetBaseObject() : nullptr;
    return top ? top->FixControl(param) : nullptr;
}

// Hangs the load from the last segment, the same end that HangPayload on the rope's control
// reaches.
void ISPhysicsRope::HangPayload(ISPhysicsControl* payload)
{
    ISPhysicsControl* last = !m_Segments.empty() && m_Segments.back() ? m_Segments.back()->GetBaseObject() : nullptr;
    if (last)
        last->HangPayload(payload);
}

}  // namespace IStage
