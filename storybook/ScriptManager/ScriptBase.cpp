#include "ScriptManager/ScriptBase.h"

#include "ScriptManager/lua_tinker.h"

#include <climits>
#include <cmath>

namespace crim {

namespace {

// A loader's answer to the script: the chunk, or nil and the message.
int loadResult(lua_State* L, int status)
{
    if (status == 0)
        return 1;
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
}

int baseLoadstring(lua_State* L)
{
    size_t size = 0;
    const char* text = luaL_checklstring(L, 1, &size);
    const char* name = luaL_optstring(L, 2, text);
    return loadResult(L, lua_tinker::loadbuffer(L, text, size, name));
}

// load's reader: each call of the script's function (index 1) gives the next
// piece, kept in slot 3 while the parser reads it; nil ends the chunk.
const char* readPieces(lua_State* L, void*, size_t* size)
{
    luaL_checkstack(L, 2, "too many nested functions");
    lua_pushvalue(L, 1);
    lua_call(L, 0, 1);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        *size = 0;
        return nullptr;
    }
    if (!lua_isstring(L, -1))
        luaL_error(L, "reader function must return a string");
    lua_replace(L, 3);
    return lua_tolstring(L, 3, size);
}

int baseLoad(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TFUNCTION);
    const char* name = luaL_optstring(L, 2, "=(load)");
    lua_settop(L, 3);
    return loadResult(L, lua_tinker::load(L, readPieces, nullptr, name));
}

// loadfile and dofile read through the module's file reader like every
// other script load; a name is required (the library's own would read the
// standard input without one).
int baseLoadfile(lua_State* L)
{
    const char* name = luaL_checkstring(L, 1);
    return loadResult(L, lua_tinker::loadfile(L, name));
}

int baseDofile(lua_State* L)
{
    const char* name = luaL_checkstring(L, 1);
    const int top = lua_gettop(L);
    if (lua_tinker::loadfile(L, name) != 0)
        return lua_error(L);
    lua_call(L, 0, LUA_MULTRET);
    return lua_gettop(L) - top;
}

// The library's unpack computes the count e - i + 1 in int, which
// overflows for bounds far apart and then writes past the stack. Here the
// bounds are numbers as the script gave them (truncated, as ever): a range
// whose count does not fit the stack is the library's own error, whatever
// its bounds, and each key is the number itself, never one wrapped to int.
int baseUnpack(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    const lua_Number first = std::trunc(luaL_optnumber(L, 2, 1));
    const lua_Number last =
        lua_isnoneornil(L, 3) ? static_cast<lua_Number>(lua_objlen(L, 1)) : std::trunc(luaL_checknumber(L, 3));
    if (first > last)
        return 0;
    const lua_Number count = last - first + 1;
    // Negated, so that a bound that is not a number (or infinite) fails too.
    if (!(count <= INT_MAX) || !lua_checkstack(L, static_cast<int>(count)))
        return luaL_error(L, "too many results to unpack");
    const int n = static_cast<int>(count);
    for (int k = 0; k < n; ++k) {
        lua_pushnumber(L, first + k);
        lua_rawget(L, 1);
    }
    return n;
}

} // namespace

// The base library without newproxy, the one way a script could make a
// userdata and give it a finaliser of its own: finalisers run whenever the
// collector gets to them, from any allocation and at the close of the state
// after the title's systems have gone. The only finalisers are the classes'
// destructors, which run native code alone. (No script of the title makes a
// proxy.)
void openBaseLibrary(lua_State* L)
{
    lua_pushcfunction(L, luaopen_base);
    lua_call(L, 0, 0);
    const luaL_Reg replaced[] = {
        {"loadstring", baseLoadstring}, {"load", baseLoad},     {"loadfile", baseLoadfile},
        {"dofile", baseDofile},         {"unpack", baseUnpack},
    };
    for (const luaL_Reg& function : replaced)
        lua_register(L, function.name, function.func);
    lua_pushnil(L);
    lua_setglobal(L, "newproxy");
}

} // namespace crim
