// Atomic file writes: a file opened for writing is written to a temporary file
// beside it and replaces the target only when it is closed.
#pragma once
#include <cstdio>

// Returns null when the file cannot be opened.
FILE* fopenAtomic(const char* path, const char* mode);
// Commits the file: flush, fsync, rename over the target. Returns 0 on success;
// on failure the target is left as it was and the temporary file is removed.
int fcloseAtomic(FILE* stream);
// Drops the temporary file without touching the target.
void fabortAtomic(FILE* stream);
