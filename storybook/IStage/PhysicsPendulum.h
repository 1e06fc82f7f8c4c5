// Objects a physics scene makes for its page script and owns until its world
// is cleared; the pendulum is a polygon hung from a fixed point. Scripts keep
// an object's id, never its address: an id whose object is gone finds
// nothing, so a reference kept past the clearing does nothing.
#pragma once
#include <cstdint>

#include "GEBase/Math/tVector.h"

class b2Body;
class b2Joint;
class b2RevoluteJoint;

namespace IStage {

class ISPhysicsPolygon;

class PhysicsObject {
public:
    PhysicsObject();
    virtual ~PhysicsObject();
    virtual void done();
    // The world is about to destroy the joint or the body (either may be
    // null): the object stops using it.
    virtual void Forget(const b2Joint* joint, const b2Body* body);

    // Never 0 and never reused in the process.
    uint64_t GetId() const { return mId; }
    // The live object of that id, or null.
    static PhysicsObject* FromId(uint64_t id);

private:
    uint64_t mId;
};

class PhysicsPendulum : public PhysicsObject {
public:
    // Makes the polygon's body dynamic and hangs it from the middle of its
    // top edge on a joint free to swing; false without a body.
    bool CreatePendulum(ISPhysicsPolygon* polygon);
    // The joint's angle limit, in radians from the hanging angle.
    void EnableAngularLimit(bool on);
    void SetLimitAngular(float lower, float upper);
    // Radians per second, and pixels per second with z 0.
    float GetAngularVelocity();
    tMath::tVector<float, 3> GetLineVelocity();

    void Forget(const b2Joint* joint, const b2Body* body) override;

    b2RevoluteJoint* m_pJoint = nullptr;
    ISPhysicsPolygon* m_pPolygon = nullptr;
};

}  // namespace IStage
