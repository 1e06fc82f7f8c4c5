// "ISPhysicsControl": a touch animation with a physics body in the world of
// its nearest physics scene, which moves the element to the body after every
// step. The polygon, circle and rope classes make the bodies; the operations
// here are what page scripts and other controls use, and each does nothing,
// or answers zero, while the control has no body. Pixels, pixels per second
// and radians throughout (100 pixels to one metre).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "GEBase/Math/tVector.h"
#include "xui/Core/XuiObjectImplBase.h"

class b2Body;
class b2Joint;
class b2MouseJoint;
class b2PrismaticJoint;
class b2RevoluteJoint;
class b2World;
struct b2Transform;

namespace IStage {

class ISPhysicsScene;

struct PrismaticJointParam {
    float axis[2];      // world direction
    float anchor[2];    // metres
    float lower;        // pixels
    float upper;        // pixels
    uint8_t enableLimit;
};

struct FixControlParam {
    float x, y;         // where the body's origin goes
    float unused;       // callers pass 0
    uint8_t enableLimit;
    float upperAngle;   // radians, absolute
    float lowerAngle;   // radians, absolute
    float angle;        // the body's angle
};

struct PhysicsControlParameter {
    _XUIOBJ* parent;
    const char* visualName;
    const char* className;
    float position[3];
    float width, height;
    float pivot[3];
};

class ISPhysicsControl : public XuiObjectImplBase<ISPhysicsControl> {
public:
    static constexpr const char* kClassName = "ISPhysicsControl";
    static constexpr const char* kBaseClassName = "ISTouchAnimation";

    enum Kind { Kind_None = 0, Kind_Polygon = 1, Kind_Circle = 2, Kind_Rope = 3 };

    XUIRESULT OnCreate();
    XUIRESULT OnRender(XUIMessageRender* render, int32_t& handled);
    XUIRESULT OnDestroy();
    XUIRESULT OnInitResources(XUIMessage* message, int32_t& handled);
    XUIRESULT OnMouseDown(XUIMessageMouse* mouse, int32_t& handled);
    XUIRESULT OnMouseUp(XUIMessageMouse* mouse, int32_t& handled);
    XUIRESULT OnMouseMove(XUIMessageMouse* mouse, int32_t& handled);

    // Body type 0 static, 1 kinematic, 2 dynamic.
    void SetBox2dBodyType(int type);
    void SetObjectDynamic();
    void SetObjectStatic();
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
    // A negative or non-number density is traced and ignored.
    void SetDensity(float density);
    void SetCategoryBits(uint16_t bits);
    // The body stops colliding with the given categories.
    void SetMaskBits(uint16_t bits);
    tMath::tVector<float, 3> GetBox2dBodyCenter();
    void EnableMouseInput(bool on);
    bool IsDraging();
    XUIRESULT ChangeVisual(const char* name);
    // Hangs the payload's body from this body's origin on a free joint.
    void HangPayload(ISPhysicsControl* payload);
    b2PrismaticJoint* CreatePrismaticJoint(const PrismaticJointParam* param);
    // Puts the body's origin at (x, y) and pins it there on a revolute joint.
    b2RevoluteJoint* FixControl(FixControlParam& param);

    // Creates a control element of class T under the parameters' parent,
    // initialised and shown; its handle (null on failure), and its T record
    // in out.
    template <class T>
    static _XUIOBJ* DynamicCreate(T** out, PhysicsControlParameter* param);

    // The world of the nearest physics scene above the element, taken into
    // this control; null without one.
    ISPhysicsScene* TakeSceneWorld();
    // Makes the body; user data is the handle of the part that made it.
    void AdoptBody(b2Body* body, _XUIOBJ* owner);
    // Called by the scene when the body, a joint or the world goes.
    void ForgetBody();
    void ForgetJoint(b2Joint* joint);

    b2World* m_pWorld = nullptr;
    b2Body* m_pBody = nullptr;
    b2MouseJoint* m_pMouseJoint = nullptr;
    bool m_bMouseInput = true;
    int32_t m_nKind = Kind_None;
    // The scene whose world this is; set while m_pWorld is.
    ISPhysicsScene* m_pScene = nullptr;
    // Whether the body is this control's own (a rope borrows its top
    // segment's).
    bool m_bOwnsBody = false;
};

class ISPhysicsPolygon : public XuiObjectImplBase<ISPhysicsPolygon> {
public:
    static constexpr const char* kClassName = "ISPhysicsPolygon";
    static constexpr const char* kBaseClassName = "ISPhysicsControl";

    XUIRESULT OnInitResources(XUIMessage* message, int32_t& handled);

    ISPhysicsControl* GetBaseObject();
    void CallbackFromBox2D(const b2Transform& transform);
};

class ISPhysicsCircle : public XuiObjectImplBase<ISPhysicsCircle> {
public:
    static constexpr const char* kClassName = "ISPhysicsCircle";
    static constexpr const char* kBaseClassName = "ISPhysicsControl";

    XUIRESULT OnCreate();
    XUIRESULT OnRender(XUIMessageRender* render, int32_t& handled);
    XUIRESULT OnInitResources(XUIMessage* message, int32_t& handled);
    XUIRESULT OnVisualChanged(XUIVisualChanged* change, int32_t& handled);

    ISPhysicsControl* GetBaseObject();
    // Finds the "WheelStart".."WheelEnd" range of the visual's timeline.
    void FindTimeline();
    // Turns the wheel range with the body: one turn plays it once.
    void CallbackFromBox2D(const b2Transform& transform);

    int32_t m_nWheelStart = 0;
    int32_t m_nWheelCount = 0;
    int32_t m_nLastFrame = 0;
    float m_fAngle = 0.0f;
};

class ISPhysicsRope : public XuiObjectImplBase<ISPhysicsRope> {
public:
    static constexpr const char* kClassName = "ISPhysicsRope";
    static constexpr const char* kBaseClassName = "ISPhysicsControl";

    static constexpr int kSegmentCount = 20;

    XUIRESULT OnCreate();
    XUIRESULT OnInitResources(XUIMessage* message, int32_t& handled);

    ISPhysicsControl* GetBaseObject();
    void ShowRope(int show);
    void SetLineVelocity(float vx, float vy);
    void SetFriction(float friction);
    void SetRestitution(float restitution);
    void SetType(int type);
    tMath::tVector<float, 3> GetLineVelocity();
    void SetPosition(float x, float y, float angle);
    b2RevoluteJoint* FixRope(FixControlParam& param);
    void HangPayload(ISPhysicsControl* payload);

    int32_t m_nSegmentCount = 0;
    std::string m_VisualName;
    // Top to bottom; the segments are elements of the scene. A segment
    // destroyed before the rope leaves its place null.
    std::vector<ISPhysicsPolygon*> m_Segments;
};

}  // namespace IStage
