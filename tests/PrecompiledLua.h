// Precompiled Lua code as the system Lua dumps it, for the tests that show
// every load of script code refuses it.
#pragma once

#include <lua.hpp>

#include <gtest/gtest.h>

#include <string>

namespace precompiled {

// The dump of the text compiled in L's state; empty, with a failure, when
// the text does not compile.
inline std::string dump(lua_State* L, const char* text)
{
    std::string chunk;
    if (luaL_loadstring(L, text) != 0) {
        ADD_FAILURE() << lua_tostring(L, -1);
    } else {
        lua_dump(
            L,
            [](lua_State*, const void* bytes, size_t size, void* out) {
                static_cast<std::string*>(out)->append(static_cast<const char*>(bytes), size);
                return 0;
            },
            &chunk);
    }
    lua_pop(L, 1);
    return chunk;
}

} // namespace precompiled
