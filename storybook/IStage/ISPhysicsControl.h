// "ISPhysicsControl": a touch animation with a physics body in the world of
// its physics scene. The operations below are what page scripts and other
// controls use; each does nothing, or answers zero, while the control has no
// body (so far no control gets one).
#pragma once
#include <cstdint>

#include "GEBase/Math/tVector.h"
#include "xui/Core/XuiObjectImplBase.h"

namespace IStage {

class ISPhysicsControl : public XuiObjectImplBase<ISPhysicsControl> {
public:
    static constexpr const char* kClassName = "ISPhysicsControl";
    static constexpr const char* kBaseClassName = "ISTouchAnimation";

    // Body type 0 static, 1 kinematic, 2 dynamic.
    void SetBox2dBodyType(int type);
    void SetObjectDynamic();
    void SetObjectStatic();
    // Pixels, pixels per second and radians.
    void SetBox2dBodyPosition(float x, float y, float angle);
    void SetBox2dBodyLineVelocity(float vx, float vy);
    tMath::tVector<float, 3> GetBox2dBodyLineVelocity();
    void SetBox2dBodyAngularVelocity(float w);
    float GetBox2dBodyAngularVelocity();
    void ApplyForce(const tMath::tVector<float, 3>& force, const tMath::tVector<float, 3>& point);
    void SetLineDumping(float damping);
    void SetAngularDumping(float damping);
    void SetBox2dBodyFriction(float friction);
    void SetBox2dBodyRestitution(float restitution);
    void SetDensity(float density);
    void SetCategoryBits(uint16_t bits);
    void SetMaskBits(uint16_t bits);
    tMath::tVector<float, 3> GetBox2dBodyCenter();
    void EnableMouseInput(bool on);
    bool IsDraging();
    XUIRESULT ChangeVisual(const char* name);
    // Hangs the payload's body from this body on a free joint.
    void HangPayload(ISPhysicsControl* payload);
};

}  // namespace IStage
