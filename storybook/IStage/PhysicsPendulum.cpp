/*
 * Keeps a process-wide map from ids to live objects and hangs a polygon's body from a joint whose
 * angle limits and speeds scripts can reach. The base constructor enters each object in the map
 * and the destructor takes it out, so a lookup after deletion gives null. CreatePendulum has to
 * succeed before the limit calls have any effect. Forget clears the stored pointers, after which
 * limit calls return silently and velocities read as zero.
 */
#include "IStage/PhysicsPendulum.h"

#include <box2d/box2d.h>

#include <unordered_map>

#include "GEBase/trace.h"
#include "IStage/ISPhysicsControl.h"
#include "IStage/PhysicsLimits.h"
#include "xui/Class/XuiElementClass.h"

using namespace Xui;

namespace IStage {

namespace {

std::unordered_map<uint64_t, PhysicsObject*>& LiveObjects()
{
    static std::unordered_map<uint64_t, PhysicsObject*> objects;
    return objects;
}

// Neither the counter nor the map has a lock, so objects must be made, looked up and destroyed on
// one thread.
uint64_t gNextId = 1;

}  // namespace

PhysicsObject::PhysicsObject() : mId(gNextId++) { LiveObjects()[mId] = this; }

PhysicsObject::~PhysicsObject() { LiveObjects().erase(mId); }

void PhysicsObject::done() {}

void PhysicsObject::Forget(const b2Joint*, const b2Body*) {}

PhysicsObject* PhysicsObject::FromId(uint64_t id)
{
    auto found = LiveObjects().find(id);
    return found == LiveObjects().end() ? nullptr : found->second;
}

bool PhysicsPendulum::CreatePendulum(ISPhysicsPolygon* polygon)
{
    ISPhysicsControl* control = polygon ? polygon->GetBaseObject() : nullptr;
    XuiElement* element = polygon ? XuiElementFromHandle(polygon->m_hObj) : nullptr;
    if (!control || !control->m_pBody || !element)
        return false;
    m_pPolygon = polygon;
    control->SetBox2dBodyType(b2_dynamicBody);
    FixControlParam param = {};
    // The anchor is in pixels: an element at (100, 50) that is 40 wide hangs from (120, 50).
    param.x = element->m_Position.x + element->m_Width / 2.0f;
    param.y = element->m_Position.y;
    m_pJoint = control->FixControl(param);
    return m_pJoint != nullptr;
}

void PhysicsPendulum::Forget(const b2Joint* joint, const b2Body* body)
{
    if (joint && joint == m_pJoint)
        m_pJoint = nullptr;
    // The body is recognised through the polygon's control, so this must be called while the
    // control still holds m_pBody and the polygon still exists.
    ISPhysicsControl* control = m_pPolygon ? m_pPolygon->GetBaseObject() : nullptr;
    if (body && control && control->m_pBody == body) {
        m_pPolygon = nullptr;
        m_pJoint = nullptr;
    }
}

void PhysicsPendulum::EnableAngularLimit(bool on)
{
    if (m_pJoint)
        m_pJoint->EnableLimit(on);
}

void PhysicsPendulum::SetLimitAngular(float lower, float upper)
{
    if (!m_pJoint)
        return;
    // Limits far past a turn overflow the joint's solver.
    using PhysicsLimits::kMaxAngle;
    // Both limits are held before they are compared, because holding can reverse a pair: 20000 to
    // 15000 becomes 10000 to 10000 and passes, and a NaN in either leaves the joint's old limits
    // in place.
    if (!PhysicsLimits::HoldWithin(lower, kMaxAngle, "pendulum", "lower limit") ||
        !PhysicsLimits::HoldWithin(upper, kMaxAngle, "pendulum", "upper limit"))
        return;
    // Box2D asserts on a reversed pair or a value that is no number.
    if (!(lower <= upper)) {
        TRACE_ALWAYS("Pendulum limits refused: lower %g is not at most upper %g", static_cast<double>(lower),
                     static_cast<double>(upper));
        return;
    }
    m_pJoint->SetLimits(lower, upper);
}

float PhysicsPendulum::GetAngularVelocity()
{
    ISPhysicsControl* control = m_pPolygon ? m_pPolygon->GetBaseObject() : nullptr;
    return control ? control->GetBox2dBodyAngularVelocity() : 0.0f;
}

tMath::tVector<float, 3> PhysicsPendulum::GetLineVelocity()
{
    ISPhysicsControl* control = m_pPolygon ? m_pPolygon->GetBaseObject() : nullptr;
    return control ? control->GetBox2dBodyLineVelocity() : tMath::tVector<float, 3>(0.0f, 0.0f, 0.0f);
}

}  // namespace IStage
