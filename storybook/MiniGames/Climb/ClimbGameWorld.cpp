/*
 * Unpacks a got-item message and forwards it as a Lua call, leaving other message types unhandled.
 */
#include "MiniGames/Climb/ClimbGameWorld.h"

#include "GEBase/DataStream.h"
#include "ScriptManager/ScriptApi.h"
#include "ScriptManager/lua_tinker.h"

RFLX_AUTO_REGISTER(ClimbGameWorld, ClimbGameWorld, GE2DGameBaseWorld, "ClimbGameWorld", "GE2DGameBaseWorld")

bool ClimbGameWorld::defaultMessageHandle(const XGameMsg& msg)
{
    if (msg.mType != XGM_GotItem)
        return false;
    RDataStreamShell params(msg.mParams);
    int32_t a = 0, b = 0;
    float x = 0, y = 0;
    // The reads must follow this order: two 32-bit integers, then two floats.
    params >> a >> b >> x >> y;
    // A script that has ended has no thread left: the main state answers.
    lua_State* L = mScript ? crim::_internal::_script_2_lua_state(mScript) : nullptr;
    if (!L)
        L = crim::_internal::_current_lua_context();
    // With no Lua state the call is dropped, yet the message still counts as handled.
    if (L)
        lua_tinker::call<void>(L, "gotItem", a, b, tMath::tVector<float, 2>(x, y));
    return true;
}
