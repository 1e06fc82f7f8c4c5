#include "IStage/PhysicsPendulum.h"

namespace IStage {

void PhysicsObject::done() {}

void PhysicsPendulum::EnableAngularLimit(bool) {}

void PhysicsPendulum::SetLimitAngular(float, float) {}

float PhysicsPendulum::GetAngularVelocity() { return 0.0f; }

tMath::tVector<float, 3> PhysicsPendulum::GetLineVelocity() { return {0.0f, 0.0f, 0.0f}; }

}  // namespace IStage
