/*
 * Hooks the race's world into the reflection system and Lua, and gives it its few rules of play.
 * Instances are made through _createInstance, which registers the racer's class before it builds
 * the world. Once running, the world passes item pick-ups on to its script.
 */
#include "MiniGames/Race/RacingWorld.h"

#include "GEBase/RflxDefault.h"
#include "MiniGames/AutoRunner.h"
#include "MiniGames/Race/RacingPlayer.h"
#include "ScriptManager/ScriptApi.h"
#include "ScriptManager/lua_tinker.h"

RFLX_AUTO_REGISTER(RacingWorld, RacingGame::RacingWorld, GE2DGameBaseWorld, "RacingWorld", "GE2DGameBaseWorld")

namespace RacingGame {

const rflx::PropDef* RacingWorld::_getPropDefs(unsigned* count)
{
    static const rflx::PropDef defs[] = {
        RFLX_PROP(RacingWorld, Gravity, 0, "Gravity", rflx::makeDefaultValue(kDefaultGravity)),
    };
    if (count)
        *count = sizeof(defs) / sizeof(defs[0]);
    return defs;
}

rflx::ErrorCode RacingWorld::_createInstance(rflx::RflxObject** out)
{
    rflx::_internal::_autoRegisterClass<RacingPlayer, XCharacter>("RacingPlayer", "XCharacter");
    return rflx::_internal::_createInstanceOf<RacingWorld>(out);
}

rflx::ErrorCode RacingWorld::_destroyInstance(rflx::RflxObject* object)
{
    return rflx::_internal::_destroyInstanceOf<RacingWorld>(object);
}

void RacingWorld::_initializeHook()
{
    lua_State* L = crim::_internal::_current_lua_context();
    if (!L)
        return;
    lua_tinker::class_add<RacingWorld>(L, "RacingWorld");
    lua_tinker::class_inh<RacingWorld, GE2DGameBaseWorld>(L);
    // The cast is defined on the base class, so a script that holds a plain GE2DGameBaseWorld can
    // ask for this type.
    lua_tinker::class_def<GE2DGameBaseWorld>(L, "castTo_RacingWorld", &GE2DGameBaseWorld::_dynamicCastTo<RacingWorld>);
}

bool RacingWorld::defaultMessageHandle(const XGameMsg& msg)
{
    // False reports other messages as not handled here; an item message counts as handled whatever
    // the script makes of it.
    if (msg.mType != XGM_GotItem)
        return false;
    AutoRunner::callItemHandler(mScript, "gotItem", msg);
    return true;
}

bool RacingWorld::onLoadGame()
{
    ZSortOn = true;
    return true;
}

}  // namespace RacingGame
