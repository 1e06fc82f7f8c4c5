// "ISPhysicsScene": a page scene that owns a physics world. The elements in
// it that are physics controls get bodies; every rendered frame steps the
// world once and moves those elements to their bodies. 100 pixels make one
// metre; gravity is in metres per second squared, angles in radians.
#pragma once
#include <box2d/b2_world_callbacks.h>

#include <cstdint>
#include <vector>

#include "GEBase/Math/tVector.h"
#include "xui/Core/XuiObjectImplBase.h"

class b2Body;
class b2Joint;
class b2World;

namespace IStage {

// The physics world's scale: screen pixels in one metre of the world.
constexpr float kPixelsPerMetre = 100.0f;

class ISPhysicsControl;
class PhysicsObject;

// The physics settings of the process; both bytes are 0 at start.
struct PhysicsConfig {
    uint8_t debug;       // set by scripts; nothing reads it
    uint8_t mouseTouch;  // while set, a finger can grab physics controls
};

PhysicsConfig* getPhysicsConfig();

class ISPhysicsScene : public b2ContactListener, public XuiObjectImplBase<ISPhysicsScene> {
public:
    static constexpr const char* kClassName = "ISPhysicsScene";
    static constexpr const char* kBaseClassName = "ISScene";

    // A ground line takes 2 to this many points.
    static constexpr int kMaxGroundPoints = 256;

    ~ISPhysicsScene() override;

    XUIRESULT OnCreate();
    XUIRESULT OnRender(XUIMessageRender* render, int32_t& handled);
    XUIRESULT OnDestroy();

    void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override;

    // The magnitude; the direction stays (straight down when there is none).
    void SetGravity(float gravity);
    // Turns the gravity toward (x, y) within the angle limits, keeping its
    // magnitude, and wakes the sleeping bodies.
    void SetGravityDirection(float x, float y);
    // Radians from straight down, positive toward +x.
    void LimitGravityAngular(float lower, float upper);
    // One open static chain through the points (pixels; z ignored). A line
    // Box2D cannot take is refused with a trace: false.
    bool CreateBox2dGroundByPoints(tMath::tVector<float, 3>* points, int count);
    void ClearAllGround();
    // Resets the world for a new use of the page: joints (the ropes' kept),
    // script objects, velocities, gravity and the physics settings.
    void ClearWorld();
    void CreateBox2dWorld();
    void DestroyBox2dWorld();
    void UpdateBox2dWorld();
    void DebugDraw();

    b2World* GetWorld() const { return mWorld; }
    // Takes ownership of an object made for the page script.
    void AddScriptObject(PhysicsObject* object);

    // Controls that took this world register so that the scene can tell
    // them when their body, joint or world goes.
    void AttachControl(ISPhysicsControl* control);
    void DetachControl(ISPhysicsControl* control);
    // Destroys the body with its joints; every control and script object
    // that used them forgets them first.
    void DestroyBody(b2Body* body);
    // Destroys the joints whose user data is the owner's handle (a rope's).
    void DestroyJointsOf(_XUIOBJ* owner);

    std::vector<b2Body*> mGroundBodies;
    std::vector<PhysicsObject*> mScriptObjects;
    float mLowerGravityAngle = 0.0f;
    float mUpperGravityAngle = 0.0f;

private:
    // Deletes the world and the script objects; the controls forget it.
    void ReleaseWorld();
    // Every control and script object forgets the joint (about to go).
    void ForgetJoint(b2Joint* joint);
    // The library's solver can still overflow under extreme values it was
    // given within their bounds (bodies of far apart masses on long joints),
    // and its reaction on a static body, zero times an impulse that is no
    // longer finite, is no number either: a body of any type whose place or
    // motion is no longer a number after a step is stopped at the page's
    // corner, with one trace line, and its joints and contacts go, so that
    // the next step starts from numbers only.
    void StopOverflowedBodies();
    // How trace lines name a body: its element's id, or what it serves.
    const char* NameOf(b2Body* body) const;

    b2World* mWorld = nullptr;
    std::vector<ISPhysicsControl*> mControls;
};

}  // namespace IStage
