// A sound file opened to be read where its decoder asks, never whole: a
// regular file of at most kMaxSoundFileBytes, read at offsets. Its identity
// tells a file played again from one rewritten or put in its place.
#pragma once
#include <cstddef>
#include <cstdint>

namespace Quorvel {
namespace Selk {

// The largest sound file the stand-in opens: about six minutes of 16-bit
// stereo at 44.1 kHz as WAV, far more as Ogg Vorbis. Anything larger, or
// anything but a regular file, is refused with one line naming it.
constexpr uint64_t kMaxSoundFileBytes = 64u << 20;

// A file as stat sees it. The same path rewritten, replaced or touched gives
// another: its size, times or inode differ.
struct FileIdentity {
    uint64_t device = 0, inode = 0, size = 0;
    int64_t modifiedNs = 0, changedNs = 0;
    bool operator==(const FileIdentity& other) const
    {
        return device == other.device && inode == other.inode && size == other.size &&
               modifiedNs == other.modifiedNs && changedNs == other.changedNs;
    }
    bool operator!=(const FileIdentity& other) const { return !(*this == other); }
};

// The identity of the file path names now; false when it cannot be looked at.
bool IdentityOfPath(const char* path, FileIdentity* identity);

class SoundFile {
public:
    SoundFile() = default;
    ~SoundFile();
    SoundFile(const SoundFile&) = delete;
    SoundFile& operator=(const SoundFile&) = delete;

    // False, with *why saying what is wrong (RegularFile.h's reasons, or
    // null for a missing file), when path names no regular file of at most
    // kMaxSoundFileBytes.
    bool Open(const char* path, const char** why);
    // The size the file had when opened: no read goes past it.
    uint64_t Size() const { return mSize; }
    // Up to n bytes from offset; fewer past the end, where the file shrank
    // or where a read failed (Failed then says so).
    size_t Read(uint64_t offset, void* to, size_t n);
    // Why a read failed (strerror's words), null while none has.
    const char* Failed() const { return mFailed; }
    // The identity of the open file now; false when it cannot be asked.
    bool Identity(FileIdentity* identity) const;

private:
    int mFd = -1;
    uint64_t mSize = 0;
    const char* mFailed = nullptr;
};

} // namespace Selk
} // namespace Quorvel
