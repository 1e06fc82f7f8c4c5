/*
 * Lets page scripts steer the physics of the current book scene. Calls that act on the world look
 * the scene up afresh through Phys_GetPhysicsScene and end quietly when it gives null, so no scene
 * pointer outlives a page change here. The debug and touch switches write the process-wide
 * settings instead, and the accelerometer and pointer queries read the input manager, so these
 * need no physics scene.
 */
#include "IStage/ISPhysicsScript.h"

#include <cmath>
#include <vector>

#include "GEBase/Math/tVector.h"
#include "GEBase/trace.h"
#include "GeneralLibrary/InputSystem/InputManager.h"
#include "IStage/ISCastTo.h"
#include "IStage/ISCore.h"
#include "IStage/ISPhysicsControl.h"
#include "IStage/ISPhysicsScene.h"
#include "IStage/PhysicsPendulum.h"
#include "ScriptManager/lua_tinker.h"
#include "xui/Class/XuiElementClass.h"

using namespace Xui;

namespace {

typedef tMath::tVector<float, 3> Vector3;

// More vectors than any ground line takes; the rest are not read.
const int kMaxScriptPoints = 1024;
// Both components of an accelerometer reading must be below this size before it counts as having
// no direction.
const float kLeastReading = 1e-6f;

// Whether the pointer went down (or up) in this input update inside the
// rectangle, edges included.
bool PointerInRect(bool happened, const Vector3& p, float width, float height)
{
    if (!happened)
        return false;
    int32_t x = 0, y = 0;
    InputManager::instance().getTouchScreen().getPointerPosition(x, y);
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    // The position is the corner with the smallest x and y. With p (10, 20), width 100 and height
    // 50, a pointer at (110, 70) is inside and one at (111, 70) is not.
    return p.x <= fx && fx <= p.x + width && p.y <= fy && fy <= p.y + height;
}

}  // namespace

IStage::ISPhysicsScene* Phys_GetPhysicsScene()
{
    return IStage::ISCastTo<IStage::ISPhysicsScene>(ISCore_CurrentScene(0));
}

IStage::ISPhysicsControl* Phys_DynamicCastPhysics(_XUIOBJ* element)
{
    // The class handle is tested before it is used, so an element asked about while the handle is
    // still null gets null instead of a type check against no class.
    if (!element || !IStage::ISPhysicsControl::s_hClass || !XuiIsInstanceOf(element, IStage::ISPhysicsControl::s_hClass))
        return nullptr;
    return IStage::ISCastTo<IStage::ISPhysicsControl>(element);
}

IStage::ISPhysicsControl* Phys_GetPhysicsControl(const char* id)
{
    IStage::ISPhysicsScene* scene = Phys_GetPhysicsScene();
    if (!scene || !id)
        return nullptr;
    return IStage::ISCastTo<IStage::ISPhysicsControl>(
        Xui::XuiFindChild(scene->m_hObj, id, IStage::ISPhysicsControl::s_hClass));
}

IStage::PhysicsPendulum* Phys_CreatePendulumObject(const char* id)
{
    IStage::ISPhysicsScene* scene = Phys_GetPhysicsScene();
    if (!scene || !id)
        return nullptr;
    IStage::ISPhysicsPolygon* polygon = IStage::ISCastTo<IStage::ISPhysicsPolygon>(
        Xui::XuiFindChild(scene->m_hObj, id, IStage::ISPhysicsPolygon::s_hClass));
    if (!polygon)
        return nullptr;
    // Until AddScriptObject takes it, the pendulum belongs to this function, which is why the
    // failure path deletes it. Afterwards the scene owns it and the script only borrows the
    // pointer, which must not be used once the scene has dropped its script objects.
    IStage::PhysicsPendulum* pendulum = new IStage::PhysicsPendulum();
    if (!pendulum->CreatePendulum(polygon)) {
        TRACE_ALWAYS("Phys_CreatePendulumObject: %s has no body to hang", id);
        delete pendulum;
        return nullptr;
    }
    scene->AddScriptObject(pendulum);
    return pendulum;
}

void Phys_SetGravity(float gravity)
{
    if (IStage::ISPhysicsScene* scene = Phys_GetPhysicsScene())
        scene->SetGravity(gravity);
}

void Phys_SetGravityDirection(float x, float y)
{
    if (IStage::ISPhysicsScene* scene = Phys_GetPhysicsScene())
        scene->SetGravityDirection(x, y);
}

void Phys_LimitGravityAngular(float lower, float upper)
{
    if (IStage::ISPhysicsScene* scene = Phys_GetPhysicsScene())
        scene->LimitGravityAngular(lower, upper);
}

int Phys_CreateGroundByPoints(lua_State* L)
{
    std::vector<Vector3> points;
    // Read once before the loop, because a failed check pushes its error text and would raise the
    // top.
    const int count = lua_gettop(L);
    // The limit counts the vectors collected, not the arguments looked at, so skipped arguments do
    // not use it up.
    for (int i = 1; i <= count && static_cast<int>(points.size()) < kMaxScriptPoints; ++i) {
        if (!lua_isuserdata(L, i))
            continue;
        if (!lua_tinker::check<Vector3*>(L, i)) {
            lua_pop(L, 1);  // the check's error text
            continue;
        }
        points.push_back(*lua_tinker::detail::get<Vector3*>(L, i));
    }
    if (IStage::ISPhysicsScene* scene = Phys_GetPhysicsScene())
        scene->CreateBox2dGroundByPoints(points.data(), static_cast<int>(points.size()));
    // No values go back to Lua, so a script cannot tell a refused line from a created one.
    return 0;
}

void Phys_ClearAllGround()
{
    if (IStage::ISPhysicsScene* scene = Phys_GetPhysicsScene())
        scene->ClearAllGround();
}

void Phys_ClearWorld()
{
    if (IStage::ISPhysicsScene* scene = Phys_GetPhysicsScene())
        scene->ClearWorld();
}

void Phys_EnableDebug(bool on) { IStage::getPhysicsConfig()->debug = on ? 1 : 0; }

void Phys_EnableMouseTouched(bool on) { IStage::getPhysicsConfig()->mouseTouch = on ? 1 : 0; }

Vector3 Phys_GetAccelData()
{
    Quorvel::Selk::tAccelerometerData data = {};
    InputManager::instance().getAccelerometer().getAccelData(data);
    // The device's y and z readings, negated, become x and y on the page, where +y is down: accelY
    // 0.5 with accelZ -1 gives (-0.5, 1, 0).
    const Vector3 direction(-static_cast<float>(data.accelY), -static_cast<float>(data.accelZ), 0.0f);
    if (std::fabs(direction.x) < kLeastReading && std::fabs(direction.y) < kLeastReading)
        return tMath::tVector3Const<float>::YAxis;
    return direction;
}

bool Phys_IsMousePressInRect(Vector3 position, float width, float height)
{
    return PointerInRect(InputManager::instance().getTouchScreen().isPointerHit(), position, width, height);
}

bool Phys_IsMouseReleaseInRect(Vector3 position, float width, float height)
{
    return PointerInRect(InputManager::instance().getTouchScreen().isPointerReleased(), position, width, height);
}
