// Files that never end, made for real where a content file belongs: a named
// pipe with no writer and a link to the zero device. A reader that blocks on
// the pipe is released by opening the pipe's other end, so that the fault
// fails the test instead of hanging it.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <string>
#include <utility>

namespace special {

// One of each, named as the content file it stands in for.
struct Kind {
    const char* name;
    bool (*make)(const std::string& path);
};

inline bool makePipe(const std::string& path) { return mkfifo(path.c_str(), 0644) == 0; }
inline bool makeZeroLink(const std::string& path) { return symlink("/dev/zero", path.c_str()) == 0; }
inline bool makeFolder(const std::string& path) { return mkdir(path.c_str(), 0755) == 0; }

const Kind kKinds[] = {
    {"named pipe", makePipe},
    {"link to /dev/zero", makeZeroLink},
    {"folder", makeFolder},
};

// Runs read() and gives its result. When it has not returned within the time
// a refusal could take, *blocked is set: a read blocked on the pipe at path is
// let go by opening the pipe's other end; a read of the zero device cannot be
// stopped and fills memory, so the test program ends there with a message.
template <class Read>
auto runBounded(const std::string& path, Read read, bool* blocked) -> decltype(read())
{
    *blocked = false;
    auto done = std::async(std::launch::async, std::move(read));
    if (done.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        *blocked = true;
        struct stat info;
        if (lstat(path.c_str(), &info) != 0 || !S_ISFIFO(info.st_mode)) {
            fprintf(stderr, "%s: still reading after 5 s; stopping the test program\n", path.c_str());
            _exit(1);
        }
        // Open for reading and writing, which never waits on a pipe, it lets
        // both a reader and a writer waiting in their open go on.
        const int fd = open(path.c_str(), O_RDWR);
        if (fd >= 0)
            close(fd);
    }
    return done.get();
}

} // namespace special
