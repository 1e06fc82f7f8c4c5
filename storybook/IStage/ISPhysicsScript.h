// The physics functions of page scripts. They act on the physics part of the
// current book scene and do nothing (answering false, nil or zero) when that
// scene is no physics scene; so far no scene is one.
#pragma once
#include "GEBase/Math/tVector.h"

struct _XUIOBJ;
struct lua_State;

namespace IStage {
class ISPhysicsScene;
class ISPhysicsControl;
class PhysicsPendulum;
}  // namespace IStage

IStage::ISPhysicsScene* Phys_GetPhysicsScene();
// The physics control of an element, or null for any other element.
IStage::ISPhysicsControl* Phys_DynamicCastPhysics(_XUIOBJ* element);
IStage::ISPhysicsControl* Phys_GetPhysicsControl(const char* id);
IStage::PhysicsPendulum* Phys_CreatePendulumObject(const char* id);
void Phys_SetGravity(float gravity);
void Phys_SetGravityDirection(float x, float y);
void Phys_LimitGravityAngular(float lower, float upper);
// A ground chain through the vector arguments; other arguments are skipped.
int Phys_CreateGroundByPoints(lua_State* L);
void Phys_ClearAllGround();
void Phys_ClearWorld();
void Phys_EnableDebug(bool on);
void Phys_EnableMouseTouched(bool on);
// A gravity direction from the accelerometer; straight down (0, 1, 0) for a
// zero reading.
tMath::tVector<float, 3> Phys_GetAccelData();
bool Phys_IsMousePressInRect(tMath::tVector<float, 3> position, float width, float height);
bool Phys_IsMouseReleaseInRect(tMath::tVector<float, 3> position, float width, float height);
