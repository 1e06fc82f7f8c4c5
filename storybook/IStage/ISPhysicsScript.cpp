#include "IStage/ISPhysicsScript.h"

IStage::ISPhysicsScene* Phys_GetPhysicsScene() { return nullptr; }

IStage::ISPhysicsControl* Phys_DynamicCastPhysics(_XUIOBJ*) { return nullptr; }

IStage::ISPhysicsControl* Phys_GetPhysicsControl(const char*) { return nullptr; }

IStage::PhysicsPendulum* Phys_CreatePendulumObject(const char*) { return nullptr; }

void Phys_SetGravity(float) {}

void Phys_SetGravityDirection(float, float) {}

void Phys_LimitGravityAngular(float, float) {}

int Phys_CreateGroundByPoints(lua_State*) { return 0; }

void Phys_ClearAllGround() {}

void Phys_ClearWorld() {}

void Phys_EnableDebug(bool) {}

void Phys_EnableMouseTouched(bool) {}

tMath::tVector<float, 3> Phys_GetAccelData() { return {0.0f, 1.0f, 0.0f}; }

bool Phys_IsMousePressInRect(tMath::tVector<float, 3>, float, float) { return false; }

bool Phys_IsMouseReleaseInRect(tMath::tVector<float, 3>, float, float) { return false; }
