// Wildcard matching of a whole text, byte-wise and case-sensitive: '*' matches
// any run of bytes, '?' one byte or none, every other byte itself.
#pragma once

bool MatchWildcard(const char* text, const char* pattern);
