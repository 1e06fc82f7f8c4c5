/*
 * Ties the lifetime of the runner's class to that of the jungle world. The constructor registers
 * the class and the destructor removes it, so a level can make runners only in between. While it
 * lives, the world forwards item pick-ups to a named script handler and, after loading, points a
 * following camera at the player.
 */
#include "MiniGames/RezaveDuve/JungleWorld.h"

#include "GE2D/Camera/XCamera.h"
#include "GE2D/GameObjects/XEntity.h"
#include "GEBase/RflxDefault.h"
#include "GEBase/trace.h"
#include "MiniGames/AutoRunner.h"
#include "MiniGames/RezaveDuve/Pim.h"
#include "ScriptManager/ScriptApi.h"
#include "ScriptManager/lua_tinker.h"

RFLX_AUTO_REGISTER(JungleWorld, RezaveDuve::JungleWorld, GE2DGameBaseWorld, "JungleWorld", "GE2DGameBaseWorld")

namespace RezaveDuve {

namespace {

const char kRunnerClass[] = "Pim";
const char kItemHandler[] = "JungleWorld_XGM_GotItem_Handler";

}  // namespace

const rflx::PropDef* JungleWorld::_getPropDefs(unsigned* count)
{
    static const rflx::PropDef defs[] = {
        RFLX_PROP(JungleWorld, Gravity, 0, "Gravity", rflx::makeDefaultValue(kDefaultGravity)),
    };
    if (count)
        *count = sizeof(defs) / sizeof(defs[0]);
    return defs;
}

void JungleWorld::_initializeHook()
{
    lua_State* L = crim::_internal::_current_lua_context();
    if (!L)
        return;
    lua_tinker::class_add<JungleWorld>(L, "JungleWorld");
    lua_tinker::class_inh<JungleWorld, GE2DGameBaseWorld>(L);
    lua_tinker::class_def<GE2DGameBaseWorld>(L, "castTo_JungleWorld", &GE2DGameBaseWorld::_dynamicCastTo<JungleWorld>);
}

JungleWorld::JungleWorld()
{
    // A second world finds the class there already.
    const rflx::ErrorCode result = rflx::_internal::_autoRegisterClass<Pim, XCharacter>(kRunnerClass, "XCharacter");
    // Another failure is traced but does not stop the construction, so the world can exist without
    // its runner class.
    if (result != rflx::ec_ok && result != rflx::ec_already_registered) {
        TraceCategoryGuard category(kTraceCategoryAll);
        trace(__FILE__, __LINE__, false, false, false, "JungleWorld: class %s not registered (%d)\n", kRunnerClass,
              int(result));
    }
}

// The level's runners go first: the registry keeps a class that still has
// objects.
JungleWorld::~JungleWorld()
{
    // The base destructor would be too late for this, as it runs after the class has been
    // unregistered below.
    releaseLevel();
    rflx::unregisterClass(kRunnerClass);
}

bool JungleWorld::defaultMessageHandle(const XGameMsg& msg)
{
    if (msg.mType != XGM_GotItem)
        return false;
    AutoRunner::callItemHandler(mScript, kItemHandler, msg);
    return true;
}

bool JungleWorld::onLoadGame()
{
    XCamera& camera = mCamera;
    XEntity* player = mPlayerID.getTypedObj2<XEntity>();
    // In another camera mode, or when the player's handle gives no XEntity, the camera stays as it
    // was loaded.
    if ((camera.getMode() == XCamera::kFollow || camera.getMode() == XCamera::kFollowSteady) && player) {
        player->setCameraForcus(camera);
        // The step is 0, so the view is refreshed without counting any game time.
        camera.update(0);
    }
    return true;
}

}  // namespace RezaveDuve
