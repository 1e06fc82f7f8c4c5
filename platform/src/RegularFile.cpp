#include "Selk/RegularFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const char kNotARegularFile[] = "not a regular file";
const char kLargerThanItsReaderTakes[] = "larger than its reader takes";
const char kNotAFileOfItsOwn[] = "a link or a file with another name: not written through";

namespace {

void setWhy(const char** why, const char* text)
{
    if (why)
        *why = text;
}

// fopen's mode letters as open() flags; -1 for a mode fopen refuses too.
int flagsOfMode(const char* mode)
{
    const bool update = strchr(mode, '+') != nullptr;
    switch (mode[0]) {
    case 'r':
        return update ? O_RDWR : O_RDONLY;
    case 'w':
        return (update ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
    case 'a':
        return (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
    default:
        return -1;
    }
}

// Opens path without blocking and keeps the descriptor only when fstat says
// it is a regular file. O_NONBLOCK stays set: it changes nothing for a
// regular file (the kernel ignores it there), so a reader that reads the
// file at once and closes it need not clear it.
int openRegular(const char* path, int flags, size_t* size, const char** why)
{
    setWhy(why, nullptr);
    if (!path) {
        setWhy(why, strerror(EINVAL));
        return -1;
    }
    // O_NONBLOCK: opening a named pipe would otherwise wait for a writer
    // (or a reader) for good. O_NOFOLLOW for a write: a link at the name
    // would take it to its target, and O_CREAT would make a dangling link's
    // target wherever it points.
    const bool writes = (flags & O_ACCMODE) != O_RDONLY;
    int fd = ::open(path, flags | O_NONBLOCK | O_CLOEXEC | (writes ? O_NOFOLLOW : 0), 0666);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            setWhy(why, nullptr);
        else if (errno == EISDIR || errno == ENXIO || errno == ENODEV)   // a folder, a pipe opened to write
            setWhy(why, kNotARegularFile);
        else if (writes && errno == ELOOP)
            setWhy(why, kNotAFileOfItsOwn);
        else
            setWhy(why, strerror(errno));
        return -1;
    }
    // The opened descriptor is asked, not the path, so that nothing can take
    // the file's place between the question and the reads.
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) {
        ::close(fd);
        setWhy(why, kNotARegularFile);
        return -1;
    }
    // A hard link's other names may lie in any folder of the same file
    // system: what is written here would show there too.
    if (writes && info.st_nlink > 1) {
        ::close(fd);
        setWhy(why, kNotAFileOfItsOwn);
        return -1;
    }
    if (size)
        *size = static_cast<size_t>(info.st_size);
    return fd;
}

} // namespace

int OpenRegularFile(const char* path, int flags, size_t* size, const char** why)
{
    const int fd = openRegular(path, flags, size, why);
    // A descriptor kept for later reads and writes gets the caller's own
    // status flags back: those it opened with, without O_NONBLOCK (one call,
    // no need to ask for them first).
    if (fd >= 0)
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

FILE* FopenRegularFile(const char* path, const char* mode, const char** why)
{
    setWhy(why, nullptr);
    const int flags = mode ? flagsOfMode(mode) : -1;
    if (flags < 0) {
        setWhy(why, strerror(EINVAL));
        return nullptr;
    }
    const int fd = OpenRegularFile(path, flags, nullptr, why);
    if (fd < 0)
        return nullptr;
    FILE* stream = fdopen(fd, mode);
    if (!stream) {
        setWhy(why, strerror(errno));
        ::close(fd);
    }
    return stream;
}

bool ReadRegularFile(const char* path, std::string* bytes, size_t limit, const char** why)
{
    setWhy(why, nullptr);
    if (!bytes) {
        setWhy(why, strerror(EINVAL));
        return false;
    }
    bytes->clear();
    size_t got = 0;
    const bool read = ReadRegularFile(
        path, limit,
        [bytes](size_t size) {
            bytes->resize(size);
            return &(*bytes)[0];
        },
        &got, why);
    bytes->resize(read ? got : 0);
    return read;
}

bool ReadRegularFile(const char* path, size_t limit, const std::function<char*(size_t)>& room, size_t* got,
                     const char** why)
{
    setWhy(why, nullptr);
    if (got)
        *got = 0;
    if (!room || !got) {
        setWhy(why, strerror(EINVAL));
        return false;
    }
    size_t size = 0;
    // Open, fstat, read and close: a small file costs four system calls.
    const int fd = openRegular(path, O_RDONLY, &size, why);
    if (fd < 0)
        return false;
    if (size > limit) {
        ::close(fd);
        setWhy(why, kLargerThanItsReaderTakes);
        return false;
    }
    char* to = room(size);
    if (!to) {
        ::close(fd);
        setWhy(why, strerror(ENOMEM));
        return false;
    }
    // The size the descriptor had at the open is the most that is read: a
    // file that grows meanwhile is read as it was, one that shrank reads short.
    size_t done = 0;
    while (done < size) {
        const ssize_t r = ::read(fd, to + done, size - done);
        if (r < 0 && errno == EINTR)
            continue;
        // A file system that would honour O_NONBLOCK for a regular file is
        // read again in blocking mode.
        if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && fcntl(fd, F_SETFL, 0) == 0)
            continue;
        if (r <= 0) {
            if (r < 0) {
                setWhy(why, strerror(errno));
                ::close(fd);
                return false;
            }
            break;
        }
        done += static_cast<size_t>(r);
    }
    ::close(fd);
    *got = done;
    return true;
}
