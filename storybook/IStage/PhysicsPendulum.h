// Objects a physics scene makes for its page script and owns until its world
// is cleared; the pendulum is a polygon hung from a fixed point.
#pragma once
#include "GEBase/Math/tVector.h"

namespace IStage {

class PhysicsObject {
public:
    virtual ~PhysicsObject() = default;
    virtual void done();
};

class PhysicsPendulum : public PhysicsObject {
public:
    // The joint's angle limit, in radians from the hanging angle.
    void EnableAngularLimit(bool on);
    void SetLimitAngular(float lower, float upper);
    // Radians per second, and pixels per second with z 0.
    float GetAngularVelocity();
    tMath::tVector<float, 3> GetLineVelocity();
};

}  // namespace IStage
