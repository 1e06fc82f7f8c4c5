/*
 * Walks text and pattern together, recursing on the rest of both where a wildcard leaves a choice.
 */
#include "GEBase/Math/MatchWildcard.h"

static bool isWildcard(char c)
{
    return c == '*' || c == '?';
}

bool MatchWildcard(const char* text, const char* pattern)
{
    for (;;) {
        while (*pattern != 0 && !isWildcard(*pattern)) {
            // At the end of text the terminator differs from the literal, so the walk cannot run
            // past it.
            if (*text != *pattern) {
                return false;
            }
            ++text;
            ++pattern;
        }
        if (*text == 0) {
            while (isWildcard(*pattern)) {
                ++pattern;
            }
            return *pattern == 0;
        }
        if (*pattern == '*') {
            // A '?' right after a '*' demands nothing more.
            while (isWildcard(*pattern)) {
                ++pattern;
            }
            if (*pattern == 0) {
                return true;
            }
            // The pattern now starts with a literal, so the empty rest of text need not be tried.
            for (; *text != 0; ++text) {
                if (MatchWildcard(text, pattern)) {
                    return true;
                }
            }
            return false;
        }
        if (*pattern != '?') {
            return false;  // the pattern has ended before the text
        }
        // '?' tries one byte first, then none.
        ++pattern;
        // For "ab" and "a?b", letting '?' take the b fails, and the loop goes on with b against b.
        if (MatchWildcard(text + 1, pattern)) {
            return true;
        }
    }
}
