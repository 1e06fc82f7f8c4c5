/*
 * Opens sound files, reads them at offsets and reduces stat results to comparable identities. Open
 * must succeed before Read or Identity gives anything, and the size it records bounds later reads.
 * IdentityOfPath looks up whatever the path names now, while Identity asks the open descriptor, so
 * the two differ once another file takes the path.
 */
#include "SoundFile.h"

#include "Selk/HostControl.h"
#include "Selk/RegularFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Quorvel {
namespace Selk {

namespace {

std::atomic<uint64_t> bytesRead{0};

FileIdentity identityOfStat(const struct stat& info)
{
    const int64_t kNsPerS = 1000000000;
    FileIdentity identity;
    identity.device = uint64_t(info.st_dev);
    identity.inode = uint64_t(info.st_ino);
    identity.size = uint64_t(info.st_size);
    // Widened before multiplying, so 2 s and 5 ns give 2000000005 whatever the width of time_t.
    identity.modifiedNs = int64_t(info.st_mtim.tv_sec) * kNsPerS + info.st_mtim.tv_nsec;
    identity.changedNs = int64_t(info.st_ctim.tv_sec) * kNsPerS + info.st_ctim.tv_nsec;
    return identity;
}

} // namespace

bool IdentityOfPath(const char* path, FileIdentity* identity)
{
    struct stat info;
    if (stat(path, &info) != 0)
        return false;
    *identity = identityOfStat(info);
    return true;
}

SoundFile::~SoundFile()
{
    if (mFd >= 0)
        ::close(mFd);
}

bool SoundFile::Open(const char* path, const char** why)
{
    size_t size = 0;
    const int fd = OpenRegularFile(path, O_RDONLY, &size, why);
    if (fd < 0)
        return false;
    if (size > kMaxSoundFileBytes) {
        ::close(fd);
        *why = kLargerThanItsReaderTakes;
        return false;
    }
    // The earlier file is let go only here: a failed Open leaves it readable.
    if (mFd >= 0)
        ::close(mFd);
    mFd = fd;
    mSize = size;
    mFailed = nullptr;
    return true;
}

size_t SoundFile::Read(uint64_t offset, void* to, size_t n)
{
    if (mFd < 0 || offset >= mSize)
        return 0;
    // With mSize 100, offset 90 and n 20 this leaves 10; offset is below mSize, so nothing wraps.
    n = static_cast<size_t>(std::min<uint64_t>(n, mSize - offset));
    size_t done = 0;
    while (done < n) {
        const ssize_t r = ::pread(mFd, static_cast<char*>(to) + done, n - done, off_t(offset + done));
        if (r < 0 && errno == EINTR)
            continue;
        // Bytes already read are still returned, and the reason stays until the next successful
        // Open.
        if (r < 0)
            mFailed = strerror(errno);
        if (r <= 0)
            break;   // the file shrank since it was opened
        done += static_cast<size_t>(r);
    }
    bytesRead += done;
    return done;
}

bool SoundFile::Identity(FileIdentity* identity) const
{
    struct stat info;
    if (mFd < 0 || fstat(mFd, &info) != 0)
        return false;
    *identity = identityOfStat(info);
    return true;
}

namespace Host {

uint64_t SoundFileBytesRead() { return bytesRead; }

} // namespace Host

} // namespace Selk
} // namespace Quorvel
