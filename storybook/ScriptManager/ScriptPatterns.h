// The string library's pattern functions as the scripts get them. The
// system Lua matches a pattern by recursion in C, one level for each
// capture and each repeated item, with no bound: a long enough pattern
// overflows the native stack, which no protected call can catch. Here every
// function of the library that matches (find, match, gmatch and its old name
// gfind, gsub), under whatever name the library or a string's method call
// reaches it, refuses a pattern that could nest deeper than
// kMaxPatternNesting with a script error, before the matcher runs.
#pragma once

#include <lua.hpp>

#include <cstddef>

namespace crim {

const int kMaxPatternNesting = 200;

// How deep the matcher may nest for the pattern: its captures' brackets and
// its repeated single-character items ('?', '*', '+', '-'), counted up to
// the first zero byte or the point where the matcher would find it
// malformed. A leading '^' anchors the pattern when anchored is set
// (gmatch matches it as a character).
int patternNesting(const char* pattern, size_t length, bool anchored);

// Opens the string library with its pattern functions guarded.
void openStringLibrary(lua_State* L);

} // namespace crim
