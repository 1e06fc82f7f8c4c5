#include "ScriptManager/ScriptPatterns.h"

#include <cctype>
#include <cstring>

namespace crim {

namespace {

// What find searches for as plain text when none of these is in the pattern.
const char kSpecials[] = "^$*+?.([%-";

enum PatternFunction { kFind, kMatch, kGmatch, kGsub };

// Past a set that starts at p (its '['), or null when it has no end.
const char* setEnd(const char* p, const char* end)
{
    ++p;
    if (p < end && *p == '^')
        ++p;
    // The first character, even a ']', belongs to the set.
    do {
        if (p >= end)
            return nullptr;
        if (*p++ == '%') {
            if (p >= end)
                return nullptr;
            ++p;
        }
    } while (p >= end || *p != ']');
    return p + 1;
}

bool isQuantifier(char c)
{
    return c == '?' || c == '*' || c == '+' || c == '-';
}

// Refuses the call with a script error when its pattern (argument 2) could
// nest too deep, then calls the library's own function (upvalue 1) with
// every argument and answers its results.
int guardedPatternCall(lua_State* L)
{
    const int function = int(lua_tointeger(L, lua_upvalueindex(2)));
    const int type = lua_type(L, 2);
    if (type == LUA_TSTRING || type == LUA_TNUMBER) {
        size_t length = 0;
        const char* pattern = lua_tolstring(L, 2, &length);
        const bool plain = function == kFind && (lua_toboolean(L, 4) || !strpbrk(pattern, kSpecials));
        if (!plain && patternNesting(pattern, length, function != kGmatch) > kMaxPatternNesting)
            return luaL_argerror(L, 2, "pattern too complex");
    }
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

} // namespace

int patternNesting(const char* pattern, size_t length, bool anchored)
{
    const char* p = pattern;
    const char* end = pattern + strnlen(pattern, length);
    if (anchored && p < end && *p == '^')
        ++p;
    int nesting = 0;
    while (p < end) {
        const char* next = p + 1; // past the single-character class at p
        switch (*p) {
        case '(':
            ++nesting;
            // "()" is one position capture.
            p += p + 1 < end && p[1] == ')' ? 2 : 1;
            continue;
        case ')':
            ++nesting;
            ++p;
            continue;
        case '[':
            next = setEnd(p, end);
            if (!next)
                return nesting;
            break;
        case '%':
            if (p + 1 >= end)
                return nesting;
            if (p[1] == 'b') {
                if (p + 4 > end)
                    return nesting;
                p += 4;
                continue;
            }
            if (p[1] == 'f') {
                if (p + 2 >= end || p[2] != '[')
                    return nesting;
                p = setEnd(p + 2, end);
                if (!p)
                    return nesting;
                continue;
            }
            if (isdigit(static_cast<unsigned char>(p[1]))) {
                p += 2;
                continue;
            }
            next = p + 2;
            break;
        default:
            break;
        }
        if (next < end && isQuantifier(*next)) {
            ++nesting;
            ++next;
        }
        p = next;
    }
    return nesting;
}

namespace {

struct Matcher {
    const char* name;
    PatternFunction function;
    lua_CFunction code;
};

// Replaces every entry of the table at the top that runs one of the
// matchers' code, under whatever name, with its guarded closure.
void guardMatchers(lua_State* L, const Matcher* matchers, size_t count)
{
    lua_pushnil(L);
    while (lua_next(L, -2)) {
        const lua_CFunction code = lua_iscfunction(L, -1) ? lua_tocfunction(L, -1) : nullptr;
        lua_pop(L, 1);
        for (size_t i = 0; code && i < count; ++i) {
            if (code != matchers[i].code)
                continue;
            // Setting a field the walk has met keeps the walk valid.
            lua_pushvalue(L, -1);
            lua_pushvalue(L, -1);
            lua_rawget(L, -4);
            lua_pushinteger(L, matchers[i].function);
            lua_pushcclosure(L, guardedPatternCall, 2);
            lua_rawset(L, -4);
            break;
        }
    }
}

} // namespace

void openStringLibrary(lua_State* L)
{
    lua_pushcfunction(L, luaopen_string);
    lua_call(L, 0, 0);
    lua_getglobal(L, "string");
    // The library holds some matchers under more than one name (gfind is
    // gmatch's old one), each a function of its own: they are told by the
    // code they run.
    Matcher matchers[] = {{"find", kFind, nullptr}, {"match", kMatch, nullptr}, {"gmatch", kGmatch, nullptr},
                          {"gsub", kGsub, nullptr}};
    for (Matcher& matcher : matchers) {
        lua_getfield(L, -1, matcher.name);
        matcher.code = lua_tocfunction(L, -1);
        lua_pop(L, 1);
    }
    const size_t count = sizeof(matchers) / sizeof(matchers[0]);
    guardMatchers(L, matchers, count);
    lua_pop(L, 1);
    // What a method call on a string reads: the library's table, unless the
    // library gave strings another one.
    lua_pushliteral(L, "");
    if (lua_getmetatable(L, -1)) {
        lua_getfield(L, -1, "__index");
        if (lua_istable(L, -1))
            guardMatchers(L, matchers, count);
        lua_pop(L, 2);
    }
    lua_pop(L, 1);
}

} // namespace crim
