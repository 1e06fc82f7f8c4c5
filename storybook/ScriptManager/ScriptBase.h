// The base library as the scripts get it. Beside the system Lua's own
// functions: no newproxy, file loads through the module's checked reader,
// every load of script text only (no precompiled code, which the system Lua
// does not verify), and an unpack whose count cannot overflow.
#pragma once

#include <lua.hpp>

namespace crim {

// Opens the base library (and the coroutine library it brings) with those
// functions replaced.
void openBaseLibrary(lua_State* L);

} // namespace crim
