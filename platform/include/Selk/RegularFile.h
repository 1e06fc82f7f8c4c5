// Files opened to be read must be regular files: a named pipe, a device or a
// folder in a file's place is refused without blocking, and a whole-file read
// takes no more bytes than the file had when it was opened. A file opened to
// be written in place must be a file of its own name: no link, no other name.
#pragma once
#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>

// The reasons *why points at for a path that names no regular file (a named
// pipe, a device, a folder) and for a file larger than the reader's limit:
// what the file is, not a passing failure, told apart by address.
extern const char kNotARegularFile[];
extern const char kLargerThanItsReaderTakes[];
// The reason for a file opened to be written (append, update, create) whose
// name is a link, dangling or not, or that has other names (a hard link):
// the write would land wherever the link or the other names lie.
extern const char kNotAFileOfItsOwn[];

// Opens path without blocking and keeps the descriptor only when fstat says
// it is a regular file; its size goes to *size. -1 otherwise, with *why (when
// not null) saying what was wrong, or null when the path names nothing: a
// missing file is an answer its callers expect, the rest is worth a trace. flags are open()'s access flags (O_RDONLY,
// O_WRONLY | O_APPEND | O_CREAT, ...); with a write access the name is not
// followed when it is a link, and a file with more than one name is refused
// (kNotAFileOfItsOwn), so that a write lands in the folder the path names.
int OpenRegularFile(const char* path, int flags, size_t* size, const char** why);
// A stream over OpenRegularFile with fopen's mode letters ("r", "rb", "a",
// "r+"...); null when the file cannot be opened or is not a regular file.
FILE* FopenRegularFile(const char* path, const char* mode, const char** why);
// The whole of a regular file of at most limit bytes; false, with bytes
// empty and *why set, for anything else.
bool ReadRegularFile(const char* path, std::string* bytes, size_t limit, const char** why);
// The same into room the caller makes once the file's size is known:
// room(size) returns where that many bytes go (null: none could be made, a
// failure). *got is how many were read (fewer when the file shrank).
bool ReadRegularFile(const char* path, size_t limit, const std::function<char*(size_t)>& room, size_t* got,
                     const char** why);

// The most a small description or settings file (meta.inf, a JSON file) may
// hold; such files are a few hundred bytes.
constexpr size_t kMaxSettingsFileBytes = 1u << 20;
