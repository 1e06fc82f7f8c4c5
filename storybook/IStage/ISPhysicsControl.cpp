#include "IStage/ISPhysicsControl.h"

#include "xui/Class/XuiControlClass.h"

namespace IStage {

void ISPhysicsControl::SetBox2dBodyType(int) {}

void ISPhysicsControl::SetObjectDynamic() { SetBox2dBodyType(2); }

void ISPhysicsControl::SetObjectStatic() { SetBox2dBodyType(0); }

void ISPhysicsControl::SetBox2dBodyPosition(float, float, float) {}

void ISPhysicsControl::SetBox2dBodyLineVelocity(float, float) {}

tMath::tVector<float, 3> ISPhysicsControl::GetBox2dBodyLineVelocity() { return {0.0f, 0.0f, 0.0f}; }

void ISPhysicsControl::SetBox2dBodyAngularVelocity(float) {}

float ISPhysicsControl::GetBox2dBodyAngularVelocity() { return 0.0f; }

void ISPhysicsControl::ApplyForce(const tMath::tVector<float, 3>&, const tMath::tVector<float, 3>&) {}

void ISPhysicsControl::SetLineDumping(float) {}

void ISPhysicsControl::SetAngularDumping(float) {}

void ISPhysicsControl::SetBox2dBodyFriction(float) {}

void ISPhysicsControl::SetBox2dBodyRestitution(float) {}

void ISPhysicsControl::SetDensity(float) {}

void ISPhysicsControl::SetCategoryBits(uint16_t) {}

void ISPhysicsControl::SetMaskBits(uint16_t) {}

tMath::tVector<float, 3> ISPhysicsControl::GetBox2dBodyCenter() { return {0.0f, 0.0f, 0.0f}; }

void ISPhysicsControl::EnableMouseInput(bool) {}

bool ISPhysicsControl::IsDraging() { return false; }

XUIRESULT ISPhysicsControl::ChangeVisual(const char* name) { return Xui::XuiControlSetVisual(m_hObj, name); }

void ISPhysicsControl::HangPayload(ISPhysicsControl*) {}

}  // namespace IStage
